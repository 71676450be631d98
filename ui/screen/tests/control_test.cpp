// The freight bill screen's control opened and closed over a temporary site
// with an activated company, through its own session, the real data sources
// and views; every message box is answered by the message service's script
// and read back from its log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "control.h"
#include "control_props.h"
#include "help_viewer.h"
#include "kestav_field_edit.h"
#include "kestav_view.h"
#include "kestav_view_list.h"
#include "module_tables.h"
#include "ui_fixture.h"

using kv::lx2000::KESTAVLX2000UICtrl;
using kv::tmpl::KESTAVControl;
using kv::ui::KestavSessionMgr;
using kv::ui::MessageService;

namespace {

// The control with one callout made to fail, for the failures the real
// components of a test site cannot produce (the company link always opens;
// the bill view grants read to everybody).
class FailingCtrl : public KESTAVLX2000UICtrl {
public:
    // Each value breaks exactly one callout of the real control; the overrides below pass every
    // other case through to the base class unchanged.
    enum Fault { LinkFails, AccessDenied, AccessCheckFails };
    explicit FailingCtrl(Fault f) : fault_(f) {}

protected:
    // With LinkFails the throw comes before the base opens any link, so the opening must roll back
    // with nothing to release; the test table expects message 1036 for it.
    void initDBLinks() override {
        if (fault_ == LinkFails) throw kv::ui::UiError(-2147467259, QStringLiteral("KestavSession"), QStringLiteral("The company database cannot be reached."));
        KESTAVLX2000UICtrl::initDBLinks();
    }
    // Throwing and returning false are two separate outcomes: the test expects 1035 for a check
    // that fails and 1033 for a plain denial.
    bool checkAccessRights() override {
        if (fault_ == AccessCheckFails) throw kv::ui::UiError(5, QStringLiteral("KestavDBLink"), QStringLiteral("The security check failed."));
        if (fault_ == AccessDenied) return false;
        return KESTAVLX2000UICtrl::checkAccessRights();
    }

private:
    Fault fault_;
};

// SetUp runs after the base fixture is built and before any control opens, so every test starts
// with the other modules' tables in the site's company.
class ControlTest : public uitest::UiFixture {
protected:
    // The other modules' tables the screen's views open.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(screentest::createModuleTables(site.session()->companyLink)); }
    // The object handle the desktop hands over for a signed-on session.
    QString handle(KvSession* s, const char* user) {
        // The session is registered with the session manager before it is encoded into the handle,
        // which is how the control finds it again from the handle alone; clerk sessions are
        // unregistered in the destructor.
        return KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"),
                                            QLatin1String(user), KestavSessionMgr::shareSession(s));
    }
    // Without a session this opens the site's own ADMIN session. The opening reports failures as
    // message boxes, so callers check UIAppIsOpen and shown() afterwards instead of catching
    // anything.
    void open(KESTAVLX2000UICtrl& ctl, KvSession* s = nullptr, const char* user = "ADMIN") {
        ctl.setObjectHandle(handle(s ? s : site.session(), user));
        ctl.OpenUIApp();
    }
    // Texts of the message boxes shown since the last call.
    QStringList shown() {
        // takeLog empties the log, so each call returns only the boxes shown since the previous
        // call; title and text are joined by " | ", the form the expected strings use, e.g. "Error
        // | " followed by the header and the message text.
        QStringList out;
        for (const MessageService::Shown& m : messages.takeLog()) out << m.title + QStringLiteral(" | ") + m.text;
        return out;
    }
    // No wrapper under the name reads as false, so a name the control does not know counts as
    // hidden rather than failing.
    static bool visible(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Visible();
    }
    // Same as visible(): a name without a wrapper counts as disabled.
    static bool enabled(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Enabled();
    }
    // Undoes the registration done in clerk() for each clerk session.
    ~ControlTest() override {
        for (KvSession* s : shared_) KestavSessionMgr::unshareSession(s);
    }
    // Adds the user with its resource names (the tests pass them padded to ten characters, e.g.
    // "LXIMPORT  "), signs it on and keeps the session for the destructor.
    KvSession* clerk(const char* user, const std::vector<std::string>& resources) {
        site.addUser(user, resources);
        KvSession* s = site.signOn(user);
        shared_.push_back(s);
        return s;
    }
    std::vector<KvSession*> shared_;
    // The ADMIN user's session, for the per-user store.
    kv::ui::KestavSession& uiSession(vtest::TempSite& s) {
        // Built on first use and reused afterwards, whatever site is passed later.
        if (!admin_) admin_ = std::make_unique<kv::ui::KestavSession>(s.session(), QString::fromStdString(s.dir()), false);
        return *admin_;
    }
    std::unique_ptr<kv::ui::KestavSession> admin_;
};

}  // namespace

TEST_F(ControlTest, OpensWithItsStartStateAndClosesTwiceReleasingEverything) {
    // Two fresh controls, each opened and closed twice: the same object after a close and a new
    // object must both start from the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KESTAVLX2000UICtrl ctl;
        QSignalSpy opened(&ctl, &KESTAVLX2000UICtrl::OnUIAppOpened);
        QSignalSpy closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
        // Before any opening the control refuses to be closed.
        EXPECT_FALSE(ctl.QueryCloseUIApp()) << "no application event raised yet";
        for (int again = 0; again < 2; ++again) {
            open(ctl);
            ASSERT_TRUE(ctl.UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
            // Each opening raises OnUIAppOpened once, so the count is the number of openings so
            // far.
            EXPECT_EQ(opened.count(), again + 1);
            EXPECT_EQ(ctl.CompanyID(), QStringLiteral("TEST"));
            EXPECT_EQ(ctl.UIName(), QStringLiteral("Freight Bill Entry"));
            // One company link and the four data sources checked on the next line.
            EXPECT_EQ(ctl.UIDBLinks()->property("Count").toInt(), 1);
            EXPECT_EQ(ctl.UIDSControls()->property("Count").toInt(), 4);
            for (auto* ds : {ctl.adsLXOPT, ctl.adsLXFBC, ctl.adsLXFBH, ctl.adsLXFBD}) EXPECT_TRUE(ds->active());
            // The views of the other modules, looked up by their view IDs.
            for (const char* id : {"PO0620", "AP0020", "IC0115", "LX0200", "LX0303", "LX0302"})
                EXPECT_NE(ctl.view(QLatin1String(id)), nullptr) << id;
            // The start state: an empty bill of the session's date, nothing to save yet.
            EXPECT_EQ(ctl.adsLXFBC->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate(), QDate(2026, 12, 13));
            // A new bill has nothing to save, delete or post yet.
            EXPECT_FALSE(enabled(ctl, "APP_Save_Button"));
            EXPECT_FALSE(enabled(ctl, "APP_Delete_Button"));
            EXPECT_FALSE(enabled(ctl, "cmdPost"));
            EXPECT_TRUE(visible(ctl, "cmdRefresh"));
            EXPECT_FALSE(visible(ctl, "fecInsuranceRate"));
            // The Save button reads &Add while the bill is new.
            EXPECT_EQ(ctl.APP_Save_Button->text(), QStringLiteral("&Add"));
            // The total is shown with three decimals.
            EXPECT_EQ(ctl.lblTotalAmount->text(), QStringLiteral("0.000"));
            EXPECT_EQ(ctl.fecFreightNo->caption(), QStringLiteral("Freight Bill No."));
            EXPECT_EQ(ctl.SSTab1->tabText(0), QStringLiteral("Purchase Orders"));
            EXPECT_EQ(ctl.avlPODetail->model()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Quantity"));
            // The purchase order finder offers only orders matching this filter.
            EXPECT_EQ(ctl.fecPoNumber->finderFilter(),
                      QStringLiteral("(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")"));
            // ADMIN may customize, import and export.
            EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Customize"))->isVisible());
            EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Export"))->isVisible());
            // The closed frame is hidden only while the screen is open.
            EXPECT_FALSE(ctl.closedFrame()->isVisibleTo(&ctl));
            // With no changes pending the open screen agrees to close.
            EXPECT_TRUE(ctl.QueryCloseUIApp());

            ctl.CloseUIApp();
            EXPECT_FALSE(ctl.UIAppIsOpen());
            EXPECT_EQ(closed.count(), again + 1);
            // Closing releases the company, the session, the link, the data sources and the views
            // checked below.
            EXPECT_TRUE(ctl.CompanyID().isEmpty());
            EXPECT_EQ(ctl.UISessionObject(), nullptr);
            EXPECT_EQ(ctl.UIDBLinks()->property("Count").toInt(), 0);
            for (auto* ds : {ctl.adsLXOPT, ctl.adsLXFBC, ctl.adsLXFBH, ctl.adsLXFBD}) EXPECT_FALSE(ds->active());
            for (const char* id : {"PO0620", "AP0020", "LX0200", "LX0302"}) EXPECT_EQ(ctl.view(QLatin1String(id)), nullptr) << id;
            // After each close the closed frame comes back with its text.
            EXPECT_TRUE(ctl.closedFrame()->isVisibleTo(&ctl));
            EXPECT_TRUE(ctl.closedText().startsWith(QStringLiteral("This screen is closed.")));
        }
        // A whole round, two openings and closings, shows no message box.
        EXPECT_TRUE(shown().isEmpty());
    }
}

TEST_F(ControlTest, ShowsTheOptionsDefaultsAndOnlyTheVolumeOrTheWeight) {
    // The options view is opened directly, without the screen, to store the defaults the screen
    // reads on opening.
    vtest::View opt(site.session(), "LX0150");
    ASSERT_TRUE(opt.ok());
    // The options record exists from the module's activation.
    ASSERT_EQ(0, opt.op(KV_OP_INIT));
    ASSERT_EQ(0, opt.put("OPTKEY", "LXOPT", false));
    ASSERT_EQ(0, opt.op(KV_OP_READ));
    // Fields 5 to 11: the default vendors; 12 the distribution basis (1: by weight).
    const char* fields[] = {"FRGHTVEND", "DUTYVEND", "INSURVEND", "EXCISEVEND", "WARFVEND", "DELIVEND", "MISCVEND"};
    const char* vendors[] = {"FRT100", "CUS200", "INS300", "EXC400", "PRT500", "DLV600", "MSC700"};
    // Each field is asserted separately so a refused value names its field.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(0, opt.put(fields[i], vendors[i], false)) << fields[i];
    ASSERT_EQ(0, opt.put("DISTTYPE", "1", false));
    // The status is kept so a failed update can print the session's messages with it.
    const int16_t stored = opt.op(KV_OP_UPDATE);
    ASSERT_EQ(0, stored) << testing::PrintToString(vtest::TempSite::takeMessages(site.session()));

    // Opened only after the options record is stored, so it reads the new defaults.
    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    const std::pair<kv::ui::KestavFieldEditControl*, const char*> expected[] = {
        {ctl.fecFreightVendor, "FRT100"}, {ctl.fecDutyVendor, "CUS200"}, {ctl.fecInsurVendor, "INS300"},
        {ctl.fecExciseVendor, "EXC400"},  {ctl.fecWarfVendor, "PRT500"}, {ctl.fecDeliVendor, "DLV600"},
        {ctl.fecMiscVendor, "MSC700"}};
    // Each vendor field shows its default, compared trimmed; the stream names the field that
    // differs.
    for (const auto& [f, v] : expected) EXPECT_EQ(f->text().trimmed(), QLatin1String(v)) << f->objectName().toStdString();
    // The options' distribution basis is copied into the bill header.
    EXPECT_EQ(ctl.adsLXFBC->fields()->Item(QStringLiteral("DISTTYPE"))->value().toInt(), 1);
    // By weight: the weight fields are shown and the volume fields hidden.
    EXPECT_TRUE(visible(ctl, "fecTotweight"));
    EXPECT_FALSE(visible(ctl, "fecTotVolume"));
    EXPECT_TRUE(visible(ctl, "fecPoWeight"));
    EXPECT_FALSE(visible(ctl, "fecPoVolume"));
    // The grid follows the same basis: column 12 hidden, column 14 shown.
    EXPECT_FALSE(ctl.avlPODetail->IsColumnShown(12));
    EXPECT_TRUE(ctl.avlPODetail->IsColumnShown(14));
    ctl.CloseUIApp();
}

// The screen as a clerk sees it with a bill loaded (test-artifacts/screen.png,
// the picture in docs/screenshots).
TEST_F(ControlTest, ScreenshotWithABillLoaded) {
    // The bill tables are written directly, before any control opens.
    activateBills();
    bills->Init();
    const std::pair<const char*, const char*> header[] = {
        {"FREIGHTNO", "FB-000123"}, {"DESC", "Ocean freight, Rotterdam"}, {"FREIGHTAMT", "1000"},
        {"WARFAMT", "30"},          {"DELIVAMT", "15"},                   {"TOTVOL", "12.5"}};
    // Init clears the record; the fields are set and Insert stores the header.
    for (const auto& [field, value] : header) bills->fields()->Item(QLatin1String(field))->setValue(QLatin1String(value));
    bills->Insert();
    orders->Init();
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO1001"));
    orders->fields()->Item(QStringLiteral("POVENDNAME"))->setValue(QStringLiteral("Nordic Housewares AB"));
    const char* items[] = {"ESP100", "GRN200", "MUG300"};
    // Three lines numbered 1 to 3 with quantities 4, 8 and 12 (4 times the line number), inserted
    // before the order that holds them.
    for (int i = 0; i < 3; ++i) {
        lines->Init();
        lines->fields()->Item(QStringLiteral("LINENO"))->setValue(i + 1);
        lines->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QLatin1String(items[i]));
        lines->fields()->Item(QStringLiteral("QTY"))->setValue(QString::number(4 * (i + 1)));
        lines->Insert();
    }
    orders->Insert();

    KESTAVLX2000UICtrl ctl;
    // Shown before opening so the screenshots draw the real layout.
    ctl.show();
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    // The bill is loaded by its key, then the order source is moved to its first order and the
    // grid reread to show that order's lines.
    ctl.adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB-000123"));
    ASSERT_TRUE(ctl.adsLXFBC->Read());
    ctl.adsLXFBH->GoTop();
    ctl.avlPODetail->ReRead();
    // Lets the pending paints run before the text is read and the picture taken.
    QApplication::processEvents();
    EXPECT_EQ(ctl.fecFreightDesc->text().trimmed(), QStringLiteral("Ocean freight, Rotterdam"));
    // One grid row for each of the three lines inserted above.
    EXPECT_EQ(ctl.avlPODetail->rowCount(), 3);
    screenshot(&ctl, QStringLiteral("screen"));
    // The second tab page, then the screen after closing.
    ctl.SSTab1->setCurrentIndex(1);
    screenshot(&ctl, QStringLiteral("screen-summary"));
    ctl.CloseUIApp();
    screenshot(&ctl, QStringLiteral("screen-closed"));
}

// Each way the opening rolls back: the message shown, OnUIAppClosed without
// OnUIAppOpened, and nothing left open.
TEST_F(ControlTest, EveryFailedOpeningRollsBackWithItsMessage) {
    // What every rolled-back opening leaves: no OnUIAppOpened, exactly one OnUIAppClosed, nothing
    // active or open, customizing not allowed, and exactly one message box with the given text.
    auto check = [this](KESTAVLX2000UICtrl& ctl, QSignalSpy& opened, QSignalSpy& closed, const QString& message) {
        EXPECT_FALSE(ctl.UIAppIsOpen());
        EXPECT_EQ(opened.count(), 0);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_TRUE(ctl.CompanyID().isEmpty());
        EXPECT_EQ(ctl.UISessionObject(), nullptr);
        EXPECT_EQ(ctl.UIDBLinks()->property("Count").toInt(), 0);
        for (auto* ds : {ctl.adsLXOPT, ctl.adsLXFBC, ctl.adsLXFBH, ctl.adsLXFBD}) EXPECT_FALSE(ds->active());
        EXPECT_EQ(ctl.view(QStringLiteral("PO0620")), nullptr);
        EXPECT_TRUE(ctl.closedFrame()->isVisibleTo(&ctl));
        EXPECT_FALSE(ctl.customizeAllowed());
        const QStringList boxes = shown();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes[0], message);
    };
    // The screen's name in brackets and two CR LF pairs come before each error text.
    const QString header = QStringLiteral("[Freight Bill Entry]\r\n\r\n");
    {
        SCOPED_TRACE("no session");
        KESTAVLX2000UICtrl ctl;
        QSignalSpy opened(&ctl, &KESTAVLX2000UICtrl::OnUIAppOpened), closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
        // An empty handle names no session; this message is titled with the screen's name, not
        // "Error".
        ctl.setObjectHandle(QString());
        ctl.OpenUIApp();
        check(ctl, opened, closed,
              QStringLiteral("Freight Bill Entry | No session could be opened for this screen. Sign on from the desktop and open the screen again."));
        // The failed opening leaves the control usable: the same object opens with a proper
        // handle.
        open(ctl);
        EXPECT_TRUE(ctl.UIAppIsOpen());
    }
    // Each fault with the number of the message the opening must show for it.
    const struct {
        const char* name;
        FailingCtrl::Fault fault;
        int text;
    } faults[] = {{"no links", FailingCtrl::LinkFails, 1036},
                  {"access denied", FailingCtrl::AccessDenied, 1033},
                  {"access check error", FailingCtrl::AccessCheckFails, 1035}};
    // The expected texts by message number; 1034 is the one the data source case below expects.
    const QMap<int, QString> texts = {
        {1036, QStringLiteral("The screen could not open the company database. Check that the company database exists and can be reached, then open the screen again.")},
        {1033, QStringLiteral("You are not allowed to use this screen in this company. Ask your system administrator to give you the rights for it.")},
        {1035, QStringLiteral("The screen could not check your access rights. Read the errors shown before this message, correct their cause and open the screen again.")},
        {1034, QStringLiteral("The screen could not open its data. Check that the module is activated for this company and that the company database can be reached, then open the screen again.")}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        FailingCtrl ctl(f.fault);
        QSignalSpy opened(&ctl, &KESTAVLX2000UICtrl::OnUIAppOpened), closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
        open(ctl);
        // These failures are all titled "Error" and carry the header.
        check(ctl, opened, closed, QStringLiteral("Error | ") + header + texts[f.text]);
    }
    {
        // A data source that cannot be activated: the bill view's ID names no view.
        SCOPED_TRACE("data sources failing");
        KESTAVLX2000UICtrl ctl;
        QSignalSpy opened(&ctl, &KESTAVLX2000UICtrl::OnUIAppOpened), closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
        // A data source whose view ID names no view cannot be activated; setting it back to LX0301
        // lets the same control open.
        ctl.adsLXFBH->setViewId(QStringLiteral("LX0399"));
        open(ctl);
        check(ctl, opened, closed, QStringLiteral("Error | ") + header + texts[1034]);
        ctl.adsLXFBH->setViewId(QStringLiteral("LX0301"));
        open(ctl);
        EXPECT_TRUE(ctl.UIAppIsOpen());
        ctl.CloseUIApp();
    }
}

// Without the other modules' tables the screen's views cannot open: the real
// views refuse, and the opening rolls back with the data message.
TEST(ControlWithoutModules, OpeningRollsBackWhenTheOtherModulesAreMissing) {
    // No fixture here: a bare site without the other modules' tables, so the views cannot open.
    vtest::TempSite site;
    MessageService& messages = MessageService::instance();
    // The message service is reset and scripted by hand, as the fixture is not there to do it.
    messages.reset();
    messages.setScripted(true);
    {
        KESTAVLX2000UICtrl ctl;
        ctl.setObjectHandle(KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"),
                                                         QStringLiteral("ADMIN"),
                                                         KestavSessionMgr::shareSession(site.session())));
        ctl.OpenUIApp();
        EXPECT_FALSE(ctl.UIAppIsOpen());
        EXPECT_FALSE(ctl.adsLXOPT->active());
        QList<MessageService::Shown> log = messages.takeLog();
        // The views' own messages come first, in the session's error display.
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(QStringLiteral("kv::ui::ErrorDisplayDialog"), log[0].kind);
        // The error display entry is dropped so the next checks read the screen's message.
        log.removeFirst();
        EXPECT_TRUE(log[0].text.endsWith(QStringLiteral("then open the screen again."))) << log[0].text.toStdString();
        EXPECT_TRUE(log[0].text.contains(QStringLiteral("could not open its data")));
    }
    // Undoes the session registration and clears the service for the tests that follow.
    KestavSessionMgr::unshareSession(site.session());
    messages.reset();
}

TEST_F(ControlTest, AClerkWithoutTheMaintainRightGetsViewMode) {
    // Read only (every user reads bills): no maintain right.
    KvSession* reader = clerk("READER", {"LXIMPORT  ", "LXEXPORT  "});
    KESTAVLX2000UICtrl ctl;
    open(ctl, reader, "READER");
    ASSERT_TRUE(ctl.UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(ctl.maintainRight());
    EXPECT_FALSE(ctl.editMode());
    // These buttons are hidden in view mode, not merely disabled.
    for (const char* name : {"APP_Save_Button", "APP_Delete_Button", "cmdPost", "cmdRefresh"})
        EXPECT_FALSE(visible(ctl, name)) << name;
    EXPECT_TRUE(visible(ctl, "cmdPrint"));
    // Bill fields become read-only and the vendor fields disabled.
    EXPECT_TRUE(ctl.fecFreightAmt->readOnly());
    EXPECT_FALSE(enabled(ctl, "fecFreightVendor"));
    // Import and export need the maintain right as well; their separator goes with them.
    for (const char* name : {"mnuFile_Import", "mnuFile_Export", "mnuFile_s3", "popmnuFile_Import", "popmnuFile_Export", "popmnuFile_s3"})
        EXPECT_FALSE(ctl.action(QLatin1String(name))->isVisible()) << name;
    // Customizing stays hidden for this user.
    EXPECT_FALSE(ctl.action(QStringLiteral("mnuFile_Customize"))->isVisible());
    ctl.CloseUIApp();
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ControlTest, AClerkWhoMayImportButNotExportSeesOnlyImport) {
    // With LXFBC the clerk may maintain; LXIMPORT alone gives the import entry.
    KvSession* s = clerk("CLERK", {"LXFBC     ", "LXIMPORT  "});
    KESTAVLX2000UICtrl ctl;
    open(ctl, s, "CLERK");
    ASSERT_TRUE(ctl.UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ctl.maintainRight());
    EXPECT_TRUE(visible(ctl, "cmdRefresh"));
    EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Import"))->isVisible());
    EXPECT_FALSE(ctl.action(QStringLiteral("mnuFile_Export"))->isVisible());
    // The separator stays while at least one of its entries is shown.
    EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_s3"))->isVisible());
    // The pop-up menu is not shown until ShowMenus or a right click asks for it.
    EXPECT_FALSE(ctl.popupMenu()->isVisible());
    ctl.CloseUIApp();
}

TEST_F(ControlTest, ABeforeCtlClickHandlerCancelsTheExport) {
    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    QStringList clicks;
    // Setting the status to 1 cancels the click before it runs.
    QObject::connect(&ctl, &KESTAVLX2000UICtrl::BeforeCtlClick, [&](const QString& form, const QString& name, int* status) {
        clicks << QStringLiteral("before ") + form + name;
        if (name == QLatin1String("mnuFile_Export")) *status = 1;
    });
    QObject::connect(&ctl, &KESTAVLX2000UICtrl::AfterCtlClick,
                     [&](const QString& form, const QString& name) { clicks << QStringLiteral("after ") + form + name; });
    ctl.action(QStringLiteral("mnuFile_Export"))->trigger();
    QApplication::processEvents();
    // A cancelled click raises no AfterCtlClick and opens nothing.
    EXPECT_EQ(clicks, QStringList{QStringLiteral("before mnuFile_Export")});
    EXPECT_TRUE(messages.takeLog().isEmpty()) << "the export window must not open";
    // Not cancelled: the import/export window opens (unanswered here), then AfterCtlClick.
    clicks.clear();
    // The pop-up entry is reported under its File menu twin's name, and a click that is not
    // cancelled gets both events.
    ctl.action(QStringLiteral("popmnuFile_Import"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("before mnuFile_Import"), QStringLiteral("after mnuFile_Import")}));
    const QList<MessageService::Shown> log = messages.takeLog();
    ASSERT_EQ(log.size(), 1);
    // The import/export window appears in the log as a box the script did not answer.
    EXPECT_TRUE(log[0].unanswered);
    ctl.CloseUIApp();
}

TEST_F(ControlTest, QueryCloseUIAppAnswersFalseWhileBusy) {
    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    // A wait cursor means the screen is busy, and a busy screen refuses to close.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_FALSE(ctl.QueryCloseUIApp());
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(ctl.QueryCloseUIApp());
    // The Close button asks first, then closes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The Close button asks QueryCloseUIApp first, so while busy the screen stays open; once the
    // cursor is restored the same click closes it.
    ctl.APP_Close_Button->click();
    EXPECT_TRUE(ctl.UIAppIsOpen());
    QApplication::restoreOverrideCursor();
    ctl.APP_Close_Button->click();
    EXPECT_FALSE(ctl.UIAppIsOpen());
}

TEST_F(ControlTest, ASessionLanguageWithoutLibrariesFallsBackToEnglish) {
    // Four bytes: the three letters and the terminating zero.
    std::memcpy(site.session()->language, "FRA", 4);
    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    // No libraries for that language exist, so the resources, captions and help file are the
    // English ones.
    EXPECT_EQ(ctl.resources().code(), QStringLiteral("ENG"));
    EXPECT_EQ(ctl.UIName(), QStringLiteral("Freight Bill Entry"));
    EXPECT_EQ(ctl.fecFreightAmt->caption(), QStringLiteral("Freight Amount"));
    EXPECT_TRUE(ctl.helpFile().endsWith(QStringLiteral("LX55AENG"))) << ctl.helpFile().toStdString();
    ctl.CloseUIApp();
    // The session's language is set back after the close.
    std::memcpy(site.session()->language, "ENG", 4);
}

TEST_F(ControlTest, AMissingLibraryClosesTheScreenWithItsName) {
    // The libraries of the build, without the module's.
    QTemporaryDir dir;
    const QString bin = kv::tmpl::controlDirectory();
    // Only these two libraries are copied, not LX55AENGClient.rcc, so the module's own library is
    // missing.
    for (const char* lib : {"KestavLX2000ENG.rcc", "KESTAVTmplResENG.rcc"})
        ASSERT_TRUE(QFile::copy(QDir(bin).filePath(QLatin1String(lib)), dir.filePath(QLatin1String(lib)))) << lib;
    KESTAVLX2000UICtrl ctl;
    QSignalSpy closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
    // Set before opening, so the opening looks for its libraries only in the temporary directory.
    ctl.setResourceDirectory(dir.path());
    open(ctl);
    EXPECT_FALSE(ctl.UIAppIsOpen());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(ctl.UISessionObject(), nullptr);
    // One box with the missing library's name, and the closed text tells how to reopen.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Error | [Veltran]\r\n\r\nLocalized resources aren't available.\r\n"
                                                  "Localized resource DLL missing: LX55AENGClient.rcc")});
    EXPECT_TRUE(ctl.closedFrame()->isVisibleTo(&ctl));
    EXPECT_EQ(ctl.closedText(),
              QStringLiteral("Before reopening the UI, you need to close its host window (or remove the UI from its host "
                             "window).\r\n\r\nLocalized resource DLL missing: LX55AENGClient.rcc"));
    // The bill fields are hidden along with the rest of the form.
    EXPECT_FALSE(ctl.fecFreightNo->isVisibleTo(&ctl));
}

TEST_F(ControlTest, HelpHasAPageForEveryContextTheScreenUses) {
    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    ASSERT_FALSE(ctl.helpFile().isEmpty());
    // Each context maps to "<number>.html" in the help directory and context 0 to index.html; the
    // stream names a context without its page.
    for (int context : {0, 110, 111, 120, 140, 150, 601, 613, 621, 10000, 10010, 10020, 10030, 10040, 10050, 10070,
                        10080, 327680})
        EXPECT_TRUE(QFileInfo(QDir(ctl.helpFile()).filePath(context == 0 ? QStringLiteral("index.html")
                                                                         : QString::number(context) + QStringLiteral(".html")))
                        .isFile())
            << context;
    // Help Contents opens the help viewer on context 0 instead of the no-help message.
    ctl.action(QStringLiteral("mnuHelp_Contents"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(messages.takeLog().isEmpty()) << "the help window, not the no-help message";
    ASSERT_NE(kv::ui::help::viewer(), nullptr);
    EXPECT_EQ(kv::ui::help::viewer()->helpFile(), ctl.helpFile());
    EXPECT_EQ(kv::ui::help::viewer()->helpContext(), 0);
    // The viewer is closed before the screen; closing the screen clears its help file.
    kv::ui::help::close();
    ctl.CloseUIApp();
    EXPECT_TRUE(ctl.helpFile().isEmpty());
}

TEST_F(ControlTest, KeepsItsMinimumSizeAndRemembersTheUsersSize) {
    KESTAVLX2000UICtrl ctl;
    EXPECT_TRUE(ctl.Resizable());
    // 1000 x 660 pixels: it fits a window of 1024 x 700 with its frame.
    EXPECT_EQ(ctl.MinimumWidth(), 15000);
    // At 15 twips per pixel (TwipsPerPixelX below) 15000 and 9900 twips are the 1000 and 660
    // pixels.
    EXPECT_EQ(ctl.MinimumHeight(), 9900);
    QSignalSpy forced(&ctl, &KESTAVLX2000UICtrl::OnUIForceSize);
    ctl.show();  // a hidden widget gets its resize events only when shown
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    // Geometries at the first size, to compare after growing by 40 by 20 pixels.
    const QRect close = ctl.APP_Close_Button->geometry();
    const QRect grid = ctl.avlPODetail->geometry();
    const QRect save = ctl.APP_Save_Button->geometry();
    // Growing moves Close to the corner, stretches the grid, keeps Save at the left.
    ctl.resize(1000 + 40, 660 + 20);
    EXPECT_EQ(ctl.APP_Close_Button->geometry(), close.translated(40, 20));
    EXPECT_EQ(ctl.avlPODetail->geometry().size(), grid.size() + QSize(40, 20));
    EXPECT_EQ(ctl.APP_Save_Button->geometry(), save.translated(0, 20));
    // Resizing by the user raises no OnUIForceSize.
    EXPECT_EQ(forced.count(), 0);
    // Closing saves the size for the user; the next opening takes it.
    ctl.CloseUIApp();
    // The saved width is in twips: 1040 pixels times 15 is 15600.
    EXPECT_EQ(uiSession(site).GetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_WIDTH")), QStringLiteral("15600"));
    KESTAVLX2000UICtrl again;
    QSignalSpy forcedAgain(&again, &KESTAVLX2000UICtrl::OnUIForceSize);
    open(again);
    // The next opening asks its host once for the saved size, 15600 by 10200 twips (680 pixels
    // times 15), and takes 1040 by 680 pixels itself.
    ASSERT_EQ(forcedAgain.count(), 1);
    EXPECT_EQ(forcedAgain[0][0].toFloat(), 15600.f);
    EXPECT_EQ(forcedAgain[0][1].toFloat(), 10200.f);
    EXPECT_EQ(again.size(), QSize(1040, 680));
    again.CloseUIApp();
}

TEST_F(ControlTest, PublishesItsInterfaceLateBound) {
    KESTAVLX2000UICtrl ctl;
    const QMetaObject* mo = ctl.metaObject();
    // The members a host reaches by name.
    for (const char* method : {"QueryCloseUIApp()", "CloseUIApp()", "ShowMenus()", "FireCloseSplashScreen()",
                               "OpenUIApp()", "PostingLCU()"})
        EXPECT_GE(mo->indexOfMethod(method), 0) << method;
    for (const char* signal : {"AfterCtlClick(QString,QString)", "BeforeCtlClick(QString,QString,int*)", "BeforeUIAppClosed()",
                               "BeforeUIAppOpened()", "CloseSplashScreen()", "OnUIAppClosed()", "OnUIAppOpened()",
                               "OnUIForceSize(float,float,float,float)"})
        EXPECT_GE(mo->indexOfSignal(signal), 0) << signal;
    for (const char* prop : {"BackColor", "CompanyID", "ObjectHandle", "SessionID", "UIAppControls", "UIDSControls",
                             "UIDBLinks", "UIAppIsOpen", "UIIcon", "UIName", "UISession", "TwipsPerPixelX"})
        EXPECT_GE(mo->indexOfProperty(prop), 0) << prop;
    EXPECT_EQ(ctl.property("UIName").toString(), QStringLiteral("Freight Bill Entry"));
    // 15 twips per pixel is the factor the size checks above rely on.
    EXPECT_EQ(ctl.property("TwipsPerPixelX").toDouble(), 15.0);
    // The events keep the order of the event interface.
    QStringList events;
    // The control's own signals followed by its direct base's must give exactly this sequence.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal) events << QString::fromLatin1(mo->method(i).name());
    const QMetaObject* shell = mo->superClass();
    for (int i = shell->methodOffset(); i < shell->methodCount(); ++i)
        if (shell->method(i).methodType() == QMetaMethod::Signal) events << QString::fromLatin1(shell->method(i).name());
    EXPECT_EQ(events, (QStringList{QStringLiteral("AfterCtlClick"), QStringLiteral("BeforeCtlClick"),
                                   QStringLiteral("BeforeUIAppClosed"), QStringLiteral("BeforeUIAppOpened"),
                                   QStringLiteral("CloseSplashScreen"), QStringLiteral("OnLaunchObject"),
                                   QStringLiteral("OnLaunchURL"), QStringLiteral("OnPopupClosed"),
                                   QStringLiteral("OnPopupOpened"), QStringLiteral("OnUIAppClosed"),
                                   QStringLiteral("OnUIAppOpened"), QStringLiteral("OnUIForceSize")}));
    // Persisted properties with their defaults; the container's three are only read.
    const QVariantMap bag = ctl.writeProperties();
    EXPECT_EQ(bag.value(QStringLiteral("BackStyle")).toInt(), 1);
    EXPECT_EQ(bag.value(QStringLiteral("BorderStyle")).toInt(), 0);
    EXPECT_FALSE(bag.contains(QStringLiteral("ObjectHandle")));
    ctl.readProperties({{QStringLiteral("ObjectHandle"), QStringLiteral("H")}, {QStringLiteral("SessionID"), 7}});
    EXPECT_EQ(ctl.ObjectHandle(), QStringLiteral("H"));
    EXPECT_EQ(ctl.SessionID(), 7);
    // Object safety: dispatch safe for untrusted callers, persistence for untrusted data.
    using Shell = kv::tmpl::KestavUiShell;
    // Both options are out-parameters, filled for the interface asked about.
    int supported = 0, enabled = 0;
    ASSERT_TRUE(Shell::safetyOptions(Shell::SafetyDispatch, &supported, &enabled));
    EXPECT_EQ(supported, 3);
    EXPECT_EQ(enabled, 1);
    ASSERT_TRUE(Shell::safetyOptions(Shell::SafetyPropertyBag, &supported, &enabled));
    EXPECT_EQ(enabled, 2);
    // An interface outside these gives no answer.
    EXPECT_FALSE(Shell::safetyOptions(Shell::SafetyOther, &supported, &enabled));
    // Enabling 2 on the persist stream is accepted; enabling 3 on the dispatch interface is
    // refused.
    EXPECT_TRUE(Shell::setSafetyOptions(Shell::SafetyPersistStream, 2, 2));
    EXPECT_FALSE(Shell::setSafetyOptions(Shell::SafetyDispatch, 3, 3));
}

TEST_F(ControlTest, BackColorLeavesTheTabPagesInTheButtonFace) {
    KESTAVLX2000UICtrl ctl;
    ctl.setBackColor(QColor(Qt::yellow));
    // Fields on the form take the back color; those on the tab pages keep the button face, and a
    // label in the summary frame keeps its frame's color.
    EXPECT_EQ(ctl.fecFreightNo->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(ctl.fecPoNumber->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(ctl.lblAllPOTotalVolume->palette().color(QPalette::Window),
              ctl.fraPOSummary->palette().color(QPalette::Window));
}

TEST_F(ControlTest, ThePopupMenuAppearsOnlyWhileOpen) {
    KESTAVLX2000UICtrl ctl;
    ctl.show();
    // While closed ShowMenus shows nothing.
    ctl.ShowMenus();
    EXPECT_FALSE(ctl.popupMenu()->isVisible()) << "closed: no menu";
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    ctl.ShowMenus();
    EXPECT_TRUE(ctl.popupMenu()->isVisible());
    ctl.popupMenu()->hide();
    // A right click on the control also opens the pop-up menu.
    QTest::mousePress(&ctl, Qt::RightButton, {}, QPoint(1000, 60));
    EXPECT_TRUE(ctl.popupMenu()->isVisible());
    ctl.popupMenu()->hide();
    // Its entries carry the help context IDs and the captions of the common texts.
    EXPECT_EQ(ctl.action(QStringLiteral("popmnuFile_Close"))->text(), QStringLiteral("&Close"));
    EXPECT_EQ(ctl.action(QStringLiteral("mnuHelp_About"))->property("helpContextID").toInt(), 621);
    EXPECT_EQ(ctl.action(QStringLiteral("mnuFile_Customize"))->property("helpContextID").toInt(), 150);
    // The pop-up Close runs its File twin and closes the screen.
    ctl.action(QStringLiteral("popmnuFile_Close"))->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(ctl.UIAppIsOpen()) << "the pop-up entry runs its File twin";
}
