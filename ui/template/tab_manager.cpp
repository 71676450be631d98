// clsTabManager and its focus hook (see tab_manager.h).
#include "tab_manager.h"

#include <QApplication>
#include <QFocusEvent>
#include <map>

#include "control_props.h"

namespace kv::tmpl {

// The state is reset first, so a null list leaves no tab stops and constructed() false. A control
// whose window or TabIndex throws is skipped, and the rest of the build goes on.
bool clsTabManager::classConstruct(const QList<QObject*>* controls) {
    constructed_ = false;
    tabStops_.clear();
    if (!controls) return false;
    // One slot per TabIndex; a windowless control empties the slot of its index.
    std::map<int, QPointer<QWidget>> byIndex;
    // Controls are taken in list order, so when two share a TabIndex the later one decides. A
    // focusable widget replaces the earlier entry, and a non-focusable or windowless one removes
    // it. For example, a button and then a label, both at index 4, leave index 4 empty.
    for (QObject* c : *controls) {
        try {
            QWidget* w = qobject_cast<QWidget*>(c);
            const int index = ctlTabIndex(c);
            if (w && w->focusPolicy() != Qt::NoFocus) byIndex[index] = w;
            else byIndex.erase(index);
        } catch (const std::exception&) {
            // a control whose window or TabIndex cannot be read is skipped
        }
    }
    // std::map visits its keys in ascending order, so TabIndex values 5, 2 and 9 give tab stops in
    // the order 2, 5, 9. The active window at this point becomes the first baseline for
    // processEnterFocus.
    for (auto& [index, w] : byIndex) tabStops_.append(w);
    lastForegroundWindow_ = QApplication::activeWindow();
    constructed_ = true;
    return true;
}

QWidget* clsTabManager::getLastFocusableTabStop() const {
    // The walk runs from the highest TabIndex down. It returns the first widget that is still
    // alive, has TabStop set, is visible and is enabled, and null when none qualifies.
    for (auto it = tabStops_.crbegin(); it != tabStops_.crend(); ++it) {
        QWidget* w = it->data();
        if (!w) continue;
        try {
            if (ctlTabStop(w) && ctlVisible(w) && w->isEnabled()) return w;
        } catch (const std::exception&) {
            // unreadable: not focusable
        }
    }
    return nullptr;
}

// Only a Shift+Tab entry moves the focus, and only while the active window is the one recorded at
// the last exit or build. Otherwise the new window is recorded and the focus stays where it
// landed.
bool clsTabManager::processEnterFocus(Qt::FocusReason reason) {
    if (reason != Qt::BacktabFocusReason) return false;
    QWidget* last = getLastFocusableTabStop();
    QWidget* foreground = QApplication::activeWindow();
    if (last && foreground == lastForegroundWindow_) {
        last->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    lastForegroundWindow_ = foreground;
    return false;
}

bool clsTabManager::processExitFocus() {
    // Leaving the control records the current active window as the baseline for the next entry.
    // The result is always true.
    lastForegroundWindow_ = QApplication::activeWindow();
    return true;
}

TabFocusHook::TabFocusHook(QWidget* control, clsTabManager* manager, QObject* parent)
    : QObject(parent), control_(control), manager_(manager) {
    // The filter is installed on the whole application because FocusIn reaches the child that gets
    // the focus, not the control itself. The destructor removes the filter only while qApp still
    // exists.
    qApp->installEventFilter(this);
}

TabFocusHook::~TabFocusHook() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TabFocusHook::inside(const QObject* o) const {
    const QWidget* w = qobject_cast<const QWidget*>(o);
    // A widget is inside when it is the control itself or any descendant. Once the control is
    // destroyed, the QPointer is null and nothing counts as inside.
    return w && control_ && (w == control_ || control_->isAncestorOf(w));
}

bool TabFocusHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // Only transitions are reported, so moving the focus between two children of the control
        // reports nothing.
        const bool now = inside(watched);
        if (now && !hasFocus_) {
            hasFocus_ = true;
            // The manager may move the focus again; that FocusIn finds hasFocus_ set.
            manager_->processEnterFocus(static_cast<QFocusEvent*>(event)->reason());
        } else if (!now && hasFocus_) {
            hasFocus_ = false;
            manager_->processExitFocus();
        }
    }
    // Returning false lets every event go on to its target.
    return false;
}

}  // namespace kv::tmpl
