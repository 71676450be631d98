// The desktop's way in: the program registry names the library of LX2000,
// QPluginLoader reads its metadata and the plugin creates the control.
#include <gtest/gtest.h>

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "kestav_session.h"
#include "kv_list.h"
#include "message_service.h"
#include "module_tables.h"
#include "program_registry.h"
#include "view_harness.h"
#include "ui_plugin.h"

TEST(Plugin, TheRegistryNamesTheLibraryThatCreatesTheControl) {
    // The id is given in lower case and without arguments; the launch names the program in upper
    // case and points at its library.
    const kv::ui::UiLaunch launch = kv::ui::programs::resolve(QStringLiteral("lx2000"), QString());
    EXPECT_EQ(launch.programId, QStringLiteral("LX2000"));
    ASSERT_TRUE(launch.library.endsWith(QStringLiteral("/KestavLX2000.so"))) << launch.library.toStdString();
    QPluginLoader loader(launch.library);
    // metaData() reads the plugin's JSON without loading the library; the plugin's own keys sit
    // under "MetaData".
    const QJsonObject meta = loader.metaData().value(QStringLiteral("MetaData")).toObject();
    EXPECT_EQ(meta.value(QStringLiteral("ProgramIds")).toArray(), QJsonArray{QStringLiteral("LX2000")});
    // instance() loads the library and creates its root object; on a failed load the cast gives
    // nullptr and errorString() tells why.
    auto* plugin = qobject_cast<kv::ui::KestavUiPlugin*>(loader.instance());
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    QWidget host;
    // An id the plugin does not list yields no control at all, not a control for another program.
    EXPECT_EQ(plugin->createControl(QStringLiteral("AS8001"), &host), nullptr);
    QWidget* ctl = plugin->createControl(QStringLiteral("LX2000"), &host);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->parentWidget(), &host);
    EXPECT_EQ(ctl->property("UIName").toString(), QStringLiteral("Freight Bill Entry"));
    EXPECT_FALSE(ctl->property("UIAppIsOpen").toBool());
    // invokeMethod returns true only if CloseUIApp exists as an invokable member, even on a
    // control never opened.
    EXPECT_TRUE(QMetaObject::invokeMethod(ctl, "CloseUIApp"));
}

// The modal UI host runs the same library through its C entry: the screen
// opens on the session of the handle and the dialog ends when it closes.
TEST(Plugin, TheModalHostRunsTheScreenUntilItCloses) {
    vtest::TempSite site;
    ASSERT_NO_FATAL_FAILURE(screentest::createModuleTables(site.session()->companyLink));
    kv::ui::MessageService& messages = kv::ui::MessageService::instance();
    messages.reset();
    messages.setScripted(true);
    // The handle binds the site directory, company TEST, user ADMIN and the shared session;
    // unshareSession at the end undoes the sharing.
    const QString handle = kv::ui::KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"),
                                                                QStringLiteral("ADMIN"),
                                                                kv::ui::KestavSessionMgr::shareSession(site.session()));
    bool wasOpen = false;
    // The callback runs inside the modal dialog: it opens the screen found by its object name,
    // notes whether it opened, then clicks Close, and returns the result the close left on the
    // dialog.
    messages.answerDialog([&](QDialog* dialog) {
        QWidget* ctl = dialog->findChild<QWidget*>(QStringLiteral("KESTAVLX2000UICtrl"));
        QMetaObject::invokeMethod(ctl, "OpenUIApp");
        wasOpen = ctl->property("UIAppIsOpen").toBool();
        dialog->findChild<QPushButton*>(QStringLiteral("APP_Close_Button"))->click();
        return dialog->result();
    });
    const kv::ui::UiLaunch launch = kv::ui::programs::resolve(
        QStringLiteral("LX2000"), kv::ui::kvlist::pair(QStringLiteral("OBJECTHANDLE"), handle));
    // An empty string from run means the launch succeeded; nullptr is the parent.
    EXPECT_EQ(kv::ui::programs::run(launch, QStringLiteral("local"), nullptr), QString());
    EXPECT_TRUE(wasOpen);
    const QList<kv::ui::MessageService::Shown> log = messages.takeLog();
    // Exactly one dialog was logged: the host's, with no message box beside it.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].answer, QDialog::Accepted) << "closing the screen ends the dialog";
    kv::ui::KestavSessionMgr::unshareSession(site.session());
    messages.reset();
}
