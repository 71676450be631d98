// Handlers that pull the ground from under an operation: a changing handler
// that deactivates or deletes its data source (a close arriving through a
// message box's nested loop does that), and field objects kept by a host
// across deactivation.  Run under ASan, a freed view instance read after the
// event fails the test.
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// Two bills, FB1 "first" and FB2 "second", let the test show afterwards that no operation changed
// stored data.
class ReentryTest : public UiFixture {
protected:
    void SetUp() override {
        activateBills();
        addBill(QStringLiteral("FB1"), QStringLiteral("first"));
        addBill(QStringLiteral("FB2"), QStringLiteral("second"));
    }
    KestavField* field(const char* name) { return bills->fields()->Item(QString::fromLatin1(name)); }
    // Leaves FB1 current after Init. The ASSERT inside this helper returns only from the helper.
    void readFB1() {
        bills->Init();
        field("FREIGHTNO")->setValue(QStringLiteral("FB1"));
        ASSERT_TRUE(bills->Read());
    }
};

TEST_F(ReentryTest, AChangingHandlerThatDeactivatesStopsEveryOperation) {
    readFB1();
    // FB1's bookmark, passed to GoToBookMark and InitPrimaryKeyFields.
    const QByteArray mark = bills->recordBookMark();
    struct Op {
        const char* name;
        std::function<void()> run;
    };
    // Every operation that can raise OnRecordChanging, including a field put and a block put, each
    // expected to fail once the handler deactivates the source.
    const std::vector<Op> ops = {
        {"Init", [&] { bills->Init(); }},
        {"RecordClear", [&] { bills->RecordClear(); }},
        {"RecordGenerate", [&] { bills->RecordGenerate(false); }},
        {"Read", [&] { bills->Read(); }},
        {"ReadLock", [&] { bills->ReadLock(); }},
        {"Insert", [&] { bills->Insert(); }},
        {"Update", [&] { bills->Update(); }},
        {"Delete", [&] { bills->Delete(); }},
        {"Post", [&] { bills->Post(); }},
        {"Cancel", [&] { bills->Cancel(); }},
        {"GoTop", [&] { bills->GoTop(); }},
        {"GoNext", [&] { bills->GoNext(); }},
        {"GoPrev", [&] { bills->GoPrev(); }},
        {"GoBottom", [&] { bills->GoBottom(); }},
        {"Fetch", [&] { bills->Fetch(); }},
        {"FetchLock", [&] { bills->FetchLock(); }},
        {"GoToBookMark", [&] { bills->GoToBookMark(mark); }},
        {"GoToRecordNumber", [&] { bills->GoToRecordNumber(2); }},
        {"FilterFetch", [&] {
             // Selects a filter with an empty expression first, so FilterFetch has a selection to
             // fetch from.
             bills->FilterSelect(QString(), true, 0, 0);
             bills->FilterFetch(false);
         }},
        {"FilterDelete", [&] { bills->FilterDelete(QString(), 0); }},
        {"InitPrimaryKeyFields", [&] { bills->InitPrimaryKeyFields(mark); }},
        {"TableEmpty", [&] { bills->TableEmpty(); }},
        {"RevisionCancel", [&] { bills->RevisionCancel(1); }},
        {"RevisionPost", [&] { bills->RevisionPost(1); }},
        {"field put", [&] { field("DESC")->setValue(QStringLiteral("changed")); }},
        {"BlkPut", [&] { bills->BlkPut(QVariantList{3, 3}, QVariantList{QStringLiteral("a"), QStringLiteral("b")}, true); }},
    };
    // Each round reads FB1, connects a handler that deactivates on changing and a counter on
    // changed, runs the operation and expects failure. It then disconnects both and reactivates,
    // so the next operation starts active with fresh handlers.
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        // Confirms that the previous round's setActive(true) reopened the source.
        ASSERT_TRUE(bills->active());
        readFB1();
        int changed = 0;
        const auto closing = QObject::connect(bills.get(), &KestavDataSource::OnRecordChanging, bills.get(),
                                              [&](int, int*, KestavField*, KestavFields*) { bills->setActive(false); });
        const auto after = QObject::connect(bills.get(), &KestavDataSource::OnRecordChanged, bills.get(),
                                            [&](int, KestavField*, KestavFields*) { ++changed; });
        try {
            op.run();
            // ADD_FAILURE instead of FAIL, so the loop still runs the remaining operations.
            ADD_FAILURE() << "an operation whose data source was closed under it must fail";
        } catch (const UiError& e) {
            // The error is a bad-handle error naming the view's data source, not a crash on the
            // deactivated view.
            EXPECT_EQ(KV_BAD_HANDLE, e.number());
            EXPECT_TRUE(e.description().contains(QStringLiteral("adsLXFBC"))) << e.description().toStdString();
        }
        EXPECT_EQ(0, changed) << "nothing changed, so no changed event";
        QObject::disconnect(closing);
        QObject::disconnect(after);
        bills->setActive(true);
    }
    // The bills are as they were: the operations never reached the view.
    bills->Init();
    field("FREIGHTNO")->setValue(QStringLiteral("FB2"));
    ASSERT_TRUE(bills->Read());
    EXPECT_EQ(QStringLiteral("second"), field("DESC")->value().toString());
    readFB1();
    EXPECT_EQ(QStringLiteral("first"), field("DESC")->value().toString());
}

TEST_F(ReentryTest, AHandlerMayDeleteItsDataSource) {
    readFB1();
    // Closing the UI from inside the event deletes the data source itself.
    QObject::connect(bills.get(), &KestavDataSource::OnKeyChanging, bills.get(),
                     [&](int, int*, KestavField*, KestavFields*) { bills.reset(); });
    // Kept as a raw pointer because the handler empties bills. GoNext must return false after its
    // own object was deleted in OnKeyChanging, without touching freed memory.
    KestavDataSource* raw = bills.get();
    EXPECT_FALSE(raw->GoNext());
    EXPECT_EQ(nullptr, bills.get());
    // A handler of the changed event may do the same once the operation ran.
    orders->Init();
    // Here the object is deleted from OnRecordChanged, after the PONUMBER put has completed.
    QObject::connect(orders.get(), &KestavDataSource::OnRecordChanged, orders.get(),
                     [&](int, KestavField*, KestavFields*) { orders.reset(); });
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO9"));
    EXPECT_EQ(nullptr, orders.get());
}

TEST_F(ReentryTest, FieldObjectsOutliveActivationChanges) {
    readFB1();
    // A QPointer turns null if the field is deleted, so the ASSERT after deactivation proves the
    // object survived.
    const QPointer<KestavField> desc = field("DESC");
    const int count = bills->fields()->count();
    ASSERT_TRUE(desc);
    bills->setActive(false);
    ASSERT_TRUE(desc) << "a host may still hold the field";
    // The collection is empty while inactive, although the field object still exists.
    EXPECT_EQ(0, bills->fields()->count());
    // Used while inactive, the field throws on value() and reports an empty name.
    EXPECT_THROW(desc->value(), UiError) << "an inactive data source's field answers with a refusal, not a crash";
    EXPECT_EQ(QString(), desc->name());
    bills->setActive(true);
    EXPECT_EQ(count, bills->fields()->count());
    // Reactivation reuses the same field object, so a pointer held by a host works again and reads
    // FB1's value.
    EXPECT_EQ(desc.data(), field("DESC")) << "the same object serves the reopened view";
    readFB1();
    EXPECT_EQ(QStringLiteral("first"), desc->value().toString());
    EXPECT_EQ(bills->fields(), desc->parent()) << "owned by the collection, never by a script engine";
}

}  // namespace
