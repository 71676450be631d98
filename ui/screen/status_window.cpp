// The posting status window (see status_window.h).
#include "status_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::lx2000 {

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 110;
}  // namespace

StatusWindow::StatusWindow(QWidget* owner)
    // A window of its own over the owner's: fixed single border, title bar
    // without close, minimize or maximize buttons.
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lblStatus1(new QLabel(this)),
      lblStatus(new QLabel(this)),
      owner_(owner) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("L/X Posting"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    lblStatus1->setObjectName(QStringLiteral("lblStatus1"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {lblStatus1, lblStatus}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
}

StatusWindow::~StatusWindow() = default;

void StatusWindow::exec() {
    if (QScreen* s = owner_ ? owner_->screen() : screen()) move(s->availableGeometry().center() - rect().center());
    done_ = false;
    show();
    QTimer::singleShot(0, this, &StatusWindow::runOwnersPosting);
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
}

void StatusWindow::runOwnersPosting() {
    // The window is drawn before posting takes the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (owner_) QMetaObject::invokeMethod(owner_, "PostingLCU", Qt::DirectConnection);
    finish();
}

void StatusWindow::finish() {
    done_ = true;
    hide();
    if (loop_) loop_->quit();
}

void StatusWindow::step(const QString& text) { showText(lblStatus1, text); }

void StatusWindow::detail(const QString& text) { showText(lblStatus, text); }

void StatusWindow::showText(QLabel* label, const QString& text) {
    label->setText(text);
    label->repaint();
    // Paints and timers run; clicks and keys wait until posting has finished,
    // so nothing can start a second posting or close the screen meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StatusWindow::closeEvent(QCloseEvent* event) {
    if (done_) event->accept();
    else event->ignore();
}

}  // namespace kv::lx2000
