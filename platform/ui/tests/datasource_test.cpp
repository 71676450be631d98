// The data source over the real freight bill views: which reasons each
// operation raises, a changing handler cancelling, a child following its
// parent's key, and refusals carrying the view's message.
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// Every test here starts with the bill view already activated by activateBills. field() looks a
// field up by its Latin-1 name in the data source's field collection.
class DataSourceTest : public UiFixture {
protected:
    void SetUp() override { activateBills(); }
    KestavField* field(KestavDataSource* ds, const char* name) { return ds->fields()->Item(QString::fromLatin1(name)); }
};

// The steps share one data source and run in order, so each step's expectation depends on the ones
// before it. Inserting the second bill is what lets GoNext move from FB1 to FB2, and GoPrev
// returns to FB1, which is the record Delete then removes.
TEST_F(DataSourceTest, EachOperationRaisesItsReasons) {
    QStringList log;
    record(bills.get(), log);
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* events;
    };
    // The expected text of a step is the log joined by spaces. An entry for a single field carries
    // a colon and the field's name. Only steps that Init, put the key or move to another record
    // show the K-prefixed entries. GoNext past the end logs just the two changing entries, with no
    // changed ones.
    const std::vector<Step> steps = {
        {"Init", [&] { bills->Init(); }, "RC0 KC0 K0 R0"},
        {"Put key", [&] { field(bills.get(), "FREIGHTNO")->setValue("FB1"); }, "RC7:FREIGHTNO KC7:FREIGHTNO K7:FREIGHTNO R7:FREIGHTNO"},
        {"Put", [&] { field(bills.get(), "DESC")->setValue("first"); }, "RC7:DESC R7:DESC"},
        {"Insert", [&] { bills->Insert(); }, "RC1 R1"},
        {"Update", [&] { bills->Update(); }, "RC14 R14"},
        {"second bill", [&] {
             bills->Init();
             field(bills.get(), "FREIGHTNO")->setValue("FB2");
             bills->Insert();
         }, "RC0 KC0 K0 R0 RC7:FREIGHTNO KC7:FREIGHTNO K7:FREIGHTNO R7:FREIGHTNO RC1 R1"},
        {"Read", [&] {
             bills->Init();
             field(bills.get(), "FREIGHTNO")->setValue("FB1");
             // Init and the key put above log events of their own. Clearing the log here leaves
             // only what Read raises, which is all the expected text lists.
             log.clear();
             EXPECT_TRUE(bills->Read());
         }, "RC3 KC3 K3 R3"},
        {"GoTop", [&] { EXPECT_TRUE(bills->GoTop()); }, "RC5 KC5 K5 R5"},
        {"GoNext", [&] { EXPECT_TRUE(bills->GoNext()); }, "RC6 KC6 K6 R6"},
        {"GoNext at the end", [&] { EXPECT_FALSE(bills->GoNext()); }, "RC6 KC6"},
        {"GoPrev", [&] { EXPECT_TRUE(bills->GoPrev()); }, "RC8 KC8 K8 R8"},
        {"Delete", [&] { bills->Delete(); }, "RC2 R2"},
    };
    // The log is cleared before each step, so every comparison covers that step alone.
    for (const Step& s : steps) {
        log.clear();
        s.run();
        EXPECT_EQ(QString::fromLatin1(s.events), log.join(QLatin1Char(' '))) << s.what;
    }
    // After Delete the buffer still holds FB1's key, yet reading that key again fails because the
    // record is gone from storage.
    EXPECT_EQ(QStringLiteral("FB1"), field(bills.get(), "FREIGHTNO")->value().toString()) << "GoPrev came back to FB1, which was deleted";
    bills->Init();
    field(bills.get(), "FREIGHTNO")->setValue("FB1");
    EXPECT_FALSE(bills->Read());
}

// The handler answers only ReasonDelete and sets its status to 1. That cancels the delete before
// the view is reached: no changed entry is logged, the return code stays where it was, and a
// second view still finds the bill.
TEST_F(DataSourceTest, AChangingHandlerCancelsADeleteBeforeTheViewIsCalled) {
    addBill("FB1", "kept");
    int asked = 0;
    QObject::connect(bills.get(), &KestavDataSource::OnRecordChanging, bills.get(),
                     [&](int reason, int* status, KestavField*, KestavFields*) {
                         if (reason == KestavDataSource::ReasonDelete) {
                             ++asked;
                             *status = 1;
                         }
                     });
    QStringList log;
    record(bills.get(), log);
    // This is captured before the cancelled Delete, to show that the cancel leaves the view's last
    // return code untouched.
    const int before = bills->lastReturnCode();
    bills->Delete();
    EXPECT_EQ(1, asked);
    EXPECT_EQ(QStringLiteral("RC2"), log.join(QLatin1Char(' '))) << "no changed event after a cancel";
    EXPECT_EQ(before, bills->lastReturnCode());
    // A separate view on the same link reads from storage rather than from this data source's
    // buffer, so its Read proves the bill was not deleted.
    std::unique_ptr<KestavView> other(link->OpenView(QStringLiteral("LX0300")));
    other->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB1"));
    EXPECT_TRUE(other->Read()) << "the bill is still stored";
}

TEST_F(DataSourceTest, ARefusedPutCarriesTheViewsMessageAndRaisesNoChangedEvent) {
    bills->Init();
    QStringList log;
    record(bills.get(), log);
    // A distribution basis of 7 is refused. The view's error 1140, its source LX0300 and a
    // non-empty description come back in UiError. Only the changing entry is logged, and the field
    // keeps 0.
    try {
        field(bills.get(), "DISTTYPE")->setValue(7);
        FAIL() << "7 is no distribution basis";
    } catch (const UiError& e) {
        EXPECT_EQ(1140, e.number());
        EXPECT_EQ(QStringLiteral("LX0300"), e.source());
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_EQ(QStringLiteral("RC7:DISTTYPE"), log.join(QLatin1Char(' ')));
    EXPECT_EQ(0, field(bills.get(), "DISTTYPE")->value().toInt());
    // This clears the error the refused put left on the session.
    kvErrorClear(site.session());
}

// Reading FB1 logs R13 in both the child's and the grandchild's logs. The orders then carry FB1's
// key and list just PO1 and PO2.
TEST_F(DataSourceTest, ChildrenFollowTheirParentsKey) {
    addBill("FB1", "two orders", {"PO1", "PO2"}, 2);
    addBill("FB2", "no orders");
    QStringList orderLog, lineLog;
    record(orders.get(), orderLog);
    record(lines.get(), lineLog);
    bills->Init();
    field(bills.get(), "FREIGHTNO")->setValue("FB1");
    ASSERT_TRUE(bills->Read());
    EXPECT_TRUE(orderLog.contains(QStringLiteral("R13")));
    EXPECT_TRUE(lineLog.contains(QStringLiteral("R13"))) << "the grandchild follows too";
    EXPECT_EQ(QStringLiteral("FB1"), field(orders.get(), "FREIGHTNO")->value().toString());
    QStringList seen;
    for (bool more = orders->GoTop(); more; more = orders->GoNext()) seen << field(orders.get(), "PONUMBER")->value().toString();
    EXPECT_EQ((QStringList{"PO1", "PO2"}), seen);
    // The orders are moved back to the first order, so the lines are repositioned under PO1 before
    // they are counted.
    ASSERT_TRUE(orders->GoTop());
    int count = 0;
    for (bool more = lines->GoTop(); more; more = lines->GoNext()) ++count;
    EXPECT_EQ(2, count) << "the lines of PO1 only";

    // FB2 was added without orders, so after reading it the child holds no record and GoTop fails.
    bills->Init();
    field(bills.get(), "FREIGHTNO")->setValue("FB2");
    ASSERT_TRUE(bills->Read());
    EXPECT_FALSE(orders->GoTop()) << "FB2 has no orders";
}

// The bookmark is taken on FB1. With events off, the DESC put on FB2 logs nothing. Going to the
// bookmark raises the full changing and changed sequence, and the buffer shows FB1's DESC again,
// not dirty.
TEST_F(DataSourceTest, BookmarksReturnToARecordAndSuppressedEventsStaySilent) {
    addBill("FB1", "one");
    addBill("FB2", "two");
    ASSERT_TRUE(bills->GoTop());
    const QByteArray mark = bills->recordBookMark();
    ASSERT_TRUE(bills->GoNext());
    QStringList log;
    record(bills.get(), log);
    bills->SetFireEvents(false);
    field(bills.get(), "DESC")->setValue("quiet");
    bills->SetFireEvents(true);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(bills->GoToBookMark(mark));
    EXPECT_EQ(QStringLiteral("RC10 KC10 K10 R10"), log.join(QLatin1Char(' ')));
    EXPECT_EQ(QStringLiteral("one"), field(bills.get(), "DESC")->value().toString());
    EXPECT_EQ(31, bills->security());
    EXPECT_FALSE(bills->dirty());
}

// RegisterLookup hands back a cookie, and GetLookupValue reads the other view through it. Once the
// cookie is unregistered, using it again throws UiError.
TEST_F(DataSourceTest, ALookupReadsAnotherViewByThisRecordsFields) {
    addBill("FB1", "Ocean", {"PO1"}, 0);
    ASSERT_TRUE(orders->GoTop());
    // The order's FREIGHTNO (field 1) is the key of LX0300 (field 1); answer its DESC (field 3).
    const int cookie = orders->RegisterLookup(1, QStringLiteral("LX0300"), 0, 1, 1, 3);
    EXPECT_EQ(QStringLiteral("Ocean"), orders->GetLookupValue(cookie).toString());
    orders->UnregisterLookup(cookie);
    EXPECT_THROW(orders->GetLookupValue(cookie), UiError);
}

}  // namespace
