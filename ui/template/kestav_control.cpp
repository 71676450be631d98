// KESTAVControl: forwarding, the four-requester rule and error reporting.
#include "kestav_control.h"

#include <QWidget>

#include "control_props.h"
#include "error_format.h"
#include "error_handlers.h"
#include "kestav_field_edit.h"

namespace kv::tmpl {

namespace {

// Uses 'g' with 10 significant digits, e.g. 1440 gives "1440" and 1234.56789012 gives
// "1234.56789".
QString numberText(double v) { return QString::number(v, 'g', 10); }

// Runs one member; a failure leaves as UiError with the handler's description.
// The title is the wrapped control's Name unless the member names its own.
template <class F>
auto reported(const QObject* ctl, const QString& proc, int type, F&& f, const QString& extra = {},
              const QString& title = {}) -> decltype(f()) {
    // proc becomes the member text in the handler's description and type is one of the kProc
    // kinds. A null title (the default) means the wrapped control's name from ctlName. An empty
    // but non-null title would be used as is. The handler's answer is dereferenced, so this relies
    // on it answering an error when one is pending.
    try {
        return f();
    } catch (const std::exception& e) {
        throw UiError(*ctlKestavErrorHandler(errorInfoOf(e), proc, type, title.isNull() ? ctlName(ctl) : title, extra));
    }
}

}  // namespace

QObject* KESTAVControl::GetControl() const { return ctl_.data(); }

QObject* KESTAVControl::wrappedControl() const { return ctl_.data(); }

// wrapped_ makes this once-only even after ctl_ has gone null because the control was destroyed. A
// null ctl throws kErrInvalidCall through the handler titled "Wrapped Control Not Set" and leaves
// wrapped_ false, so a later call can still attach.
void KESTAVControl::setWrappedControl(QObject* ctl) {
    if (wrapped_) return;
    if (!ctl) {
        throw UiError(*ctlKestavErrorHandler(
            ErrorInfo{kErrInvalidCall, QStringLiteral("KestavLX2000"), QStringLiteral("No control was given to wrap."), {}, 0},
            QStringLiteral("WrappedControl"), kProcPropertySet, QStringLiteral("Wrapped Control Not Set"), {}));
    }
    ctl_ = ctl;
    wrapped_ = true;
}

// Left is set before Top, so if setting Top fails the control keeps its new Left. For left 120 and
// top 240 the extra text is "Arguments: Left = 120, Top = 240".
void KESTAVControl::Move(double left, double top) {
    if (!ctl_) return;
    reported(ctl_, QStringLiteral("Move"), kProcSub, [&] {
        ctlSetLeft(ctl_, left);
        ctlSetTop(ctl_, top);
    }, QStringLiteral("Arguments: Left = ") + numberText(left) + QStringLiteral(", Top = ") + numberText(top));
}

void KESTAVControl::SetFocus() {
    if (!ctl_) return;
    reported(ctl_, QStringLiteral("SetFocus"), kProcSub, [&] {
        // Only a QWidget can take focus. throwNoSuchMember is raised inside reported, so the
        // caller gets it with the handler's description.
        QWidget* w = qobject_cast<QWidget*>(ctl_);
        if (!w) throwNoSuchMember(ctl_, QStringLiteral("SetFocus"));
        w->setFocus(Qt::OtherFocusReason);
    });
}

// Name supplies its own title because the default title would be ctlName, the very read that is
// failing.
QString KESTAVControl::Name() const {
    if (!ctl_) return {};
    return reported(ctl_, QStringLiteral("Name"), kProcPropertyGet, [&] { return ctlName(ctl_); }, {},
                    QStringLiteral("Wrapped Control Has No Name"));
}

// A failing read of the control's own caption is thrown. Only an empty caption falls back to the
// labels, and any failure there is swallowed into empty text.
QString KESTAVControl::Caption() const {
    if (!ctl_) return {};
    const QString c = reported(ctl_, QStringLiteral("Caption"), kProcPropertyGet, [&] { return ctlCaption(ctl_); });
    if (!c.isEmpty()) return c;
    try {
        return captionFromLabels();
    } catch (const std::exception&) {
        return {};
    }
}

void KESTAVControl::setCaption(const QString& text) {
    if (!ctl_) return;
    reported(ctl_, QStringLiteral("Caption = ") + text, kProcPropertyLet, [&] { ctlSetCaption(ctl_, text); });
}

// Controls that are not field edit controls answer empty. Types 2, 3 and 6 try text, caption,
// right label and then field description, and answer empty if all are empty. Other types try
// caption, right label and field description, then fall back to text even if that is empty. For
// example, a type 1 control with empty caption and right label and description "Amount" answers
// "Amount".
QString KESTAVControl::captionFromLabels() const {
    auto* fec = qobject_cast<kv::ui::KestavFieldEditControl*>(ctl_.data());
    if (!fec) return {};
    const QString fieldDescription = fec->fieldDescription();
    const int type = fec->controlType();
    if (type == 2 || type == 3 || type == 6) {
        for (const QString& s : {fec->text(), fec->caption(), fec->rightLabel(), fieldDescription})
            if (!s.isEmpty()) return s;
        return {};
    }
    for (const QString& s : {fec->caption(), fec->rightLabel(), fieldDescription})
        if (!s.isEmpty()) return s;
    return fec->text();
}

// For a widget this is its parent widget, otherwise its QObject parent; either can be null for a
// top-level object.
QObject* KESTAVControl::Container() const {
    if (!ctl_) return nullptr;
    return reported(ctl_, QStringLiteral("Container"), kProcPropertyGet, [&]() -> QObject* {
        if (auto* w = qobject_cast<QWidget*>(ctl_)) return w->parentWidget();
        return ctl_->parent();
    });
}

bool KESTAVControl::Enabled() const {
    if (!ctl_) return false;
    return reported(ctl_, QStringLiteral("Enabled"), kProcPropertyGet, [&] { return ctlEnabled(ctl_); });
}

bool KESTAVControl::Visible() const {
    if (!ctl_) return false;
    return reported(ctl_, QStringLiteral("Visible"), kProcPropertyGet, [&] { return ctlVisible(ctl_); });
}

// Each use generates a getter and a setter. The getter's text is the bare name; the setter's text
// carries the value, e.g. setWidth(2880) reports "Width = 2880".
#define KV_GEOMETRY_MEMBER(Prop, getter, setter)                                                              \
    double KESTAVControl::Prop() const {                                                                      \
        if (!ctl_) return 0;                                                                                  \
        return reported(ctl_, QStringLiteral(#Prop), kProcPropertyGet, [&] { return getter(ctl_); });         \
    }                                                                                                         \
    void KESTAVControl::set##Prop(double v) {                                                                 \
        if (!ctl_) return;                                                                                    \
        reported(ctl_, QStringLiteral(#Prop " = ") + numberText(v), kProcPropertyLet, [&] { setter(ctl_, v); }); \
    }
KV_GEOMETRY_MEMBER(Height, ctlHeight, ctlSetHeight)
KV_GEOMETRY_MEMBER(Left, ctlLeft, ctlSetLeft)
KV_GEOMETRY_MEMBER(Top, ctlTop, ctlSetTop)
KV_GEOMETRY_MEMBER(Width, ctlWidth, ctlSetWidth)
#undef KV_GEOMETRY_MEMBER

int KESTAVControl::TabIndex() const {
    if (!ctl_) return 0;
    return reported(ctl_, QStringLiteral("TabIndex"), kProcPropertyGet, [&] { return ctlTabIndex(ctl_); });
}

void KESTAVControl::setTabIndex(int index) {
    if (!ctl_) return;
    reported(ctl_, QStringLiteral("TabIndex = ") + QString::number(index), kProcPropertyLet,
             [&] { ctlSetTabIndex(ctl_, index); });
}

// A control without a tab stop answers false before reported runs, so asking it raises no error.
bool KESTAVControl::TabStop() const {
    if (!ctl_ || !ctlHasTabStop(ctl_)) return false;
    return reported(ctl_, QStringLiteral("TabStop"), kProcPropertyGet, [&] { return ctlTabStop(ctl_); });
}

void KESTAVControl::setTabStop(bool on) {
    if (!ctl_) return;
    reported(ctl_, QStringLiteral("TabStop = ") + boolText(on), kProcPropertyLet, [&] { ctlSetTabStop(ctl_, on); });
}

QVariant KESTAVControl::Value() const {
    if (!ctl_) return {};
    return reported(ctl_, QStringLiteral("Value"), kProcPropertyGet, [&] { return ctlValue(ctl_); });
}

// A QObject-pointer variant is set as an object through the "Value" property, reported as
// kProcPropertySet with fixed text because it has no useful string form. Any other value goes
// through ctlSetValue as kProcPropertyLet with value.toString() in the text.
void KESTAVControl::setValue(const QVariant& value) {
    if (!ctl_) return;
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        reported(ctl_, QStringLiteral("Value = (Variant Object)"), kProcPropertySet,
                 [&] { ctlSetProperty(ctl_, QStringLiteral("Value"), value); });
        return;
    }
    reported(ctl_, QStringLiteral("Value = ") + value.toString(), kProcPropertyLet, [&] { ctlSetValue(ctl_, value); });
}

// The control is enabled only when all four flags are true. For example, macroEnabled_ false with
// the rest true disables it, and setting it back to true re-enables it only if the other three are
// still true.
void KESTAVControl::applyEnabledFlags() {
    if (!ctl_) return;
    ctlSetEnabled(ctl_, custEnabled_ && macroEnabled_ && tmplEnabled_ && uiEnabled_);
}

void KESTAVControl::applyVisibleFlags() {
    if (!ctl_) return;
    ctlSetVisible(ctl_, custVisible_ && macroVisible_ && tmplVisible_ && uiVisible_);
}

// A flag is stored first and then the rule applied; a failure of the applier
// is reported by the flag's setter.
void KESTAVControl::setFlag(bool& flag, bool on, const char* name, bool enabledFlag) {
    // Unattached, the flag is not even stored. Otherwise it is stored first so the applier reads
    // the new value, and it keeps that value even if the applier then throws.
    if (!ctl_) return;
    flag = on;
    reported(ctl_, QLatin1String(name) + QStringLiteral(" = ") + boolText(on), kProcPropertyLet, [&] {
        if (enabledFlag) applyEnabledFlags();
        else applyVisibleFlags();
    });
}

// Each setter passes its own field and whether it belongs to the enabled or the visible rule. The
// name becomes the error text, e.g. "MacroEnabledFlag = " followed by boolText(on).
void KESTAVControl::setMacroEnabledFlag(bool on) { setFlag(macroEnabled_, on, "MacroEnabledFlag", true); }
void KESTAVControl::setMacroVisibleFlag(bool on) { setFlag(macroVisible_, on, "MacroVisibleFlag", false); }
void KESTAVControl::setCustEnabledFlag(bool on) { setFlag(custEnabled_, on, "CustEnabledFlag", true); }
void KESTAVControl::setCustVisibleFlag(bool on) { setFlag(custVisible_, on, "CustVisibleFlag", false); }
void KESTAVControl::setTmplEnabledFlag(bool on) { setFlag(tmplEnabled_, on, "TmplEnabledFlag", true); }
void KESTAVControl::setTmplVisibleFlag(bool on) { setFlag(tmplVisible_, on, "TmplVisibleFlag", false); }
void KESTAVControl::setUIEnabledFlag(bool on) { setFlag(uiEnabled_, on, "UIEnabledFlag", true); }
void KESTAVControl::setUIVisibleFlag(bool on) { setFlag(uiVisible_, on, "UIVisibleFlag", false); }

}  // namespace kv::tmpl
