// lxdesk, the desktop: signs a user on, opens a UI program's control in a
// window and, for automation, runs a macro on it (options.h, docs/macros.md).
// A program that is no embeddable control (a report, the profile
// maintenance) runs modally in its own window on the desktop's session.
// Exit status 0 when everything ran, 1 on a refusal or failure (the reason
// on the error output), 2 for a wrong command line.
#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "control_library.h"
#include "host_window.h"
#include "kestav_session.h"
#include "kv_list.h"
#include "modal_ui_host.h"
#include "program_registry.h"
#include "macro_runner.h"
#include "message_service.h"
#include "modal_answers.h"
#include "options.h"
#include "sign_on.h"
#include "ui_error.h"

namespace {

using namespace kv::desk;

void writeLine(FILE* f, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), f);
    std::fflush(f);
}
void out(const QString& text) { writeLine(stdout, text); }
void err(const QString& text) { writeLine(stderr, QStringLiteral("lxdesk: ") + text); }

// The desktop's session, lent to the UIs of this process and signed off last.
class DesktopSession {
public:
    explicit DesktopSession(KvSession* s) : session_(s), token_(kv::ui::KestavSessionMgr::shareSession(s)) {}
    ~DesktopSession() {
        kv::ui::KestavSessionMgr::unshareSession(session_);
        kvSignOff(session_);
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    QString handle(const QString& site) const {
        return kv::ui::KestavSessionMgr::makeHandle(site, QString::fromLatin1(session_->company),
                                                    QString::fromLatin1(session_->user), token_);
    }
    // Runs a UI program modally on this session, as a UI launches one
    // (launch information, modal UI host); answers its return text.
    QString runModal(const QString& site, const QString& program, const QStringList& parameters) const {
        QString list;
        for (const QString& p : parameters) {
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            list += kv::ui::kvlist::pair(p.left(eq).trimmed(), p.mid(eq + 1));
        }
        kv::ui::KestavSession lent(session_, site, false);
        kv::ui::KestavModalUIHost host;
        host.Init(lent.LaunchInfo(program, list), QString());
        const QString returned = host.RunModal(nullptr);
        host.End();
        return returned;
    }

private:
    KvSession* session_;
    QString token_;
};

int runDesktop(const Options& o, QApplication& app) {
    const bool unattended = o.unattended();
    auto report = [unattended](const QString& text) {
        if (unattended) err(text);
        else kv::ui::MessageService::instance().message(QApplication::activeWindow(), QMessageBox::Critical,
                                                         QStringLiteral("lxdesk"), text);
    };
    // Windows of an unattended run are answered from the macro's queue or by default.
    std::unique_ptr<ModalAnswers> answers;
    if (unattended) answers = std::make_unique<ModalAnswers>(out);

    std::unique_ptr<ControlLibrary> loaded;
    bool modal = false;
    try {
        // A program of the registry that is not a control library (or one
        // registered in the process) runs modally.
        const kv::ui::UiLaunch launch = kv::ui::programs::resolve(o.program, QString());
        modal = launch.library.isEmpty() ||
                (QFileInfo::exists(launch.library) && !ControlLibrary::isControlLibrary(launch.library));
        if (!modal) loaded = std::make_unique<ControlLibrary>(o.program);
    } catch (const kv::ui::UiError& e) {
        if (!unattended) report(e.description());  // a user who started it from a menu sees no error output
        throw;
    }
    SignOnValues values{o.site, o.company, o.user};
    DesktopSession session(signOnDesktop(values, !unattended));
    if (modal) {
        try {
            out(QStringLiteral("returned: %1").arg(session.runModal(values.site, o.program, o.parameters).trimmed()));
        } catch (const kv::ui::UiError& e) {
            if (!unattended) report(e.description());
            throw;
        }
        return 0;
    }
    ControlLibrary& library = *loaded;

    int status = 0;
    HostWindow window(report);
    window.host(library.createControl(&window), session.handle(values.site), QString(), 1);
    window.show();
    window.activateWindow();
    QApplication::processEvents();  // the control opens its application part as it is shown
    window.refreshFromControl();
    // A program that did not open is a failure, whatever follows: the
    // window shows only why (and a macro has nothing to act on).
    const bool opened = window.uiAppIsOpen();
    if (!opened) {
        err(QStringLiteral("the UI program %1 did not open (see the messages shown)%2.")
                .arg(library.programId(), o.macro.isEmpty() ? QString() : QStringLiteral("; the macro was not run")));
        status = 1;
    }

    bool macroFailed = false;
    if (opened && !o.macro.isEmpty()) {
        MacroRunner runner(&window, answers.get(), out);
        const QString failure = runner.run(o.macro);
        if (!failure.isEmpty()) {
            err(failure);
            status = 1;
            macroFailed = true;
        }
    }
    if (!o.screenshot.isEmpty()) {
        QApplication::processEvents();
        if (window.grab().save(o.screenshot)) {
            out(QStringLiteral("screenshot: %1").arg(o.screenshot));
        } else {
            err(QStringLiteral("the screenshot cannot be saved to %1: check that its folder exists and is writable.").arg(o.screenshot));
            status = 1;
        }
    }
    if (unattended || !o.screenshot.isEmpty()) {
        // A macro that failed stopped half way through its work: nobody is
        // there to say whether that is worth keeping, so nothing of it is
        // saved (the save question would be answered by its default, Yes).
        if (macroFailed) {
            window.discardUi();
            err(QStringLiteral("the macro failed: the UI was closed without saving its changes."));
            return status;
        }
        if (!window.closeUi()) {
            err(QStringLiteral("the UI did not agree to close (it is busy, or saving was cancelled); it was closed without saving."));
            window.closeUi(true);
            status = 1;
        }
        return status;
    }
    const int rc = app.exec();
    window.closeUi(true);  // after a close the event loop did not see (the session ends)
    return rc != 0 ? rc : status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        QStringList args;
        for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        Options o;
        try {
            o = parseOptions(args);
        } catch (const std::invalid_argument& e) {
            err(QString::fromLocal8Bit(e.what()));
            return 2;
        }
        if (o.help) {
            std::fputs(usage().toLocal8Bit().constData(), stdout);
            return 0;
        }
        // A platform without a screen counts as --offscreen: nobody could answer a window there.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform == "offscreen" || platform == "minimal") o.offscreen = true;
        if (o.offscreen) {
            if (platform != "minimal") qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
                   qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            err(QStringLiteral("no display is available: run with --offscreen (and --screenshot FILE.png to see the window)."));
            return 1;
        }
        int qtArgc = 1;  // Qt sees no option of ours
        QApplication app(qtArgc, argv);
        QApplication::setApplicationName(QStringLiteral("lxdesk"));
        const int status = runDesktop(o, app);
        // What the UI left queued (calls, deletions) is delivered before the application goes.
        QApplication::sendPostedEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Painting hands work to the global thread pool: its threads end
        // before the application does.
        QThreadPool::globalInstance()->waitForDone();
        return status;
    } catch (const kv::ui::UiError& e) {
        err(e.description());
    } catch (const std::exception& e) {
        err(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        err(QStringLiteral("an unknown failure ended the desktop."));
    }
    return 1;
}
