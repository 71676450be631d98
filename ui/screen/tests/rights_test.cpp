// Rights at the screen's published interface, over the demo site: users
// without a right call the data sources, hidden buttons and menu entries,
// posting and the session's customization store late-bound, as a host or a
// macro does (kv::desk's late-bound calls, the macro engine's own); every
// write is refused with a message the user can act on, and the company's
// database stays as it was.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

#include <fstream>

#include "db_dump.h"
#include "error_display.h"
#include "kestav_session.h"
#include "late_bound.h"
#include "run_program.h"
#include "screen_fixture.h"
#include "ui_error.h"

namespace {

using kv::desk::callDefault;
using kv::desk::callMethod;
using kv::desk::getProperty;
using kv::desk::objectOf;

class ScreenRights : public screentest::ScreenFixture {
protected:
    // READER: a group of DEMO with import and export but no right to change anything.
    void SetUp() override {
        ASSERT_TRUE(ctl && ctl->UIAppIsOpen());
        lxadmin({"user", "add", "DIR", "READER"});
        lxadmin({"group", "add", "DIR", "DEMO", "READERS", "LXIMPORT", "LXEXPORT"});
        lxadmin({"user", "assign", "DIR", "DEMO", "READER", "READERS"});
    }
    std::string company() const { return kvtest::dumpDatabase(siteDir() + "/companies/DEMO.db"); }
    QObject* dataSource(const char* name) { return objectOf(callDefault(ctl->UIDSControls(), {QLatin1String(name)})); }
    // The wrapped control itself, as GetControl() hands it to a macro.
    QObject* control(const char* name) {
        return objectOf(callMethod(objectOf(callDefault(ctl->UIAppControls(), {QLatin1String(name)})), "GetControl"));
    }
    // The texts of the error display that call shows (the screen's messages
    // go to the session's error list and are shown together).
    QStringList errorsShownBy(const std::function<void()>& call) {
        QStringList texts;
        messages.answerDialog([&](QDialog* d) {
            if (auto* display = qobject_cast<kv::ui::ErrorDisplayDialog*>(d))
                for (int i = 0; i < display->list()->topLevelItemCount(); ++i)
                    texts << display->list()->topLevelItem(i)->text(2);
            return int(QDialog::Accepted);
        });
        call();
        QApplication::processEvents();
        shown();
        return texts;
    }
    // Runs call, which must be refused: answers the refusal's text.
    static QString refusal(const std::function<void()>& call) {
        try {
            call();
        } catch (const kv::ui::UiError& e) {
            return e.description();
        }
        return QStringLiteral("(not refused)");
    }
};

TEST_F(ScreenRights, AReaderWritesNothingThroughDataSourcesButtonsOrPosting) {
    reopenAs("READER");
    recall(QStringLiteral("FB5001"));
    ASSERT_EQ(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).trimmed(), QStringLiteral("PO1001"));
    shown();
    const std::string before = company();

    // The data sources refuse before any event runs, naming what is missing.
    struct Call {
        const char* dataSource;
        const char* method;
    } calls[] = {{"adsLXFBH", "Delete"}, {"adsLXFBH", "TableEmpty"}, {"adsLXFBD", "TableEmpty"},
                 {"adsLXFBC", "Delete"}, {"adsLXFBC", "Update"},     {"adsLXFBD", "Update"}};
    for (const Call& c : calls) {
        const QString why = refusal([&] { callMethod(dataSource(c.dataSource), QLatin1String(c.method)); });
        EXPECT_TRUE(why.contains(QStringLiteral("READER has no right to change")) &&
                    why.contains(QStringLiteral("Ask your system administrator")))
            << c.dataSource << "." << c.method << ": " << why.toStdString();
    }
    EXPECT_TRUE(shown().isEmpty()) << "no delete question is asked of a reader";

    // Hidden buttons clicked through GetControl, and the published posting.
    const QString refused = QStringLiteral("READER may not change freight bills");
    for (const char* button : {"cmdRefresh", "APP_Save_Button", "APP_Delete_Button", "cmdPost"}) {
        QObject* b = control(button);
        b->setProperty("enabled", true);  // a macro may as well
        const QStringList seen = errorsShownBy([&] { callMethod(b, "click"); });
        ASSERT_EQ(seen.size(), 1) << button;
        EXPECT_TRUE(seen[0].startsWith(refused) && seen[0].contains(QStringLiteral("ask your system administrator")))
            << button << ": " << seen[0].toStdString();
    }
    const QStringList posting = errorsShownBy([&] { callMethod(ctl.get(), "PostingLCU"); });
    ASSERT_EQ(posting.size(), 1);
    EXPECT_TRUE(posting[0].startsWith(refused)) << posting[0].toStdString();

    EXPECT_TRUE(before == company()) << "the reader changed the company's database";
}

TEST_F(ScreenRights, ImportAndExportNeedTheirRightsWhicheverWayReached) {
    // The reader holds LXIMPORT and LXEXPORT but may not change bills.
    reopenAs("READER");
    for (const char* entry : {"mnuFile_Import", "popmnuFile_Export"}) {
        callMethod(control(entry), "trigger");
        QApplication::processEvents();
        const QStringList seen = shown();
        ASSERT_EQ(seen.size(), 1) << entry << " opens no window: " << seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(seen[0].contains(QStringLiteral("READER may not")) &&
                    seen[0].contains(QStringLiteral("Ask your system administrator")))
            << seen[0].toStdString();
    }
}

TEST_F(ScreenRights, ExportOffersNoImportAndImportTakesOnlyBillHeaders) {
    reopenAs("CLERK");  // LXFBC, LXMAINTAIN, LXIMPORT, LXEXPORT
    struct Seen {
        QStringList views;
        bool radio = true;
        QString note;
    };
    auto look = [&](const char* entry) {
        Seen seen;
        messages.answerDialog([&](QDialog* d) {
            seen.views.clear();
            if (auto* box = d->findChild<QComboBox*>())
                for (int i = 0; i < box->count(); ++i) seen.views << box->itemText(i);
            seen.radio = !d->findChildren<QRadioButton*>().isEmpty();
            if (auto* note = d->findChild<QLabel*>(QStringLiteral("note"))) seen.note = note->text();
            // What the clerk sees, kept with the test's pictures.
            const QString folder = qEnvironmentVariable("KV_UI_ARTIFACTS");
            if (!folder.isEmpty() && QDir().mkpath(folder))
                d->grab().save(QDir(folder).filePath(QLatin1String(entry) + QStringLiteral("-window.png")));
            return int(QDialog::Rejected);
        });
        callMethod(control(entry), "trigger");
        QApplication::processEvents();
        shown();
        return seen;
    };
    const Seen exported = look("mnuFile_Export");
    EXPECT_EQ(exported.views, (QStringList{"LX0300", "LX0301", "LX0302"}));
    EXPECT_FALSE(exported.radio) << "the export window offers no import";
    const Seen imported = look("mnuFile_Import");
    EXPECT_EQ(imported.views, QStringList{"LX0300"}) << "orders and lines are not imported uncalculated";
    EXPECT_FALSE(imported.radio);
    EXPECT_TRUE(imported.note.contains(QStringLiteral("Only freight bill headers are imported"))) << imported.note.toStdString();
}

TEST_F(ScreenRights, OnlyAnAdministratorStoresCustomizations) {
    reopenAs("CLERK");  // no **ADMIN**
    lxadmin({"profile", "add", "DIR", "CLERKS", "--description", "Clerks"});
    QObject* published = objectOf(getProperty(ctl.get(), "UISession"));
    const QString why = refusal([&] {
        callMethod(published, "SaveCustomization",
                   {QStringList{"CLERKS"}, QStringLiteral("Veltran"), QStringList{"APP_Save_Button", "cmdPost"}});
    });
    EXPECT_TRUE(why.contains(QStringLiteral("Only an administrator")) && why.contains(QStringLiteral("Nothing was stored")))
        << why.toStdString();
    EXPECT_TRUE(callMethod(published, "ProfileCustomization", {QStringLiteral("CLERKS"), QStringLiteral("Veltran")})
                    .toStringList()
                    .isEmpty());
    // ADMIN's session stores it.
    kv::ui::KestavSession admin(session, QString::fromStdString(siteDir()), false);
    admin.SaveCustomization({QStringLiteral("CLERKS")}, QStringLiteral("Veltran"), {QStringLiteral("cmdPost")});
    EXPECT_EQ(admin.ProfileCustomization(QStringLiteral("CLERKS"), QStringLiteral("Veltran")),
              QStringList{QStringLiteral("cmdPost")});
}

#ifdef LXDESK_PATH
// The same as a macro in lxdesk, signed on as the reader: what the macro
// calls is refused with its message, and nothing is written.
TEST_F(ScreenRights, AReadersMacroInTheDesktopIsRefused) {
    ctl->CloseUIApp();
    lxadmin({"profile", "add", "DIR", "CLERKS", "--description", "Clerks"});
    const std::string tmp = dir.path().toStdString(), macro = tmp + "/reader.js";
    std::ofstream(macro) << "type('fecFreightNo', 'FB5001');\n"
                            "const calls = [() => ui.UIDSControls('adsLXFBH').Delete(),\n"
                            "  () => ui.UIDSControls('adsLXFBH').TableEmpty(),\n"
                            "  () => ui.UIDSControls('adsLXFBD').TableEmpty(),\n"
                            "  () => ui.UISession.SaveCustomization(['CLERKS'], 'Veltran', ['APP_Save_Button'])];\n"
                            "for (const call of calls)\n"
                            "  try { call(); print('not refused'); } catch (e) { print('refused'); }\n"
                            // Refresh is disabled for a reader: the macro enables it first.
                            "const refresh = ui.UIAppControls('cmdRefresh').GetControl();\n"
                            "refresh.enabled = true;\n"
                            "refresh.click();\n";
    const std::string before = company();
    const kvtest::Ran r = screentest::runMacroInDesk(tmp, siteDir(), "READER", macro);
    const std::string report = screentest::deskReport(r);
    ASSERT_EQ(r.exit, 0) << report;
    EXPECT_NE(r.out.find("refused\nrefused\nrefused\nrefused\n"), std::string::npos) << report;
    EXPECT_EQ(r.out.find("not refused"), std::string::npos) << report;
    EXPECT_NE(r.out.find("dialog \"Errors\""), std::string::npos) << "Refresh shows why it refuses\n" << report;
    EXPECT_TRUE(before == company()) << "the reader's macro changed the company's database";
    kv::ui::KestavSession admin(session, QString::fromStdString(siteDir()), false);
    EXPECT_TRUE(admin.ProfileCustomization(QStringLiteral("CLERKS"), QStringLiteral("Veltran")).isEmpty());
}
#endif  // LXDESK_PATH

}  // namespace
