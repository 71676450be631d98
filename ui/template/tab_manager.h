// clsTabManager: when the user moves backwards with Shift+Tab from the host
// into the UI control, the focus lands on the last focusable control of the
// UI's tab order (by TabIndex), not wherever the host's focus chain would put
// it.  The control hands it its controls once (classConstruct) and reports
// focus entering and leaving it; TabFocusHook does that reporting for a
// control widget.
//
// Qt equivalents: "Tab and Shift down" is a focus change with
// Qt::BacktabFocusReason; "the foreground window" is QApplication's active
// window; windowed controls are widgets that can take the focus.
#ifndef KV_TMPL_TAB_MANAGER_H
#define KV_TMPL_TAB_MANAGER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv::tmpl {

class clsTabManager {
public:
    // Builds the tab stops from the controls; false when none were given.
    bool classConstruct(const QList<QObject*>* controls);
    // True when it moved the focus (Shift+Tab from within the same window).
    bool processEnterFocus(Qt::FocusReason reason);
    bool processExitFocus();
    QWidget* getLastFocusableTabStop() const;

    bool constructed() const { return constructed_; }
    int count() const { return static_cast<int>(tabStops_.size()); }

private:
    bool constructed_ = false;
    QList<QPointer<QWidget>> tabStops_;
    QPointer<QWidget> lastForegroundWindow_;
};

// Watches the focus entering and leaving one control widget and reports it to
// a tab manager.
class TabFocusHook : public QObject {
    Q_OBJECT
public:
    TabFocusHook(QWidget* control, clsTabManager* manager, QObject* parent = nullptr);
    ~TabFocusHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inside(const QObject* o) const;
    QPointer<QWidget> control_;
    clsTabManager* manager_;
    bool hasFocus_ = false;
};

}  // namespace kv::tmpl

#endif
