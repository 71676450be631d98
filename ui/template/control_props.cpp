// Late-bound property access on the UI's controls (see control_props.h).
#include "control_props.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "error_info.h"

namespace kv::tmpl {

// Twips to pixels rounds half away from zero to the nearest pixel; pixels to
// twips is exact.
int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
// Exact, since each pixel is a whole 15 twips: 10 px gives 150 twips, and twipsToPixels(150)
// returns 10 again, while 157.5 twips rounds up to 11 px.
double pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Names the control's class from its meta-object, or "Nothing" when ctl is null, so callers can
// pass null straight in. It never returns, which is why the getters below can end with it instead
// of a return.
void throwNoSuchMember(const QObject* ctl, const QString& member) {
    const QString cls = ctl ? QString::fromLatin1(ctl->metaObject()->className()) : QStringLiteral("Nothing");
    throw UiError(kErrNoSuchMember, QStringLiteral("KestavLX2000"),
                  QStringLiteral("Object doesn't support this property or method: %1 has no %2.").arg(cls, member));
}

namespace {

// A published (static) property of this name, or a dynamic one.
bool hasProperty(const QObject* ctl, const char* name) {
    // Checks declared Q_PROPERTYs first, then properties added at run time with setProperty. ctl
    // must not be null, and every caller in this file tests it before calling.
    return ctl->metaObject()->indexOfProperty(name) >= 0 || ctl->dynamicPropertyNames().contains(name);
}

// qobject_cast gives null both for a null pointer and for non-widgets such as QAction, so these
// calls also serve as the widget test in the branches below.
const QWidget* asWidget(const QObject* ctl) { return qobject_cast<const QWidget*>(ctl); }
QWidget* asWidget(QObject* ctl) { return qobject_cast<QWidget*>(ctl); }

// Shared getter for Left, Top, Width and Height. A published or dynamic property of that name
// wins. Otherwise the widget's geometry, relative to its parent, is read through the QRect member
// pointer and scaled, e.g. an x of 10 px gives 150 twips. Null, and non-widgets without the
// property, throw the no-such-member error.
double twipsProperty(const QObject* ctl, const char* name, int (QRect::*pick)() const) {
    if (!ctl) throwNoSuchMember(ctl, QString::fromLatin1(name));
    if (hasProperty(ctl, name)) return ctl->property(name).toDouble();
    if (const QWidget* w = asWidget(ctl)) return pixelsToTwips((w->geometry().*pick)());
    throwNoSuchMember(ctl, QString::fromLatin1(name));
}

}  // namespace

// An element of a control array carries an "Index" property, e.g. objectName "txtItem" with Index
// 2 gives "txtItem(2)". Null gives an empty string rather than throwing.
QString ctlName(const QObject* ctl) {
    if (!ctl) return {};
    const QVariant index = ctl->property("Index");
    if (index.isValid()) return ctl->objectName() + '(' + QString::number(index.toInt()) + ')';
    return ctl->objectName();
}

int ctlIndex(const QObject* ctl) {
    // Unlike ctlName, a null control or one without Index throws the not-an-array error. Its
    // message names the object, or is empty when ctl is null.
    const QVariant index = ctl ? ctl->property("Index") : QVariant();
    if (!index.isValid())
        throw UiError(kErrNotArray, QStringLiteral("KestavLX2000"),
                      QStringLiteral("Object not an array: %1 is not an element of a control array.")
                          .arg(ctl ? ctl->objectName() : QString()));
    return index.toInt();
}

// Each side reads through twipsProperty with the matching QRect accessor, so Left and Top are
// relative to the parent widget, as geometry() is.
double ctlLeft(const QObject* c) { return twipsProperty(c, "Left", &QRect::x); }
double ctlTop(const QObject* c) { return twipsProperty(c, "Top", &QRect::y); }
double ctlWidth(const QObject* c) { return twipsProperty(c, "Width", &QRect::width); }
double ctlHeight(const QObject* c) { return twipsProperty(c, "Height", &QRect::height); }

// Four separate reads, so a control that publishes only some of these properties mixes property
// values with widget geometry. The first side it can't serve throws.
TwipsRect ctlGeometry(const QObject* ctl) { return {ctlLeft(ctl), ctlTop(ctl), ctlWidth(ctl), ctlHeight(ctl)}; }

// Only the "Left" property decides the path. A widget without it gets all four sides in one
// setGeometry call, so it moves and resizes once, each side rounded separately to pixels.
void ctlSetGeometry(QObject* ctl, const TwipsRect& r) {
    if (ctl && !hasProperty(ctl, "Left")) {
        if (QWidget* w = asWidget(ctl)) {
            w->setGeometry(twipsToPixels(r.left), twipsToPixels(r.top), twipsToPixels(r.width),
                           twipsToPixels(r.height));
            return;
        }
    }
    // Property-backed controls, non-widgets and null go side by side through setTwips. If a later
    // side throws, the earlier sides stay set.
    ctlSetLeft(ctl, r.left);
    ctlSetTop(ctl, r.top);
    ctlSetWidth(ctl, r.width);
    ctlSetHeight(ctl, r.height);
}

namespace {

// Setter counterpart of twipsProperty. It writes the property when one exists; otherwise it
// converts to pixels and changes one side of the widget's current geometry, leaving the other
// three as they are.
void setTwips(QObject* ctl, const char* name, double v) {
    if (!ctl) throwNoSuchMember(ctl, QString::fromLatin1(name));
    if (hasProperty(ctl, name)) {
        ctl->setProperty(name, v);
        return;
    }
    QWidget* w = asWidget(ctl);
    if (!w) throwNoSuchMember(ctl, QString::fromLatin1(name));
    QRect g = w->geometry();
    const int px = twipsToPixels(v);
    // Picks the side by the first letter of the name. Only "Left", "Top", "Width" and "Height" are
    // passed in, so anything else means Height. moveLeft and moveTop keep the size, e.g. Left 300
    // twips puts x at 20 px with the width unchanged.
    switch (name[0]) {
    case 'L': g.moveLeft(px); break;
    case 'T': g.moveTop(px); break;
    case 'W': g.setWidth(px); break;
    default: g.setHeight(px); break;
    }
    // One setGeometry call per side, so ctlSetGeometry's fallback path can resize a widget up to
    // four times.
    w->setGeometry(g);
}

}  // namespace

void ctlSetLeft(QObject* c, double v) { setTwips(c, "Left", v); }
void ctlSetTop(QObject* c, double v) { setTwips(c, "Top", v); }
void ctlSetWidth(QObject* c, double v) { setTwips(c, "Width", v); }
void ctlSetHeight(QObject* c, double v) { setTwips(c, "Height", v); }

// The property is tried before the widget type, so a control can redefine Caption. After that the
// casts cover button text, label text, group-box titles and menu entries; anything else throws.
QString ctlCaption(const QObject* ctl) {
    if (!ctl) throwNoSuchMember(ctl, QStringLiteral("Caption"));
    if (hasProperty(ctl, "Caption")) return ctl->property("Caption").toString();
    if (auto* b = qobject_cast<const QAbstractButton*>(ctl)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(ctl)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(ctl)) return g->title();
    if (auto* a = qobject_cast<const QAction*>(ctl)) return a->text();
    throwNoSuchMember(ctl, QStringLiteral("Caption"));
}

// Mirrors ctlCaption branch for branch, so any caption that can be read is written back the same
// way.
void ctlSetCaption(QObject* ctl, const QString& text) {
    if (!ctl) throwNoSuchMember(ctl, QStringLiteral("Caption"));
    if (hasProperty(ctl, "Caption")) ctl->setProperty("Caption", text);
    else if (auto* b = qobject_cast<QAbstractButton*>(ctl)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(ctl)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(ctl)) g->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(ctl)) a->setText(text);
    else throwNoSuchMember(ctl, QStringLiteral("Caption"));
}

// Unlike Caption, widget and QAction state come before any "Enabled" property, so a widget's own
// Enabled property is never consulted here. Null passes both casts and is caught by the ctl test.
bool ctlEnabled(const QObject* ctl) {
    if (const QWidget* w = asWidget(ctl)) return w->isEnabled();
    if (auto* a = qobject_cast<const QAction*>(ctl)) return a->isEnabled();
    if (ctl && hasProperty(ctl, "Enabled")) return ctl->property("Enabled").toBool();
    throwNoSuchMember(ctl, QStringLiteral("Enabled"));
}

// isHidden reports only the widget's own hide/show flag, so a shown control inside a hidden parent
// still reads true; isVisible would read false there.
bool ctlVisible(const QObject* ctl) {
    if (const QWidget* w = asWidget(ctl)) return !w->isHidden();
    if (auto* a = qobject_cast<const QAction*>(ctl)) return a->isVisible();
    if (ctl && hasProperty(ctl, "Visible")) return ctl->property("Visible").toBool();
    throwNoSuchMember(ctl, QStringLiteral("Visible"));
}

// Same order as ctlEnabled: widget, then menu entry, then property, then the error.
void ctlSetEnabled(QObject* ctl, bool on) {
    if (QWidget* w = asWidget(ctl)) w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(ctl)) a->setEnabled(on);
    else if (ctl && hasProperty(ctl, "Enabled")) ctl->setProperty("Enabled", on);
    else throwNoSuchMember(ctl, QStringLiteral("Enabled"));
}

// setVisible(true) on a widget whose parent is hidden only clears its own hidden flag, which is
// what ctlVisible reads back.
void ctlSetVisible(QObject* ctl, bool on) {
    if (QWidget* w = asWidget(ctl)) w->setVisible(on);
    else if (auto* a = qobject_cast<QAction*>(ctl)) a->setVisible(on);
    else if (ctl && hasProperty(ctl, "Visible")) ctl->setProperty("Visible", on);
    else throwNoSuchMember(ctl, QStringLiteral("Visible"));
}

// A widget takes part in the tab order when it can take the focus at all; its
// TabStop is whether Tab reaches it.  Labels and frames take no focus and so
// have no TabStop, like windowless controls.
bool ctlHasTabStop(const QObject* ctl) {
    if (!ctl) return false;
    // A TabStop property counts even on a non-widget or on a widget whose focus policy is NoFocus.
    if (hasProperty(ctl, "TabStop")) return true;
    const QWidget* w = asWidget(ctl);
    return w && w->focusPolicy() != Qt::NoFocus;
}

bool ctlTabStop(const QObject* ctl) {
    // The widget branch below is reached only when ctlHasTabStop found a focusable widget, so
    // asWidget can't be null there. StrongFocus and TabFocus read true; ClickFocus and
    // WheelFocus-free click-only policies read false.
    if (!ctlHasTabStop(ctl)) throwNoSuchMember(ctl, QStringLiteral("TabStop"));
    if (hasProperty(ctl, "TabStop")) return ctl->property("TabStop").toBool();
    return (asWidget(ctl)->focusPolicy() & Qt::TabFocus) != 0;
}

void ctlSetTabStop(QObject* ctl, bool on) {
    if (!ctlHasTabStop(ctl)) throwNoSuchMember(ctl, QStringLiteral("TabStop"));
    if (hasProperty(ctl, "TabStop")) {
        ctl->setProperty("TabStop", on);
        return;
    }
    QWidget* w = asWidget(ctl);
    // Off maps to ClickFocus rather than NoFocus, so the control keeps a TabStop (ctlHasTabStop
    // stays true) and can still be clicked into. On maps to StrongFocus, which takes both Tab and
    // click.
    w->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// TabIndex is the control's place in the UI's tab order: the property
// "TabIndex" when the UI set one, otherwise its place in its window's focus
// chain.
int ctlTabIndex(const QObject* ctl) {
    if (ctl && hasProperty(ctl, "TabIndex")) return ctl->property("TabIndex").toInt();
    const QWidget* w = asWidget(ctl);
    if (!w) throwNoSuchMember(ctl, QStringLiteral("TabIndex"));
    // Counts widgets along the focus chain, starting after the window itself, so the first widget
    // after the window is 0. The loop also stops at a null link. A widget missing from the chain
    // gives 0, the same as the first place.
    int n = 0;
    const QWidget* top = w->window();
    for (const QWidget* p = top->nextInFocusChain(); p != top && p; p = p->nextInFocusChain(), ++n)
        if (p == w) return n;
    return 0;
}

void ctlSetTabIndex(QObject* ctl, int index) {
    // Stores a dynamic "TabIndex" when the control has none, which marks a widget as ordered for
    // applyTabOrder. Then it reorders the whole window, so each call costs a full pass over the
    // window's descendants. A non-widget with the property is only stored.
    if (!ctl || (!asWidget(ctl) && !hasProperty(ctl, "TabIndex"))) throwNoSuchMember(ctl, QStringLiteral("TabIndex"));
    ctl->setProperty("TabIndex", index);
    if (QWidget* w = asWidget(ctl)) applyTabOrder(w->window());
}

namespace {

// Tab reaches a widget only when its focus policy includes the TabFocus bit.
bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// The widgets Tab stops at inside one control, in the order they have now:
// its focus proxy first, then its other tab-taking descendants.
QList<QWidget*> tabWidgetsOf(QWidget* ctl) {
    // The proxy chain is followed to its last link, since focus ends up there. The control itself
    // is listed only when it has no proxy. Then the focus chain from the control is walked until
    // it wraps back, adding each tab-taking descendant once, so a proxy that is also a descendant
    // isn't listed twice.
    QList<QWidget*> out;
    QWidget* proxy = ctl->focusProxy();
    while (proxy && proxy->focusProxy()) proxy = proxy->focusProxy();
    if (proxy && takesTab(proxy)) out << proxy;
    else if (!proxy && takesTab(ctl)) out << ctl;
    for (QWidget* p = ctl->nextInFocusChain(); p && p != ctl; p = p->nextInFocusChain())
        if (ctl->isAncestorOf(p) && takesTab(p) && !out.contains(p)) out << p;
    return out;
}

}  // namespace

void applyTabOrder(QWidget* window) {
    if (!window) return;
    QList<QWidget*> ctls;
    // Collects every descendant widget at any depth that carries a TabIndex, whether published or
    // dynamic.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->dynamicPropertyNames().contains("TabIndex") || w->metaObject()->indexOfProperty("TabIndex") >= 0)
            ctls << w;
    // A control inside another ordered control moves with it.
    const QList<QWidget*> ordered = ctls;
    // The copy 'ordered' keeps the ancestor test unaffected by removals in progress. An inner
    // control's focus widgets still reach the chain through tabWidgetsOf of its ordered ancestor.
    ctls.removeIf([&](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (ordered.contains(p)) return true;
        return false;
    });
    // stable_sort keeps controls with equal TabIndex in findChildren order, so duplicates don't
    // swap between calls, e.g. indexes 2, 0, 2 become 0, 2, 2 with the two 2s in their original
    // order.
    std::stable_sort(ctls.begin(), ctls.end(), [](const QWidget* a, const QWidget* b) {
        return a->property("TabIndex").toInt() < b->property("TabIndex").toInt();
    });
    QList<QWidget*> chain;
    for (QWidget* c : ctls) chain << tabWidgetsOf(c);
    // Links neighbours pairwise with QWidget::setTabOrder. With fewer than two tab-taking widgets
    // the loop does nothing.
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

TabPlace ctlTabPage(const QObject* ctl) {
    // Climbs from the control through its parents, looking for a widget whose parent is a
    // QStackedWidget inside a QTabWidget, which is how QTabWidget holds its pages. The nearest
    // such ancestor wins. A non-widget or null starts at null and gives the empty TabPlace.
    for (const QWidget* w = asWidget(ctl); w; w = w->parentWidget()) {
        const QWidget* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
            // indexOf takes a non-const pointer but only looks the widget up. A result of -1 means
            // this stack isn't that tab widget's page stack, and the climb goes on.
            const int page = tabs->indexOf(const_cast<QWidget*>(w));
            if (page >= 0) return {tabs, page};
        }
    }
    return {};
}

bool ctlIsTextControl(const QObject* ctl) {
    return qobject_cast<const QComboBox*>(ctl) || qobject_cast<const QListWidget*>(ctl) ||
           qobject_cast<const QLineEdit*>(ctl) || qobject_cast<const QTextEdit*>(ctl) ||
           qobject_cast<const QPlainTextEdit*>(ctl);
}

namespace {

// Check boxes count 0 unchecked, 1 checked, 2 grey, as hosts expect.
int checkValue(Qt::CheckState s) { return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0; }
// Reverse of checkValue. Any number other than 1 or 2, including negatives, unchecks.
Qt::CheckState checkState(int v) { return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked; }

QString textOf(const QObject* ctl) {
    if (auto* c = qobject_cast<const QComboBox*>(ctl)) return c->currentText();
    // A list box's text is its current item's text, empty when nothing is current. The rich text
    // editor gives plain text, without formatting.
    if (auto* l = qobject_cast<const QListWidget*>(ctl)) return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* e = qobject_cast<const QLineEdit*>(ctl)) return e->text();
    if (auto* t = qobject_cast<const QTextEdit*>(ctl)) return t->toPlainText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(ctl)) return p->toPlainText();
    return {};
}

void setTextOf(QObject* ctl, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(ctl)) {
        const int i = c->findText(text);
        // A listed entry is selected. Text not in the list clears the selection (index -1) in a
        // fixed list, and becomes the edit text in an editable one.
        if (i >= 0 || !c->isEditable()) c->setCurrentIndex(i);
        else c->setEditText(text);
    } else if (auto* l = qobject_cast<QListWidget*>(ctl)) {
        const auto found = l->findItems(text, Qt::MatchExactly);
        // No match clears the current item. With several matches, the first one returned wins.
        l->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    } else if (auto* e = qobject_cast<QLineEdit*>(ctl)) {
        e->setText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(ctl)) {
        t->setPlainText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(ctl)) {
        p->setPlainText(text);
    }
}

}  // namespace

// Value: the control's own "Value" property when it publishes one; a text
// control's Text; a check box's state (0 unchecked, 1 checked, 2 grey); a
// slider's or spin box's number; a button's checked state.
QVariant ctlValue(const QObject* ctl) {
    if (!ctl) throwNoSuchMember(ctl, QStringLiteral("Value"));
    if (hasProperty(ctl, "Value")) return ctl->property("Value");
    if (ctlIsTextControl(ctl)) return textOf(ctl);
    // QCheckBox is tested before QAbstractButton, so a check box gives 0, 1 or 2 rather than a
    // bool, e.g. a tristate box in its middle state gives 2.
    if (auto* c = qobject_cast<const QCheckBox*>(ctl)) return checkValue(c->checkState());
    if (auto* s = qobject_cast<const QAbstractSlider*>(ctl)) return s->value();
    // Only QSpinBox. A QDoubleSpinBox is neither a QSpinBox nor a button, so it ends in the error.
    if (auto* s = qobject_cast<const QSpinBox*>(ctl)) return s->value();
    // Checkable buttons such as radio and toggle buttons give a bool. A plain push button has no
    // Value.
    if (auto* b = qobject_cast<const QAbstractButton*>(ctl); b && b->isCheckable()) return b->isChecked();
    throwNoSuchMember(ctl, QStringLiteral("Value"));
}

void ctlSetValue(QObject* ctl, const QVariant& value) {
    // Same order as ctlValue, so a value read can be written back. QVariant conversion means the
    // text "1" checks a check box, and a value that doesn't convert gives 0 or false.
    if (!ctl) throwNoSuchMember(ctl, QStringLiteral("Value"));
    if (hasProperty(ctl, "Value")) ctl->setProperty("Value", value);
    else if (ctlIsTextControl(ctl)) setTextOf(ctl, value.toString());
    else if (auto* c = qobject_cast<QCheckBox*>(ctl)) c->setCheckState(checkState(value.toInt()));
    else if (auto* s = qobject_cast<QAbstractSlider*>(ctl)) s->setValue(value.toInt());
    else if (auto* s = qobject_cast<QSpinBox*>(ctl)) s->setValue(value.toInt());
    else if (auto* b = qobject_cast<QAbstractButton*>(ctl); b && b->isCheckable()) b->setChecked(value.toBool());
    else throwNoSuchMember(ctl, QStringLiteral("Value"));
}

QVariant ctlProperty(const QObject* ctl, const char* name) {
    // Only published or dynamic properties. Unlike ctlSetProperty, the special names get no widget
    // fallback, so asking a plain widget for "Left" throws.
    if (!ctl || !hasProperty(ctl, name)) throwNoSuchMember(ctl, QString::fromLatin1(name));
    return ctl->property(name);
}

void ctlSetProperty(QObject* ctl, const QString& name, const QVariant& value) {
    // The names with their own meaning on any control come first, so that a
    // layout block can move and re-caption plain widgets.
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) return ctlSetLeft(ctl, value.toDouble());
    if (name.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) return ctlSetTop(ctl, value.toDouble());
    if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0) return ctlSetWidth(ctl, value.toDouble());
    if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0) return ctlSetHeight(ctl, value.toDouble());
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) return ctlSetCaption(ctl, value.toString());
    if (name.compare(QLatin1String("Visible"), Qt::CaseInsensitive) == 0) return ctlSetVisible(ctl, value.toBool());
    if (name.compare(QLatin1String("Enabled"), Qt::CaseInsensitive) == 0) return ctlSetEnabled(ctl, value.toBool());
    const QByteArray n = name.toLatin1();
    // Other names must be declared Q_PROPERTYs. Unlike hasProperty, dynamic properties aren't
    // accepted here, and the name lookup is case-sensitive, unlike the names above.
    if (!ctl || ctl->metaObject()->indexOfProperty(n.constData()) < 0) throwNoSuchMember(ctl, name);
    const QMetaProperty p = ctl->metaObject()->property(ctl->metaObject()->indexOfProperty(n.constData()));
    QVariant v = value;
    // The value is first converted to the property's type, e.g. the text "12" becomes 12 for an
    // int property. A failed conversion or a refused write, such as on a read-only property,
    // throws the no-such-member error too.
    if (!v.convert(p.metaType()) || !p.write(ctl, v)) throwNoSuchMember(ctl, name);
}

}  // namespace kv::tmpl
