// KESTAVDSControl and KESTAVDSControls over the real freight bill data
// sources: neutral answers when unattached, the failure descriptions, events
// re-published with a cancelling handler, names of control-array elements,
// the collection's keys and failures, and the functional currency decimals.
#include <QMetaProperty>

#include "company/company_store.h"
#include "error_info.h"
#include "kestav_collections.h"
#include "system_manager.h"
#include "ui_fixture.h"
#include "ui_services.h"

namespace {

using namespace kv::tmpl;
using kv::ui::KestavDataSource;
using kv::ui::KestavField;
using kv::ui::KestavFields;

class DSControlTest : public uitest::UiFixture {
protected:
    // Resets UI services after each test, so a showSessionErrors override set here does not reach
    // the next test.
    ~DSControlTest() override { resetUiServices(); }
    // Runs the call and answers the UiError description. "(no failure)" is answered when nothing
    // threw, so an EXPECT_EQ mismatch shows which case did not fail.
    static QString failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const UiError& e) {
            return e.description();
        }
        return QStringLiteral("(no failure)");
    }
};

TEST_F(DSControlTest, UnattachedEveryMemberIsNeutralAndSilent) {
    KESTAVDSControl w;
    const QMetaObject* mo = w.metaObject();
    // Starts at propertyOffset, so only the properties KESTAVDSControl itself declares are walked,
    // not QObject's.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(&w);
        // A Variant property is neutral when it holds no value; any other property is neutral when
        // it equals the default value of its type.
        const bool neutral = p.metaType().id() == QMetaType::QVariant ? !v.isValid() : v == QVariant(p.metaType());
        EXPECT_TRUE(neutral) << p.name() << " answered " << v.toString().toStdString();
        if (p.isWritable()) {
            // Writing the default back must be accepted without a throw, even with nothing
            // attached.
            EXPECT_TRUE(p.write(&w, QVariant(p.metaType()))) << p.name();
        }
    }
    // Unattached calls answer false, invalid, null or zero. The void calls must return without
    // throwing, or the test fails.
    EXPECT_FALSE(w.GoTop());
    EXPECT_FALSE(w.Read());
    EXPECT_FALSE(w.BlkGet(QVariantList{1}).isValid());
    EXPECT_EQ(nullptr, w.Clone());
    EXPECT_EQ(0, w.RegisterLookupInstance(1, QStringLiteral("LX0300"), 0, 1, 1, 3, true));
    w.Delete();
    w.FilterSelect(QStringLiteral("X = 1"), true, 0, 0);
    // Members are also reachable through the meta-object by name, as invokeMethod shows for
    // TableEmpty.
    bool invoked = QMetaObject::invokeMethod(&w, "TableEmpty");
    EXPECT_TRUE(invoked) << "members are reachable by name";
}

TEST_F(DSControlTest, FailuresNameTheDataSourceTheMemberAndItsArguments) {
    KestavDataSource ds;  // inactive: every view operation fails
    ds.setObjectName(QStringLiteral("adsLXFBC"));
    KESTAVDSControl w;
    w.SetupInstance(&ds);
    int shown = 0;
    // Counts each time pending session errors are shown. The final check expects one showing per
    // failing case.
    uiServices().showSessionErrors = [&](QObject*) { return ++shown, false; };
    // Every report starts with the error number, the data source's name and the wrapper class,
    // then opens the bracket for the member.
    const QString head = QStringLiteral("Error #105 - adsLXFBC (KESTAVDSControl) [");
    // A long argument summary continues on new lines indented by thirteen spaces.
    const QString pad = QStringLiteral("\r\n             ");
    struct Case {
        std::function<void()> call;
        QString member;  // "procedure type: procedure name"
        QString summary;
        QString incoming;  // the data source's own text for this member
    };
    const std::vector<Case> cases = {
        {[&] { w.BlkGet(QVariantList{1, 3}); }, QStringLiteral("Function: BlkGet"), QStringLiteral("Argument: FieldIDs (Variant)"),
         QStringLiteral("BlkGet needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.Browse(QStringLiteral("DESC = A"), true); }, QStringLiteral("Sub: Browse"),
         QStringLiteral("Arguments: bstrFilter = DESC = A, Ascending = True"),
         QStringLiteral("Browse needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.FilterSelect(QStringLiteral("QTY > 1"), false, 2, 0); }, QStringLiteral("Sub: FilterSelect"),
         QStringLiteral("Arguments: bstrFilter = QTY > 1,") + pad + QStringLiteral("Ascending = False, lOrder = 2, Origin = 0"),
         QStringLiteral("FilterSelect needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.RegisterLookupInstance(1, QStringLiteral("LX0300"), 0, 1, 1, 3); }, QStringLiteral("Function: RegisterLookupInstance"),
         QStringLiteral("Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = LX0300,") + pad +
             QStringLiteral("TargetViewOrder = 0, TargetDBLinkType = 1,") + pad +
             QStringLiteral("TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = 3,") + pad +
             QStringLiteral("(Other Optional Arguments)"),
         QStringLiteral("RegisterLookup needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.RevisionCancel(1); }, QStringLiteral("Sub: RevisionCancel"), QStringLiteral("Argument: level = 1"),
         QStringLiteral("RevisionCancel needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.Delete(); }, QStringLiteral("Sub: Delete"), QString(),
         QStringLiteral("Delete needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.Exists(); }, QStringLiteral("Property (Get): Exists"), QString(),
         QStringLiteral("Exists needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
        {[&] { w.setOrder(3); }, QStringLiteral("Property (Let): Order = 3"), QString(),
         QStringLiteral("Order needs the data source adsLXFBC to be active; set its view ID and database link and activate it.")},
    };
    for (const Case& c : cases) {
        // Example for Delete: head + "Sub: Delete" + "]", CRLF, two spaces, then the data source's
        // text. Delete has no summary, so no further line is added.
        QString want = head + c.member + QStringLiteral("]\r\n  ") + c.incoming;
        if (!c.summary.isEmpty()) want += QStringLiteral("\r\n  ") + c.summary;
        EXPECT_EQ(want.toStdString(), failureOf(c.call).toStdString());
    }
    EXPECT_EQ(static_cast<int>(cases.size()), shown) << "the session's pending errors are shown before each report";
}

TEST_F(DSControlTest, EventsComeAgainAndTheWrappersHandlerCancelsADelete) {
    activateBills();
    addBill("FB1", "kept");
    KESTAVDSControl w;
    w.SetupInstance(bills.get());
    QStringList seen;
    // Answers a delete's changing event with status 1, which cancels it. The other reasons pass
    // through unchanged.
    QObject::connect(&w, &KESTAVDSControl::OnRecordChanging, [&](int reason, int* status, KestavField*, KestavFields* all) {
        seen << QStringLiteral("RC%1").arg(reason);
        EXPECT_EQ(bills->fields(), all);
        if (reason == KestavDataSource::ReasonDelete) *status = 1;
    });
    QObject::connect(&w, &KESTAVDSControl::OnRecordChanged, [&](int reason, KestavField*, KestavFields*) { seen << QStringLiteral("R%1").arg(reason); });
    QObject::connect(&w, &KESTAVDSControl::OnKeyChanged, [&](int reason, KestavField* f, KestavFields*) {
        seen << QStringLiteral("K%1:%2").arg(reason).arg(f ? f->name() : QString());
    });
    QObject::connect(&w, &KESTAVDSControl::OnActivate, [&](bool on) { seen << QStringLiteral("A%1").arg(on); });
    ASSERT_TRUE(w.GoTop());
    w.Delete();
    EXPECT_TRUE(w.Exists()) << "the handler cancelled the delete";
    w.Init();
    bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB1"));
    EXPECT_TRUE(w.Read());
    bills->setActive(false);
    // In call order: GoTop gives reason 5. Delete gives only RC2, since it was cancelled. Init
    // gives 0, setting the key field gives 7 with FREIGHTNO, and Read gives 3. Deactivating gives
    // A0.
    EXPECT_EQ((QStringList{"RC5", "K5:", "R5", "RC2", "RC0", "K0:", "R0", "RC7", "K7:FREIGHTNO", "R7", "RC3", "K3:", "R3", "A0"}), seen);
    EXPECT_FALSE(w.Active());
}

TEST_F(DSControlTest, NamesOfArrayElementsAndObjectsThatCannotBeWrapped) {
    KestavDataSource ds;
    ds.setObjectName(QStringLiteral("adsLine"));
    // An Index property marks the source as a control-array element, and its name gains the index
    // in parentheses.
    ds.setProperty("Index", 2);
    KESTAVDSControl w;
    w.SetupInstance(&ds);
    EXPECT_EQ(QStringLiteral("adsLine(2)"), w.Name());
    KestavDataSource other;
    other.setObjectName(QStringLiteral("adsOther"));
    // A second SetupInstance on an attached wrapper is ignored.
    w.SetupInstance(&other);
    EXPECT_EQ(&ds, w.dataSource()) << "the first attachment stays";

    KestavDataSource nameless;
    KESTAVDSControl n;
    // A data source without an object name can be attached, but asking its name then fails with
    // error #5.
    n.SetupInstance(&nameless);
    EXPECT_TRUE(failureOf([&] { n.Name(); }).startsWith(QStringLiteral("Error #5 - Wrapped Data Source Has No Name (KESTAVDSControl) [Property (Get): Name]\r\n  ")));

    QObject notADataSource;
    notADataSource.setObjectName(QStringLiteral("txtNote"));
    KESTAVDSControl bad;
    // Wrapping an object that is not a data source fails with error #13 and leaves the wrapper
    // unattached.
    EXPECT_EQ(QStringLiteral("Error #13 - Wrapped Data Source Not Set (KESTAVDSControl) [Sub: SetupInstance]\r\n  Type mismatch: txtNote is not a data source."),
              failureOf([&] { bad.SetupInstance(&notADataSource); }));
    EXPECT_EQ(nullptr, bad.dataSource());
}

TEST_F(DSControlTest, TheCollectionKeysWrappersByNameAndReportsInItsOwnTerms) {
    activateBills();
    KESTAVDSControls col;
    // Each wrapper is keyed by its data source's object name.
    for (KestavDataSource* ds : {bills.get(), orders.get(), lines.get()}) col.Add(ds);
    EXPECT_EQ(3, col.Count());
    EXPECT_EQ(orders.get(), col.item(QStringLiteral("adslxfbh"))->dataSource()) << "keys ignore case";
    // Numeric indexes start at 1: item 3 is the third source added.
    EXPECT_EQ(lines.get(), col.item(3)->dataSource());
    EXPECT_EQ(col.Item(1), col.NewEnum().first());
    // Collection failures use their own layout: class, member, argument, a blank line, then the
    // reason, with no error-number head.
    EXPECT_EQ(QStringLiteral("Collection Class: KESTAVDSControls\r\nProperty: (Get) Item\r\nArgument: vntIndexKey = \"adsNone\"\r\n\r\n"
                             "Invalid procedure call or argument: no entry has the key adsNone."),
              failureOf([&] { col.Item(QStringLiteral("adsNone")); }));
    // Adding a source whose key is already present fails with a report indented by two spaces, and
    // the count stays at three.
    const QString dup = failureOf([&] { col.Add(bills.get()); });
    EXPECT_TRUE(dup.startsWith(QStringLiteral("  Collection Class: KESTAVDSControls\r\n  Function: AddHelper (does the work for \"Add\")\r\n"
                                              "  Argument Signature: ByVal ds As KestavDataSource\r\n  Return Type: KESTAVDSControl\r\n\r\n  ")))
        << dup.toStdString();
    EXPECT_EQ(3, col.Count());
    // Removing by key shifts the later entries down, so lines moves from index 3 to 2.
    col.Remove(QStringLiteral("adsLXFBH"));
    EXPECT_EQ(lines.get(), col.item(2)->dataSource());
    // An index past the end also fails, reported with the numeric argument.
    EXPECT_TRUE(failureOf([&] { col.Remove(7); }).startsWith(QStringLiteral("Collection Class: KESTAVDSControls\r\nSub: Remove\r\nArgument: vntIndexKey = 7\r\n\r\n")));
}

TEST_F(DSControlTest, FunctionalCurrencyDecimalsComeFromTheCompanyAndTheSession) {
    KESTAVSystemManager sm;
    EXPECT_EQ(QStringLiteral("USD"), link->functionalCurrency());
    // The link's functional currency is USD, but asking for its decimals throws until the company
    // defines that currency.
    EXPECT_THROW(sm.FunctionalCurrencyDecimals(mgr.Session(), link), UiError) << "USD is not set up yet";
    // Defines USD with two decimals in the company, which the next call then answers.
    ASSERT_TRUE(kv::company::putCurrency(link->link(), {"USD", "US dollar", 2}).ok());
    EXPECT_EQ(2, sm.FunctionalCurrencyDecimals(mgr.Session(), link));
    // A null link throws rather than answering a default.
    EXPECT_THROW(sm.FunctionalCurrencyDecimals(mgr.Session(), nullptr), UiError);
}

}  // namespace
