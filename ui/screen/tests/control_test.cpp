// The freight bill screen's control opened and closed over a temporary site
// with an activated company, through its own session, the real data sources
// and views; every message box is answered by the message service's script
// and read back from its log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include "ap_data.h"
#include "control.h"
#include "control_props.h"
#include "kestav_field_edit.h"
#include "kestav_view.h"
#include "kestav_view_list.h"
#include "ic_data.h"
#include "po_data.h"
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
    enum Fault { LinkFails, AccessDenied, AccessCheckFails };
    explicit FailingCtrl(Fault f) : fault_(f) {}

protected:
    void initDBLinks() override {
        if (fault_ == LinkFails) throw kv::ui::UiError(-2147467259, QStringLiteral("KestavSession"), QStringLiteral("The company database cannot be reached."));
        KESTAVLX2000UICtrl::initDBLinks();
    }
    bool checkAccessRights() override {
        if (fault_ == AccessCheckFails) throw kv::ui::UiError(5, QStringLiteral("KestavDBLink"), QStringLiteral("The security check failed."));
        if (fault_ == AccessDenied) return false;
        return KESTAVLX2000UICtrl::checkAccessRights();
    }

private:
    Fault fault_;
};

class ControlTest : public uitest::UiFixture {
protected:
    // The other modules' tables the screen's views open.
    void SetUp() override {
        KvLink link = site.session()->companyLink;
        std::string problem;
        ASSERT_EQ(0, po::createPurchasingTables(link));
        ASSERT_EQ(0, ap::createTables(link, &problem)) << problem;
        ASSERT_EQ(0, ic::createTables(link, &problem)) << problem;
    }
    // The object handle the desktop hands over for a signed-on session.
    QString handle(KvSession* s, const char* user) {
        return KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"),
                                            QLatin1String(user), KestavSessionMgr::shareSession(s));
    }
    void open(KESTAVLX2000UICtrl& ctl, KvSession* s = nullptr, const char* user = "ADMIN") {
        ctl.setObjectHandle(handle(s ? s : site.session(), user));
        ctl.OpenUIApp();
    }
    // Texts of the message boxes shown since the last call.
    QStringList shown() {
        QStringList out;
        for (const MessageService::Shown& m : messages.takeLog()) out << m.title + QStringLiteral(" | ") + m.text;
        return out;
    }
    static bool visible(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Visible();
    }
    static bool enabled(KESTAVLX2000UICtrl& ctl, const char* name) {
        KESTAVControl* w = ctl.wrapper(QLatin1String(name));
        return w && w->Enabled();
    }
    ~ControlTest() override {
        for (KvSession* s : shared_) KestavSessionMgr::unshareSession(s);
    }
    KvSession* clerk(const char* user, const std::vector<std::string>& resources) {
        site.addUser(user, resources);
        KvSession* s = site.signOn(user);
        shared_.push_back(s);
        return s;
    }
    std::vector<KvSession*> shared_;
};

}  // namespace

TEST_F(ControlTest, OpensWithItsStartStateAndClosesTwiceReleasingEverything) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KESTAVLX2000UICtrl ctl;
        QSignalSpy opened(&ctl, &KESTAVLX2000UICtrl::OnUIAppOpened);
        QSignalSpy closed(&ctl, &KESTAVLX2000UICtrl::OnUIAppClosed);
        EXPECT_FALSE(ctl.QueryCloseUIApp()) << "no application event raised yet";
        for (int again = 0; again < 2; ++again) {
            open(ctl);
            ASSERT_TRUE(ctl.UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(opened.count(), again + 1);
            EXPECT_EQ(ctl.CompanyID(), QStringLiteral("TEST"));
            EXPECT_EQ(ctl.UIName(), QStringLiteral("Freight Bill Entry"));
            EXPECT_EQ(ctl.UIDBLinks()->property("Count").toInt(), 1);
            EXPECT_EQ(ctl.UIDSControls()->property("Count").toInt(), 4);
            for (auto* ds : {ctl.adsLXOPT, ctl.adsLXFBC, ctl.adsLXFBH, ctl.adsLXFBD}) EXPECT_TRUE(ds->active());
            for (const char* id : {"PO0620", "AP0020", "IC0115", "LX0200", "LX0303", "LX0302"})
                EXPECT_NE(ctl.view(QLatin1String(id)), nullptr) << id;
            // The start state: an empty bill of the session's date, nothing to save yet.
            EXPECT_EQ(ctl.adsLXFBC->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate(), QDate(2026, 12, 13));
            EXPECT_FALSE(enabled(ctl, "APP_Save_Button"));
            EXPECT_FALSE(enabled(ctl, "APP_Delete_Button"));
            EXPECT_FALSE(enabled(ctl, "cmdPost"));
            EXPECT_TRUE(visible(ctl, "cmdRefresh"));
            EXPECT_FALSE(visible(ctl, "fecInsuranceRate"));
            EXPECT_EQ(ctl.APP_Save_Button->text(), QStringLiteral("&Add"));
            EXPECT_EQ(ctl.lblTotalAmount->text(), QStringLiteral("0.000"));
            EXPECT_EQ(ctl.fecFreightNo->caption(), QStringLiteral("Freight Bill No."));
            EXPECT_EQ(ctl.SSTab1->tabText(0), QStringLiteral("Purchase Orders"));
            EXPECT_EQ(ctl.avlPODetail->model()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Quantity"));
            EXPECT_EQ(ctl.fecPoNumber->finderFilter(),
                      QStringLiteral("(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")"));
            // ADMIN may customize, import and export.
            EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Customize"))->isVisible());
            EXPECT_TRUE(ctl.action(QStringLiteral("mnuFile_Export"))->isVisible());
            EXPECT_FALSE(ctl.closedFrame()->isVisibleTo(&ctl));
            EXPECT_TRUE(ctl.QueryCloseUIApp());

            ctl.CloseUIApp();
            EXPECT_FALSE(ctl.UIAppIsOpen());
            EXPECT_EQ(closed.count(), again + 1);
            EXPECT_TRUE(ctl.CompanyID().isEmpty());
            EXPECT_EQ(ctl.UISessionObject(), nullptr);
            EXPECT_EQ(ctl.UIDBLinks()->property("Count").toInt(), 0);
            for (auto* ds : {ctl.adsLXOPT, ctl.adsLXFBC, ctl.adsLXFBH, ctl.adsLXFBD}) EXPECT_FALSE(ds->active());
            for (const char* id : {"PO0620", "AP0020", "LX0200", "LX0302"}) EXPECT_EQ(ctl.view(QLatin1String(id)), nullptr) << id;
            EXPECT_TRUE(ctl.closedFrame()->isVisibleTo(&ctl));
            EXPECT_TRUE(ctl.closedText().startsWith(QStringLiteral("This screen is closed.")));
        }
        EXPECT_TRUE(shown().isEmpty());
    }
}

TEST_F(ControlTest, ShowsTheOptionsDefaultsAndOnlyTheVolumeOrTheWeight) {
    vtest::View opt(site.session(), "LX0150");
    ASSERT_TRUE(opt.ok());
    // The options record exists from the module's activation.
    ASSERT_EQ(0, opt.op(KV_OP_INIT));
    ASSERT_EQ(0, opt.put("OPTKEY", "LXOPT", false));
    ASSERT_EQ(0, opt.op(KV_OP_READ));
    // Fields 5 to 11: the default vendors; 12 the distribution basis (1: by weight).
    const char* fields[] = {"FRGHTVEND", "DUTYVEND", "INSURVEND", "EXCISEVEND", "WARFVEND", "DELIVEND", "MISCVEND"};
    const char* vendors[] = {"FRT100", "CUS200", "INS300", "EXC400", "PRT500", "DLV600", "MSC700"};
    for (int i = 0; i < 7; ++i) ASSERT_EQ(0, opt.put(fields[i], vendors[i], false)) << fields[i];
    ASSERT_EQ(0, opt.put("DISTTYPE", "1", false));
    const int16_t stored = opt.op(KV_OP_UPDATE);
    ASSERT_EQ(0, stored) << testing::PrintToString(vtest::TempSite::takeMessages(site.session()));

    KESTAVLX2000UICtrl ctl;
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    const std::pair<kv::ui::KestavFieldEditControl*, const char*> expected[] = {
        {ctl.fecFreightVendor, "FRT100"}, {ctl.fecDutyVendor, "CUS200"}, {ctl.fecInsurVendor, "INS300"},
        {ctl.fecExciseVendor, "EXC400"},  {ctl.fecWarfVendor, "PRT500"}, {ctl.fecDeliVendor, "DLV600"},
        {ctl.fecMiscVendor, "MSC700"}};
    for (const auto& [f, v] : expected) EXPECT_EQ(f->text().trimmed(), QLatin1String(v)) << f->objectName().toStdString();
    EXPECT_EQ(ctl.adsLXFBC->fields()->Item(QStringLiteral("DISTTYPE"))->value().toInt(), 1);
    EXPECT_TRUE(visible(ctl, "fecTotweight"));
    EXPECT_FALSE(visible(ctl, "fecTotVolume"));
    EXPECT_TRUE(visible(ctl, "fecPoWeight"));
    EXPECT_FALSE(visible(ctl, "fecPoVolume"));
    EXPECT_FALSE(ctl.avlPODetail->IsColumnShown(12));
    EXPECT_TRUE(ctl.avlPODetail->IsColumnShown(14));
    ctl.CloseUIApp();
}

// The screen as a clerk sees it with a bill loaded (test-artifacts/screen.png,
// the picture in docs/screenshots).
TEST_F(ControlTest, ScreenshotWithABillLoaded) {
    activateBills();
    bills->Init();
    const std::pair<const char*, const char*> header[] = {
        {"FREIGHTNO", "FB-000123"}, {"DESC", "Ocean freight, Rotterdam"}, {"FREIGHTAMT", "1000"},
        {"WARFAMT", "30"},          {"DELIVAMT", "15"},                   {"TOTVOL", "12.5"}};
    for (const auto& [field, value] : header) bills->fields()->Item(QLatin1String(field))->setValue(QLatin1String(value));
    bills->Insert();
    orders->Init();
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO1001"));
    orders->fields()->Item(QStringLiteral("POVENDNAME"))->setValue(QStringLiteral("Nordic Housewares AB"));
    const char* items[] = {"ESP100", "GRN200", "MUG300"};
    for (int i = 0; i < 3; ++i) {
        lines->Init();
        lines->fields()->Item(QStringLiteral("LINENO"))->setValue(i + 1);
        lines->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QLatin1String(items[i]));
        lines->fields()->Item(QStringLiteral("QTY"))->setValue(QString::number(4 * (i + 1)));
        lines->Insert();
    }
    orders->Insert();

    KESTAVLX2000UICtrl ctl;
    ctl.show();
    open(ctl);
    ASSERT_TRUE(ctl.UIAppIsOpen());
    ctl.adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB-000123"));
    ASSERT_TRUE(ctl.adsLXFBC->Read());
    ctl.adsLXFBH->GoTop();
    ctl.avlPODetail->ReRead();
    QApplication::processEvents();
    EXPECT_EQ(ctl.fecFreightDesc->text().trimmed(), QStringLiteral("Ocean freight, Rotterdam"));
    EXPECT_EQ(ctl.avlPODetail->rowCount(), 3);
    screenshot(&ctl, QStringLiteral("screen"));
    ctl.SSTab1->setCurrentIndex(1);
    screenshot(&ctl, QStringLiteral("screen-summary"));
    ctl.CloseUIApp();
    screenshot(&ctl, QStringLiteral("screen-closed"));
}
