// The desktop's main window hosting one UI control: the control's UIName as
// title and UIIcon as icon, resizable, sized as the control asks through
// OnUIForceSize (its minimum, a language layout or the size remembered for
// the user), and closed only when the control agrees (QueryCloseUIApp),
// after which the control closes its application part (CloseUIApp).  When
// the control closes its application part itself (its Close button, File >
// Close), the window closes too: a closed UI has nothing left to show.
//
// The control is reached late-bound (late_bound.h): the window needs no
// header of it.  Failures of the control's members are shown to the user (or
// written to the error output when unattended) and never leave the window.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

namespace kv::desk {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // report: where failures go (a message box when interactive).
    explicit HostWindow(std::function<void(const QString&)> report, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Takes the control (made with this window as parent), hands it the
    // session's object handle, server name and session ID, and sizes the
    // window to the control's design size.  Showing the window opens the
    // control's application part.
    void host(QWidget* control, const QString& objectHandle, const QString& serverName, int sessionId);
    QWidget* control() const { return control_; }
    // Title and icon from UIName and UIIcon, the minimum size from the
    // control's; run again after the control opened (its texts are localized then).
    void refreshFromControl();
    bool uiAppIsOpen() const;
    // The closing protocol without the window going: QueryCloseUIApp (when the
    // application part is open) and then CloseUIApp.  Answers false when the
    // control refused; force closes it anyway.
    bool closeUi(bool force = false);
    // Closes the application part without asking it (no QueryCloseUIApp):
    // what it holds unsaved is dropped.  For a run that failed half way.
    void discardUi();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void uiOpened();
    void uiClosed();
    void forceSizeF(float width, float height, float twipsPerPixelX, float twipsPerPixelY);
    void forceSizeD(double width, double height, double twipsPerPixelX, double twipsPerPixelY);

private:
    void connectForceSize();
    // The control's OnUIAppOpened and OnUIAppClosed, when it publishes them.
    void connectOpenClose();
    // The window's size for a control area of w x h pixels.
    QSize windowSizeFor(int w, int h) const;
    double twipsPerPixel(const char* axisProperty) const;
    std::function<void(const QString&)> report_;
    QPointer<QWidget> control_;
    bool uiClosed_ = false;
    bool uiOpened_ = false;  // the application part opened and is not closed since
    bool resizing_ = false;
};

}  // namespace kv::desk
