// frmStatus: the small window that shows what posting is doing.  It is modal
// over the entry screen, has no close box, and once shown it calls the
// screen's published PostingLCU, which reports each step (lblStatus1) and the
// item being worked on (lblStatus) through the progress interface and closes
// the window when it is done.  Each change is painted at once and pending
// window messages run, so a long posting stays visible and the window stays
// drawn; user input waits until posting has finished.
//
// It is a plain modal window, not a dialog: nothing in it is answered, so the
// desktop's unattended runs (which answer every dialog) leave it alone.
#pragma once

#include <QPointer>
#include <QWidget>

#include "posting_progress.h"

class QEventLoop;
class QLabel;

namespace kv::lx2000 {

class StatusWindow : public QWidget, public kv::lx::posting::PostingProgress {
    Q_OBJECT
public:
    // owner: the control whose PostingLCU runs while the window is shown.
    explicit StatusWindow(QWidget* owner);
    ~StatusWindow() override;

    // Shows the window modally, centered on the screen, lets pending window
    // messages run, calls the owner's PostingLCU and returns once the window
    // is closed (by PostingLCU, or right after it when it did not).
    void exec();
    // Hides the window and ends exec(); posting calls it before its message boxes.
    void finish();

    void step(const QString& text) override;
    void detail(const QString& text) override;

    QLabel* lblStatus1;  // the step
    QLabel* lblStatus;   // the item being worked on

protected:
    // The window cannot be closed by the user while posting runs.
    void closeEvent(QCloseEvent* event) override;

private:
    void runOwnersPosting();
    void showText(QLabel* label, const QString& text);

    QPointer<QWidget> owner_;
    QEventLoop* loop_ = nullptr;
    bool done_ = false;
};

}  // namespace kv::lx2000
