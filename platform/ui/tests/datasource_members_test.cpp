// The data source's further members over the real freight bill views: block
// gets and puts, record numbers, clones, filter selections and deletes, keys,
// the View object, read-only instances and pending changes.
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// Every test starts with the bills view active and three bills, FB1, FB2 and FB3, each described
// as "bill <number>".
class DataSourceMembersTest : public UiFixture {
protected:
    void SetUp() override {
        activateBills();
        for (const char* no : {"FB1", "FB2", "FB3"}) addBill(QString::fromLatin1(no), QStringLiteral("bill %1").arg(no));
    }
    // The block calls take numeric field IDs rather than names, so this looks up the ID of a named
    // field.
    int id(KestavDataSource* ds, const char* name) { return ds->fields()->Item(QString::fromLatin1(name))->id(); }
    QString billNo() { return bills->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString(); }
};

TEST_F(DataSourceMembersTest, BlockGetAndPutWorkFieldByField) {
    ASSERT_TRUE(bills->GoTop());
    const QVariantList ids{id(bills.get(), "FREIGHTNO"), id(bills.get(), "DESC")};
    // BlkGet answers the values in the order of the ID list: the bill number first, then its
    // description.
    EXPECT_EQ((QVariantList{QStringLiteral("FB1"), QStringLiteral("bill FB1")}), bills->BlkGet(ids));
    const QObjectList fields = bills->BlkGetFields(ids);
    ASSERT_EQ(2, fields.size());
    EXPECT_EQ(QStringLiteral("DESC"), fields[1]->property("Name").toString());

    QStringList log;
    record(bills.get(), log);
    // From here on, log holds what record captures for bills, and the expected text is the exact
    // sequence for a single-field put.
    bills->BlkPut(QVariantList{id(bills.get(), "DESC")}, QVariantList{QStringLiteral("renamed")}, true);
    EXPECT_EQ(QStringLiteral("RC7:DESC R7:DESC"), log.join(QLatin1Char(' '))) << "each value is put as one Put";
    // Two field IDs with only one value is a mismatch and throws. An unknown field ID throws too.
    EXPECT_THROW(bills->BlkPut(ids, QVariantList{QStringLiteral("FB9")}, true), UiError) << "one value for two fields";
    EXPECT_THROW(bills->BlkGetFields(QVariantList{999}), UiError);
}

TEST_F(DataSourceMembersTest, RecordNumbersFollowTheBrowseAndAreCountedAgainAfterAnInsert) {
    QStringList log;
    record(bills.get(), log);
    // Record numbers are 1-based positions in the current browse order, so FB1 to FB3 are records
    // 1 to 3. Both 0 and 4 are out of range and fail.
    EXPECT_TRUE(bills->GoToRecordNumber(3));
    EXPECT_EQ(QStringLiteral("FB3"), billNo());
    EXPECT_EQ(QStringLiteral("RC16 KC16 K16 R16"), log.join(QLatin1Char(' '))) << "counting raised nothing";
    EXPECT_EQ(3, bills->recordNumber());
    EXPECT_FALSE(bills->GoToRecordNumber(4));
    EXPECT_FALSE(bills->GoToRecordNumber(0));
    EXPECT_EQ(QStringLiteral("FB3"), billNo()) << "a number past the end leaves the record";
    // FB0 sorts before FB1, and the new bill is expected to be current as record 1, which shifts
    // FB1 to record 2.
    addBill("FB0", "first now");
    EXPECT_EQ(1, bills->recordNumber());
    ASSERT_TRUE(bills->GoToRecordNumber(2));
    EXPECT_EQ(QStringLiteral("FB1"), billNo());
    // Browsing in descending order makes FB3, the highest number, record 1.
    bills->Browse(QString(), false);
    ASSERT_TRUE(bills->GoToRecordNumber(1));
    EXPECT_EQ(QStringLiteral("FB3"), billNo()) << "descending, the last bill is the first record";
    bills->Init();
    EXPECT_EQ(0, bills->recordNumber()) << "a new record has no number";
}

TEST_F(DataSourceMembersTest, AClonesCursorIsItsOwn) {
    ASSERT_TRUE(bills->GoToRecordNumber(2));
    // The clone starts on its parent's record (FB2) and is owned by bills. Moving it does not move
    // bills, and CloneEx(false) gives an inactive clone.
    KestavDataSource* clone = bills->Clone();
    ASSERT_TRUE(clone->active());
    EXPECT_EQ(bills.get(), clone->parent());
    EXPECT_EQ(QStringLiteral("FB2"), clone->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString());
    EXPECT_TRUE(clone->GoNext());
    EXPECT_EQ(QStringLiteral("FB3"), clone->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString());
    EXPECT_EQ(QStringLiteral("FB2"), billNo());
    EXPECT_FALSE(bills->CloneEx(false)->active());
}

TEST_F(DataSourceMembersTest, FilterSelectionsStepAndFilteredDeletesTakeWhatTheyChoose) {
    // FB4 gets an order, PO1, so the filtered delete below can show that its orders are removed
    // along with it.
    addBill("FB4", "with order", {"PO1"}, 2);
    bills->FilterSelect(QStringLiteral("FREIGHTNO >= FB2"), true, 0, 0);
    QStringList seen;
    while (bills->FilterFetch(false)) seen << billNo();
    EXPECT_EQ((QStringList{QStringLiteral("FB2"), QStringLiteral("FB3"), QStringLiteral("FB4")}), seen);

    bills->FilterDelete(QStringLiteral("FREIGHTNO = FB2 OR FREIGHTNO = FB4"), 0);
    EXPECT_FALSE(bills->exists()) << "a new record follows";
    bills->Browse(QString(), true);
    seen.clear();
    for (bool more = bills->GoTop(); more; more = bills->GoNext()) seen << billNo();
    EXPECT_EQ((QStringList{QStringLiteral("FB1"), QStringLiteral("FB3")}), seen);
    orders->Browse(QStringLiteral("FREIGHTNO = FB4"), true);
    EXPECT_FALSE(orders->GoTop()) << "the deleted bill's orders went with it";
    // A filter on an unknown field throws instead of selecting nothing.
    EXPECT_THROW(bills->FilterSelect(QStringLiteral("NOSUCH = 1"), true, 0, 0), UiError);
}

TEST_F(DataSourceMembersTest, KeysTheViewObjectAndTheTemplatesIdentity) {
    KestavDSKeys* keys = bills->keys();
    ASSERT_GE(keys->count(), 1);
    // The first key consists of the bill number alone. Asking for the item at count() is one past
    // the end and gives null.
    EXPECT_EQ(QVariantList{id(bills.get(), "FREIGHTNO")}, keys->Item(0)->property("FieldIDs").toList());
    EXPECT_EQ(nullptr, keys->Item(keys->count()));
    ASSERT_TRUE(bills->GoTop());
    KestavView* view = bills->view();
    EXPECT_EQ(QStringLiteral("FB1"), view->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString())
        << "the View object sees the data source's record";
    // The orders' compose list yields the same View object that bills exposes, even when the ID is
    // given in lower case.
    EXPECT_EQ(view, orders->GetComposedView(QStringLiteral("lx0300")));
    EXPECT_EQ(nullptr, bills->GetComposedView(QStringLiteral("LX0302"))) << "not in the bill's compose list";
    EXPECT_EQ(QStringLiteral("55A"), bills->templateVersion());
    EXPECT_TRUE(bills->templateDate().isValid());
    EXPECT_EQ(QStringLiteral("adsLXFBC"), orders->parentName());
    EXPECT_EQ(mgr.Session(), bills->dsSession()) << "the session that opened the link";

    // The bookmark marks FB1. InitPrimaryKeyFields then starts a new record holding FB1's key
    // without reading the rest of it, so DESC stays empty.
    const QByteArray mark = bills->recordBookMark();
    ASSERT_TRUE(bills->GoNext());
    bills->InitPrimaryKeyFields(mark);
    EXPECT_EQ(QStringLiteral("FB1"), billNo());
    EXPECT_TRUE(bills->fields()->Item(QStringLiteral("DESC"))->value().toString().isEmpty()) << "a new record, not read";
    // A bookmark cut down to 3 bytes is rejected and the record is left unchanged.
    EXPECT_THROW(bills->InitPrimaryKeyFields(mark.left(3)), UiError);
    EXPECT_EQ(QStringLiteral("FB1"), billNo()) << "a wrong bookmark leaves the record";
}

TEST_F(DataSourceMembersTest, AReadOnlyInstanceRefusesEveryWrite) {
    KestavDataSource ro;
    ro.setObjectName(QStringLiteral("adsReader"));
    ro.setViewId(QStringLiteral("LX0300"));
    // The read-only flag is set before the link and the activation, which are the last two steps.
    ro.setProperty("InstanceReadonly", true);
    ro.setDbLink(link);
    ro.setActive(true);
    ASSERT_TRUE(ro.GoTop());
    // Each write runs in its own try block, so every write is checked even after an earlier one
    // has thrown. A write that returns normally counts as a failure.
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { ro.Update(); }, [&] { ro.Delete(); }, [&] { ro.Insert(); }, [&] { ro.TableEmpty(); },
             [&] { ro.FilterDelete(QString(), 0); }}) {
        try {
            write();
            ADD_FAILURE() << "a write went through";
        } catch (const UiError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("read-only"))) << e.description().toStdString();
        }
    }
    EXPECT_EQ(1, ro.property("RecordNumber").toInt()) << "reading still works";
}

TEST_F(DataSourceMembersTest, PendingLinesAreSeenAndCancelledByLevel) {
    ASSERT_TRUE(bills->GoTop());
    orders->Init();
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO7"));
    lines->Init();
    lines->fields()->Item(QStringLiteral("LINENO"))->setValue(1);
    lines->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("A1"));
    lines->fields()->Item(QStringLiteral("QTY"))->setValue(QStringLiteral("1"));
    lines->Insert();
    EXPECT_TRUE(lines->RevisionExists(1));
    EXPECT_TRUE(lines->RevisionUnposted(1));
    // Level 1, where the inserted line is, is unposted; level 2 is not.
    EXPECT_FALSE(lines->RevisionUnposted(2));
    QStringList log;
    record(lines.get(), log);
    // Cancelling level 1 removes the pending line, and log must show exactly the recorded sequence
    // for that cancel.
    lines->RevisionCancel(1);
    EXPECT_EQ(QStringLiteral("RC17 R17"), log.join(QLatin1Char(' ')));
    EXPECT_FALSE(lines->RevisionExists(1));
}

TEST_F(DataSourceMembersTest, ALookupInstanceTakesItsOpenSettings) {
    // FB5 is described as "Ocean" and has order PO1. The lookup registered below should therefore
    // answer that description.
    addBill("FB5", "Ocean", {"PO1"}, 0);
    ASSERT_TRUE(orders->GoTop());
    // The cookie returned here identifies the lookup instance when GetLookupValue is called. The
    // fourth argument, the link type, is 1 here.
    const int cookie = orders->RegisterLookupInstance(1, QStringLiteral("LX0300"), 0, 1, 1, 3, true, true, true,
                                                      QVariant(), 4);
    EXPECT_EQ(QStringLiteral("Ocean"), orders->GetLookupValue(cookie).toString());
    // The same registration with link type 2 is refused with a UiError.
    EXPECT_THROW(orders->RegisterLookupInstance(1, QStringLiteral("LX0300"), 0, 2, 1, 3), UiError) << "link type 2";
}

}  // namespace
