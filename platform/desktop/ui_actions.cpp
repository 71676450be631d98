// User actions on a hosted control (see ui_actions.h).
#include "ui_actions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include "kestav/status.h"
#include "late_bound.h"
#include "ui_error.h"

namespace kv::desk {

using kv::ui::UiError;

namespace {

const QString kSource = QStringLiteral("lxdesk");

// Every refusal goes through here as a UiError with KV_INVALID_ARGUMENT and this source. Being
// noreturn, it lets a function such as findControl end on a refusal with no return statement.
[[noreturn]] void refuse(const QString& text) { throw UiError(KV_INVALID_ARGUMENT, kSource, text); }

bool isTextEditor(const QWidget* w) {
    // QComboBox counts as a text editor even when it is not editable; type() then chooses an entry
    // in it instead of typing.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The widget that takes the keys for w: w itself, its focus proxy, or its
// first editor.
QWidget* keyTarget(QWidget* w) {
    if (isTextEditor(w)) return w;
    if (QWidget* proxy = w->focusProxy(); proxy && isTextEditor(proxy)) return proxy;
    // findChildren searches recursively, so a nested editor qualifies. The first one that is not
    // explicitly hidden wins.
    for (QWidget* child : w->findChildren<QWidget*>())
        if (isTextEditor(child) && !child->isHidden()) return child;
    return nullptr;
}

bool readOnly(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
    // A combo box has no read-only state here, so it always answers false.
    return false;
}

void selectAll(QWidget* w) {
    // The editor's whole content is selected so that the keys typed next replace it instead of
    // adding to it. A combo box without a line edit is left unselected.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
}

void key(QWidget* target, int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

int keyCode(QChar c) {
    const QChar u = c.toUpper();
    // Key codes for Latin-1 characters equal their upper-case code, so 'a' becomes 0x41, which is
    // Qt::Key_A. Any other character is sent as Key_unknown, and only the event text carries it.
    return u.unicode() < 0x100 ? static_cast<int>(u.unicode()) : static_cast<int>(Qt::Key_unknown);
}

// A list box takes no typing: its entry is chosen.  The entry whose text is
// the one given (case and surrounding blanks aside) is reached with the
// arrow keys from the first, as a user does without opening the list (the
// space bar would open it).
void chooseEntry(QComboBox* list, const QString& name, const QString& text) {
    QStringList entries;
    int wanted = -1;
    for (int i = 0; i < list->count(); ++i) {
        entries << QLatin1Char('"') + list->itemText(i) + QLatin1Char('"');
        // Only the first matching entry is kept, so with duplicate texts the earliest index is
        // chosen. The quoted list of all entries goes into the refusal message.
        if (wanted < 0 && list->itemText(i).trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0) wanted = i;
    }
    if (wanted < 0)
        refuse(QStringLiteral("Cannot choose \"%1\" in %2: it offers %3.")
                   .arg(text, name, entries.isEmpty() ? QStringLiteral("no entries") : entries.join(QStringLiteral(", "))));
    // Home moves to the first entry, then one Down per step. With wanted 3 that is Home then three
    // Downs. The loop starts from wherever Home actually left the list.
    key(list, Qt::Key_Home, QString());
    for (int i = list->currentIndex(); i < wanted; ++i) key(list, Qt::Key_Down, QString());
    // This catches a list that did not follow the keys, for example because of an event filter or
    // an entry it skips.
    if (list->currentIndex() != wanted)
        refuse(QStringLiteral("Cannot choose \"%1\" in %2: the list did not move to it.").arg(text, name));
}

QObject* callObject(QObject* o, const char* method, const QVariant& arg) {
    // Calls the one-argument method and takes the result as an object, such as the Item look-ups
    // of the published collections.
    return objectOf(callMethod(o, QString::fromLatin1(method), {arg}));
}

}  // namespace

QString UiActions::text(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        // A null date, like an invalid value, reads as empty text. Other null values fall through
        // to their own conversion.
        if (v.metaType() == QMetaType::fromType<QDate>()) return QString();
        if (!v.isValid()) return QString();
    }
    if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate().toString(Qt::ISODate);
    if (v.metaType() == QMetaType::fromType<bool>()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits give back the exact double: 0.1 reads as "0.10000000000000001".
    if (v.metaType() == QMetaType::fromType<double>()) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

QObject* UiActions::findControl(const QString& name) const {
    if (!control_) refuse(QStringLiteral("No UI control is hosted."));
    // Through the published collection: what the UI itself calls the control.
    if (memberKind(control_, QStringLiteral("UIAppControls")) == MemberKind::Property) {
        // A failing look-up in the collection is not final; the name is then searched among the
        // child objects.
        try {
            QObject* controls = objectOf(getProperty(control_, QStringLiteral("UIAppControls")));
            if (controls) {
                QObject* wrapper = callObject(controls, "Item", name);
                if (wrapper && memberKind(wrapper, QStringLiteral("GetControl")) == MemberKind::Method)
                    if (QObject* ctl = objectOf(callMethod(wrapper, QStringLiteral("GetControl")))) return ctl;
            }
        } catch (const UiError&) {
            // Not in the collection: look among the widgets.
        }
    }
    // "txtNo(2)" splits into base "txtNo" and index 2. A child matches only if its Index property
    // equals 2. A plain name matches only a child without an Index property.
    static const QRegularExpression arrayName(QStringLiteral("^(.+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = arrayName.match(name);
    const QString base = m.hasMatch() ? m.captured(1) : name;
    for (QObject* o : control_->findChildren<QObject*>(base)) {
        const QVariant index = o->property("Index");
        if (m.hasMatch() ? (index.isValid() && index.toInt() == m.captured(2).toInt()) : !index.isValid()) return o;
    }
    refuse(QStringLiteral("The UI has no control named %1.").arg(name));
}

void UiActions::reach(QWidget* w, const QString& name, const char* doing) const {
    // A control on a tab page that is not shown: show the page, as a user
    // clicks its tab first.
    for (QWidget* child = w; child && child != control_->window(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack || stack->currentWidget() == child) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
            const int page = tabs->indexOf(child);
            if (page >= 0 && !tabs->isTabEnabled(page))
                refuse(QStringLiteral("Cannot %1 %2: its tab page \"%3\" is disabled.")
                           .arg(QLatin1String(doing), name, tabs->tabText(page).remove(QLatin1Char('&'))));
            if (page >= 0) tabs->setCurrentIndex(page);
        }
    }
    // Visibility is checked only after the tab pages have been brought forward, since a hidden
    // page makes its controls invisible.
    if (!w->isVisible()) refuse(QStringLiteral("Cannot %1 %2: it is not shown.").arg(QLatin1String(doing), name));
    if (!w->isEnabled()) refuse(QStringLiteral("Cannot %1 %2: it is disabled.").arg(QLatin1String(doing), name));
}

void UiActions::type(const QString& controlName, const QString& text) {
    auto* w = qobject_cast<QWidget*>(findControl(controlName));
    if (!w) refuse(QStringLiteral("Cannot type into %1: it is not a control one types into.").arg(controlName));
    reach(w, controlName, "type into");
    QWidget* target = keyTarget(w);
    if (!target) refuse(QStringLiteral("Cannot type into %1: it has no place to type.").arg(controlName));
    if (readOnly(target) || !target->isEnabled())
        refuse(QStringLiteral("Cannot type into %1: it is read-only.").arg(controlName));
    // The window is activated, then focus is given and events are processed. Only then does
    // focusWidget tell whether the control really accepted the focus.
    target->window()->activateWindow();
    target->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    if (QApplication::focusWidget() != target)
        refuse(QStringLiteral("Cannot type into %1: it does not take the focus.").arg(controlName));
    if (auto* list = qobject_cast<QComboBox*>(target); list && !list->isEditable()) {
        chooseEntry(list, controlName, text);
    } else {
        selectAll(target);
        // With empty text, Delete clears the selected content, so the control ends up empty.
        if (text.isEmpty()) key(target, Qt::Key_Delete, QString());
        for (const QChar c : text) key(target, keyCode(c), QString(c));
    }
    // Leaving the control (Tab) finishes the entry: its checks run now.
    if (QApplication::focusWidget() == target) key(target, Qt::Key_Tab, QString());
    if (QApplication::focusWidget() == target) target->clearFocus();
    QApplication::processEvents();
}

void UiActions::click(const QString& controlName) {
    QObject* o = findControl(controlName);
    // A menu entry is triggered directly. It has no tab pages or focus to handle, only its visible
    // and enabled state.
    if (auto* action = qobject_cast<QAction*>(o)) {
        if (!action->isVisible()) refuse(QStringLiteral("Cannot click %1: it is not shown.").arg(controlName));
        if (!action->isEnabled()) refuse(QStringLiteral("Cannot click %1: it is disabled.").arg(controlName));
        action->trigger();
        QApplication::processEvents();
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(o);
    if (!button) refuse(QStringLiteral("Cannot click %1: it is neither a button nor a menu entry.").arg(controlName));
    reach(button, controlName, "click");
    // A click takes the focus first, so the control being left finishes its entry.
    if (button->focusPolicy() & Qt::ClickFocus) {
        button->window()->activateWindow();
        button->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    if (!button->isVisible() || !button->isEnabled())
        refuse(QStringLiteral("Cannot click %1: finishing the entry before it left it %2.")
                   .arg(controlName, button->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")));
    button->click();
    QApplication::processEvents();
}

QString UiActions::value(const QString& dataSourceName, const QString& fieldName) const {
    // The path is UIDSControls, then Item(data source), then Fields, then Item(field), then Value.
    // Any missing step is refused with the name that failed.
    if (memberKind(control_, QStringLiteral("UIDSControls")) != MemberKind::Property)
        refuse(QStringLiteral("The UI publishes no data sources (UIDSControls)."));
    QObject* sources = objectOf(getProperty(control_, QStringLiteral("UIDSControls")));
    QObject* ds = sources ? callObject(sources, "Item", dataSourceName) : nullptr;
    if (!ds) refuse(QStringLiteral("The UI has no data source named %1.").arg(dataSourceName));
    QObject* fields = objectOf(getProperty(ds, QStringLiteral("Fields")));
    QObject* field = fields ? callObject(fields, "Item", fieldName) : nullptr;
    if (!field) refuse(QStringLiteral("The data source %1 has no field %2.").arg(dataSourceName, fieldName));
    // The value is formatted by text(), so dates and decimals read the same as in the other
    // results.
    return text(getProperty(field, QStringLiteral("Value")));
}

QString UiActions::cell(const QString& gridName, int row, int column) const {
    QObject* grid = findControl(gridName);
    // Any control exposing a CellText method counts as a grid. Row and column are passed through
    // unchanged, and the result is converted with toString.
    if (memberKind(grid, QStringLiteral("CellText")) != MemberKind::Method)
        refuse(QStringLiteral("%1 is not a grid.").arg(gridName));
    return callMethod(grid, QStringLiteral("CellText"), {row, column}).toString();
}

}  // namespace kv::desk
