// Entry point of the UI component tests: a QApplication on the offscreen
// platform, the message service answering by script, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <utility>

#include "message_service.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KV_SOURCE_RESOURCES
    // The tests' environment, also when the program is run by hand or from a
    // debugger rather than by ctest (which sets it through kv_discover_tests).
    for (const auto& [name, value] : {std::pair{"KESTAV_SESSION_DATE", "20261213"},
                                      std::pair{"KESTAV_RESOURCES", KV_SOURCE_RESOURCES},
                                      std::pair{"KV_UI_ARTIFACTS", KV_TEST_ARTIFACTS}})
        if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kv::ui::MessageService::instance().setScripted(true);
    const int status = RUN_ALL_TESTS();
    // Painting hands work to the global thread pool: its threads end before
    // the application does (as in lxdesk), so that the leak check at exit
    // does not meet their blocks half freed.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
