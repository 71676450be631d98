// Entry point of the UI component tests: a QApplication on the offscreen
// platform, the message service answering by script, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "message_service.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kv::ui::MessageService::instance().setScripted(true);
    return RUN_ALL_TESTS();
}
