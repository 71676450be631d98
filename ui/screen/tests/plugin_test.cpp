// The desktop's way in: the program registry names the library of LX2000,
// QPluginLoader reads its metadata and the plugin creates the control.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QWidget>
#include <memory>

#include "program_registry.h"
#include "ui_plugin.h"

TEST(Plugin, TheRegistryNamesTheLibraryThatCreatesTheControl) {
    const kv::ui::UiLaunch launch = kv::ui::programs::resolve(QStringLiteral("lx2000"), QString());
    EXPECT_EQ(launch.programId, QStringLiteral("LX2000"));
    ASSERT_TRUE(launch.library.endsWith(QStringLiteral("/KestavLX2000.so"))) << launch.library.toStdString();
    QPluginLoader loader(launch.library);
    const QJsonObject meta = loader.metaData().value(QStringLiteral("MetaData")).toObject();
    EXPECT_EQ(meta.value(QStringLiteral("ProgramIds")).toArray(), QJsonArray{QStringLiteral("LX2000")});
    auto* plugin = qobject_cast<kv::ui::KestavUiPlugin*>(loader.instance());
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    QWidget host;
    EXPECT_EQ(plugin->createControl(QStringLiteral("AS8001"), &host), nullptr);
    QWidget* ctl = plugin->createControl(QStringLiteral("LX2000"), &host);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->parentWidget(), &host);
    EXPECT_EQ(ctl->property("UIName").toString(), QStringLiteral("Freight Bill Entry"));
    EXPECT_FALSE(ctl->property("UIAppIsOpen").toBool());
    EXPECT_TRUE(QMetaObject::invokeMethod(ctl, "CloseUIApp"));
}
