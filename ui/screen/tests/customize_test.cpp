// The freight bill screen's File > Customize and help, driven as a user
// drives them: the real control over a temporary site with profiles, its own
// session, the real data sources and views; the Customize box is answered by
// a script of the message service.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "control.h"
#include "customize_box.h"
#include "help_viewer.h"
#include "module_tables.h"
#include "site/site.h"
#include "ui_fixture.h"

using kv::lx2000::KESTAVLX2000UICtrl;
using kv::tmpl::KESTAVControl;
using kv::tmpl::KESTAVUICustomizeBox;
using kv::ui::KestavSessionMgr;
using kv::ui::MessageService;

namespace {

class CustomizeTest : public uitest::UiFixture {
protected:
    // Builds the module tables on the site's company link before each test, then empties the
    // message log and turns scripting on so dialogs are answered by the test's callbacks instead
    // of waiting for a user.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screentest::createModuleTables(site.session()->companyLink));
        messages.reset();
        messages.setScripted(true);
    }
    // Closes any help viewer and unshares every session handed out by open (other users first,
    // then the administrator's) so the next test starts with no leftover viewer, session share or
    // logged message.
    void TearDown() override {
        kv::ui::help::close();
        for (KvSession* s : shared_) KestavSessionMgr::unshareSession(s);
        KestavSessionMgr::unshareSession(site.session());
        messages.reset();
        messages.setScripted(true);
    }
    // Opens the screen as the desktop does, signed on as user.
    void open(KESTAVLX2000UICtrl& ctl, const char* user = "ADMIN") {
        // ADMIN reuses the site's own session; any other user gets a fresh sign-on, kept in
        // shared_ so TearDown can unshare it.
        KvSession* s = site.session();
        if (QLatin1String(user) != QLatin1String("ADMIN")) {
            s = site.signOn(user);
            shared_.push_back(s);
        }
        // The handle carries the site directory, the fixed "TEST" value, the user name and a
        // shared session, which is what OpenUIApp needs to sign the screen on.
        ctl.setObjectHandle(KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"),
                                                         QLatin1String(user), KestavSessionMgr::shareSession(s)));
        ctl.OpenUIApp();
        ASSERT_TRUE(ctl.UIAppIsOpen());
    }
    // Opens its own Site on the same directory, adds the CLERKS and AUDIT profiles, then assigns
    // each pair in order; a failed assignment names the user in the failure.
    void profiles(const std::vector<std::pair<const char*, const char*>>& userProfile) {
        std::unique_ptr<kv::site::Site> s;
        ASSERT_TRUE(kv::site::Site::open(site.dir(), s).ok());
        ASSERT_TRUE(s->addProfile("CLERKS", "Data entry clerks").ok());
        ASSERT_TRUE(s->addProfile("AUDIT", "Auditors").ok());
        for (const auto& [user, profile] : userProfile) ASSERT_TRUE(s->assignProfile(user, profile).ok()) << user;
    }
    // A name with no wrapper counts as not visible, so a missing control reads the same as a
    // hidden one.
    static bool visible(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Visible();
    }
    // As with visible, a missing wrapper reads as disabled.
    static bool enabled(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Enabled();
    }
    // Sessions signed on for non-ADMIN users, unshared in TearDown.
    std::vector<KvSession*> shared_;
};

}  // namespace

TEST_F(CustomizeTest, AControlHiddenInTheBoxStaysHiddenForTheProfileAtTheNextOpening) {
    site.addUser("CLERK", {"LXFBC     "});
    // The administrator sits in AUDIT and the clerk in CLERKS, so hiding a control for CLERKS must
    // not affect the administrator.
    profiles({{"ADMIN", "AUDIT"}, {"CLERK", "CLERKS"}});
    KESTAVLX2000UICtrl admin;
    open(admin);
    ASSERT_TRUE(admin.customizeAllowed());
    ASSERT_TRUE(admin.action(QStringLiteral("mnuFile_Customize"))->isEnabled());
    ASSERT_TRUE(visible(admin, "cmdRefresh"));

    // The administrator hides Refresh for the clerks' profile and presses OK.
    bool ran = false;
    // The callback answers every dialog; anything other than the Customize box is rejected, and
    // ran proves the box itself came up.
    messages.answerDialog([&](QDialog* d) {
        auto* box = qobject_cast<KESTAVUICustomizeBox*>(d);
        if (!box) return int(QDialog::Rejected);
        ran = true;
        // OK stays disabled until a working profile is chosen.
        EXPECT_FALSE(box->cmdOK()->isEnabled()) << "no working profile yet";
        const int at = box->cboWorkingProfile()->findText(QStringLiteral("CLERKS"));
        EXPECT_GE(at, 0);
        box->cboWorkingProfile()->setCurrentIndex(at);
        // Qt's setCurrentIndex does not emit activated, so the signal is raised by hand as a
        // user's pick would raise it.
        emit box->cboWorkingProfile()->activated(at);
        QTreeWidgetItem* refresh = nullptr;
        // Items are matched on their UserRole data, which holds the control's name, not on their
        // visible text.
        for (int i = 0; i < box->tvwShow()->topLevelItemCount(); ++i)
            if (box->tvwShow()->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String("cmdRefresh"))
                refresh = box->tvwShow()->topLevelItem(i);
        EXPECT_NE(refresh, nullptr) << "the screen's buttons are customizable";
        if (!refresh) return int(QDialog::Rejected);
        refresh->setCheckState(0, Qt::Unchecked);
        // The change is previewed live on the administrator's open screen before OK.
        EXPECT_FALSE(visible(admin, "cmdRefresh")) << "unchecking hides at once";
        screenshot(box, QStringLiteral("customize_box_lx2000"));
        box->cmdOK()->click();
        return int(QDialog::Accepted);
    });
    admin.action(QStringLiteral("mnuFile_Customize"))->trigger();
    // Lets pending events run before checking that the box was shown.
    QApplication::processEvents();
    ASSERT_TRUE(ran) << "File > Customize opens the box";
    EXPECT_EQ(admin.workingProfileId(), QStringLiteral("CLERKS")) << "kept while the screen stays open";
    // The administrator's own profile hides nothing: the stored customization is applied again.
    EXPECT_TRUE(visible(admin, "cmdRefresh"));
    admin.CloseUIApp();
    EXPECT_TRUE(admin.workingProfileId().isEmpty()) << "cleared on closing";

    // The clerk's next opening hides Refresh and nothing else of the kind.
    KESTAVLX2000UICtrl clerk;
    open(clerk, "CLERK");
    EXPECT_FALSE(visible(clerk, "cmdRefresh"));
    EXPECT_FALSE(enabled(clerk, "cmdRefresh"));
    EXPECT_TRUE(visible(clerk, "cmdPrint"));
    // The clerk also lacks the Customize entry, so only Refresh is checked as hidden by the stored
    // customization.
    EXPECT_FALSE(clerk.action(QStringLiteral("mnuFile_Customize"))->isVisible());
    clerk.CloseUIApp();
    // Opening again as the administrator (another profile) shows it.
    open(admin);
    EXPECT_TRUE(visible(admin, "cmdRefresh"));
    admin.CloseUIApp();
    // Any logged message other than the Customize box fails, printing its text.
    for (const MessageService::Shown& m : messages.takeLog())
        EXPECT_EQ(m.kind, QStringLiteral("kv::tmpl::KESTAVUICustomizeBox")) << m.text.toStdString();
}

TEST_F(CustomizeTest, AUserWithoutTheAdministratorRightCannotCustomize) {
    site.addUser("CLERK", {"LXFBC     ", "LXIMPORT  ", "LXEXPORT  "});
    KESTAVLX2000UICtrl ctl;
    open(ctl, "CLERK");
    // Having the maintain right does not by itself allow customizing.
    EXPECT_TRUE(ctl.maintainRight());
    EXPECT_FALSE(ctl.customizeAllowed());
    // Both the Customize entries and their separators, in the File menu and the pop-up, are hidden
    // and disabled.
    for (const char* name : {"mnuFile_Customize", "mnuFile_s2", "popmnuFile_Customize", "popmnuFile_s2"}) {
        EXPECT_FALSE(ctl.action(QLatin1String(name))->isVisible()) << name;
        EXPECT_FALSE(ctl.action(QLatin1String(name))->isEnabled()) << name;
    }
    // Export stays enabled, showing only the customize entries were switched off.
    EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Export"))->isEnabled());
    // Reached anyway (a macro, a stale shortcut): no box opens.
    ctl.menuCustomize();
    QApplication::processEvents();
    EXPECT_TRUE(messages.takeLog().isEmpty());
    ctl.CloseUIApp();
}

TEST_F(CustomizeTest, HelpOpensThePlatformViewerAtTheContextAsked) {
    KESTAVLX2000UICtrl ctl;
    // The control is sized and shown so it can take focus and receive the F1 key press.
    ctl.resize(900, 700);
    ctl.show();
    open(ctl);
    // Each case pairs a label, the user action to perform and the help context the viewer must end
    // up at.
    struct Case {
        const char* what;
        std::function<void()> run;
        int context;
    } cases[] = {
        {"Help > Using Help", [&] { ctl.action(QStringLiteral("mnuHelp_UsingHelp"))->trigger(); }, 327680},
        {"pop-up Help > Contents", [&] { ctl.action(QStringLiteral("popmnuHelp_Contents"))->trigger(); }, 0},
        {"F1 on the Close button",
         [&] {
             // The window must be active for the synthetic F1 to reach the focused Close button.
             ctl.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&ctl));
             ctl.APP_Close_Button->setFocus();
             QTest::keyClick(ctl.APP_Close_Button, Qt::Key_F1);
         },
         140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing first keeps a viewer left by the previous case from satisfying this one.
        kv::ui::help::close();
        c.run();
        QApplication::processEvents();
        ASSERT_NE(kv::ui::help::viewer(), nullptr);
        EXPECT_EQ(kv::ui::help::viewer()->helpContext(), c.context);
        // Every route opens the control's own help file.
        EXPECT_EQ(kv::ui::help::viewer()->helpFile(), ctl.helpFile());
    }
    screenshot(kv::ui::help::viewer(), QStringLiteral("help_viewer_lx2000"));
    EXPECT_TRUE(messages.takeLog().isEmpty());
    kv::ui::help::close();
    ctl.CloseUIApp();
    // Without a help file (closed): the menus do nothing, F1 opens nothing.
    ctl.helpUsingHelp();
    EXPECT_EQ(kv::ui::help::viewer(), nullptr);
}
