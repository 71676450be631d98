// Entry point of the screen's keyboard tests: a private X server (Xvfb,
// 1280 x 800) started for this program alone, Qt on it through its X11
// platform, then GoogleTest.  The tests press keys and click with xdotool,
// which sends them through the X server: the screen receives the events a
// clerk's keyboard and mouse make.  Xvfb and xdotool are installed by
// scripts/install-deps.sh; without them the program fails and says so.
// Listing the tests (ctest's discovery) needs no X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <cstdio>

#include "message_service.h"
#include "xvfb_display.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "keyboard tests: Xvfb and xdotool are needed: run scripts/install-deps.sh "
                             "(Debian packages xvfb and xdotool).\n");
        return 1;
    }
    kvtest::XvfbDisplay x(1280, 800);
    if (x.display().empty()) {
        std::fprintf(stderr, "keyboard tests: Xvfb did not start.\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The help is found where the build installs it, beside the programs.
    qunsetenv("KESTAV_HELP");
    int status = 1;
    {
        QApplication app(argc, argv);
        // The tests read what the keys did at once: no animations.
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
        kv::ui::MessageService::instance().setScripted(true);
        status = RUN_ALL_TESTS();
        QThreadPool::globalInstance()->waitForDone();
    }
    return status;
}
