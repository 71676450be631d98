// Entry point of the screen's keyboard tests: a private X server (Xvfb,
// 1280 x 800) started for this program alone, Qt on it through its X11
// platform, then GoogleTest.  The tests press keys and click with xdotool,
// which sends them through the X server: the screen receives the events a
// clerk's keyboard and mouse make.  Xvfb and xdotool are installed by
// scripts/install-deps.sh; without them the program fails and says so.
// Listing the tests (ctest's discovery) needs no X server.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <cstdio>
#include <cstring>
#include <string>

#include "message_service.h"

namespace {

// The X server of the run: started with -displayfd, which writes the display
// number it chose (so parallel runs never meet), stopped at the end.
class XServer {
public:
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The display (":N"); empty with why set when the server did not start.
    std::string start(std::string& why) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            why = "Xvfb and xdotool are needed for the keyboard tests: run scripts/install-deps.sh "
                  "(Debian packages xvfb and xdotool).";
            return {};
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why = std::string("pipe: ") + std::strerror(errno);
            return {};
        }
        const std::string program = xvfb.toStdString(), fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        // The server answers within a second or two; ten are allowed on a busy machine.
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not report its display within 10 seconds.";
            return {};
        }
        return ":" + number;
    }

private:
    pid_t pid_ = -1;
};

bool listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    XServer x;
    if (listing(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        std::string why;
        const std::string display = x.start(why);
        if (display.empty()) {
            std::fprintf(stderr, "keyboard tests: %s\n", why.c_str());
            return 1;
        }
        qputenv("DISPLAY", display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int status = 1;
    {
        QApplication app(argc, argv);
        // The tests read what the keys did at once: no animations.
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
        ::testing::InitGoogleTest(&argc, argv);
        kv::ui::MessageService::instance().setScripted(true);
        status = RUN_ALL_TESTS();
        QThreadPool::globalInstance()->waitForDone();
    }
    return status;
}
