// The bill header of the freight bill screen at work over a fresh demo site
// (screen_fixture.h): recalling a bill by typing its number, a new bill's
// defaults, the vendor and amount checks, Save with its header checks and
// its storing, Delete, the entry modes, the save-changes question on closing
// and Print.  Messages are read from the session's error display and the
// message service's log; what is stored is read through a second session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "error_display.h"
#include "filter_text.h"
#include "kestav_collections.h"
#include "kestav_control.h"
#include "kestav_view_list.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "program_registry.h"
#include "run_program.h"
#include "screen_fixture.h"
#include "view_harness.h"

using kv::lx2000::KESTAVLX2000UICtrl;
using kv::ui::KestavDataSource;
using kv::ui::KestavFieldEditControl;
using kv::ui::KestavSessionMgr;

namespace {

// Fixture helpers read and write records through reader(), a session kept apart from the screen's,
// so a check of what is stored never rests on what the screen shows. severities and texts gather
// whatever readErrors captures, and each test clears them before the step it checks.
class HeaderTest : public screentest::ScreenFixture {
protected:
    // The next error display shown is read into severities, "severity:number"
    // per message (E error, W warning), and texts.
    void readErrors() {
        // The answer accepts any dialog it meets, but only an ErrorDisplayDialog has its rows
        // read.
        messages.answerDialog([this](QDialog* d) {
            if (auto* display = qobject_cast<kv::ui::ErrorDisplayDialog*>(d)) {
                for (int i = 0; i < display->list()->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* item = display->list()->topLevelItem(i);
                    // Column 0 holds the severity word, of which only the first letter is kept,
                    // and column 1 holds the number. A warning numbered 4556 therefore reads
                    // "W:4556", the form the cases expect.
                    severities << QStringLiteral("%1:%2").arg(item->text(0).left(1), item->text(1));
                    texts << item->text(2);
                }
            }
            // Accepted is returned for every dialog, so the answer never leaves a display open.
            return int(QDialog::Accepted);
        });
    }
    // The freight, charges and amount labels joined by single spaces, so a bill's totals compare
    // as one string such as "1200.000 240.000 1440.000".
    QString labels() {
        return ctl->lblTotalFreight->text() + QLatin1Char(' ') + ctl->lblTotalCharges->text() + QLatin1Char(' ') +
               ctl->lblTotalAmount->text();
    }
    // A stored record's field, read apart from the screen ("" when there is none).
    std::string stored(const char* viewId, const std::vector<std::pair<const char*, std::string>>& key,
                       const char* field) {
        // The view opens on the reader session, not the screen's, so only committed records are
        // seen.
        vtest::View v(reader(), viewId);
        // Starts from an initialised record so that only the given key fields are set before the
        // read.
        v.op(KV_OP_INIT);
        for (const auto& [name, text] : key) v.put(name, text, false);
        // Any nonzero read status gives the empty string, so callers test for absence with
        // .empty().
        return v.op(KV_OP_READ) == 0 ? v.get(field) : std::string();
    }
    // Changes one field of a stored bill behind the screen's back: read it by FREIGHTNO, put the
    // field, update. Each step must return 0.
    void storeBill(const char* bill, const char* field, const char* text) {
        vtest::View v(reader(), "LX0300");
        v.op(KV_OP_INIT);
        v.put("FREIGHTNO", bill, false);
        ASSERT_EQ(0, v.op(KV_OP_READ));
        ASSERT_EQ(0, v.put(field, text, false));
        ASSERT_EQ(0, v.op(KV_OP_UPDATE));
    }
    // Counts a bill's records in a view: fetches until the status is nonzero and counts the
    // fetches that returned 0. A bill with no records gives 0.
    int count(const char* viewId, const std::string& bill) {
        vtest::View v(reader(), viewId);
        // The FREIGHTNO equality filter is built as Qt text and passed to browse as UTF-8.
        v.browse(kv::ui::filter_text::equals(QStringLiteral("FREIGHTNO"), QString::fromStdString(bill))
                     .toUtf8()
                     .constData());
        int n = 0;
        for (int16_t s = v.op(KV_OP_FETCH); s == 0; s = v.op(KV_OP_FETCH)) ++n;
        return n;
    }
    // Adds a purchase order to the bill on the screen as the orders tab does.
    void addOrder(const QString& po) {
        // Typing the order number loads that order. Only when this leaves no unposted revisions on
        // the detail source is the number set on the order header and DetailInsert called, which
        // must succeed.
        type(QStringLiteral("fecPoNumber"), po);
        if (!ctl->adsLXFBD->unpostedRevisions()) {
            ctl->adsLXFBH->fields()->Item(QStringLiteral("PONUMBER"))->setValue(po);
            ASSERT_TRUE(ctl->landedCost()->DetailInsert(po));
        }
    }
    // Closing asks nothing: there are no unsaved changes.
    bool closesWithoutAsking() {
        // The first shown() empties the message log, so the second sees only what QueryCloseUIApp
        // raised.
        shown();
        const bool closes = ctl->QueryCloseUIApp();
        // True only when the screen agrees to close and showed nothing on the way, that is, no
        // save question was asked.
        return closes && shown().isEmpty();
    }

    QStringList severities, texts;
};

// Each demo bill is recalled by typing its number. closesWithoutAsking runs in every case, so
// recalling a bill must leave no pending change behind.
TEST_F(HeaderTest, TypingABillsNumberRecallsItWithItsTotalsInEditMode) {
    struct Case {
        const char* bill;
        const char* desc;
        const char* labels;
        const char* firstOrder;
    };
    const Case cases[] = {
        {"FB5001", "Ocean freight, Pacific Trading", "1200.000 240.000 1440.000", "PO1001"},
        {"FB5002", "Mixed container, Pacific Trading and Nordic Housewares", "2400.000 395.000 2795.000", "PO1001"},
    };
    // Both bills have PO1001 as the first order on the order header after the recall.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bill);
        type(QStringLiteral("fecFreightNo"), QLatin1String(c.bill));
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")), QLatin1String(c.desc));
        EXPECT_EQ(ctl->fecFreightDesc->text(), QLatin1String(c.desc));
        EXPECT_EQ(labels(), QLatin1String(c.labels));
        EXPECT_EQ(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")), QLatin1String(c.firstOrder));
        // The Save button reading &Save rather than &Add marks a stored bill under edit.
        EXPECT_EQ(ctl->APP_Save_Button->text(), QStringLiteral("&Save"));
        for (const char* name : {"APP_Save_Button", "APP_Delete_Button", "cmdPost", "fecFreightAmt"})
            EXPECT_TRUE(enabled(name)) << name;
        EXPECT_FALSE(ctl->fecFreightAmt->readOnly());
        EXPECT_TRUE(closesWithoutAsking());
    }
    // No message at all was shown across both recalls and both close queries.
    EXPECT_TRUE(shown().isEmpty());
}

// FB5001 is recalled first, so the new bill starts over a screen that still holds another bill's
// values.
TEST_F(HeaderTest, ANewNumberStartsAnEmptyBillWithTheOptionsDefaultsAndTheSessionDate) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7000"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), QStringLiteral("FB7000"));
    // Nothing of the bill recalled before is carried into the new one.
    for (const auto& [field, expected] : {std::pair{"DESC", ""}, {"FREIGHTAMT", "0.000"}, {"WARFAMT", "0.000"},
                                          {"TOTVOL", "0.0000"}, {"ALLPOAMT", "0.000"}, {"POSTED", "0"}})
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QLatin1String(field)), QLatin1String(expected)) << field;
    // The options' vendors (fields 5 to 11), basis (12) and the session date.
    for (const auto& [field, expected] :
         {std::pair{"FRGHTVEND", "FRT100"}, {"DUTYVEND", "CUS200"}, {"INSURVEND", "INS300"}, {"EXCISEVEND", "EXC400"},
          {"WARFVEND", "PRT500"}, {"DELIVEND", "DLV600"}, {"MISCVEND", "DLV600"}, {"DISTTYPE", "0"}})
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QLatin1String(field)), QLatin1String(expected)) << field;
    // The date field is compared as a QDate value, not as display text.
    EXPECT_EQ(ctl->adsLXFBC->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate(), QDate(2026, 12, 13));
    EXPECT_EQ(labels(), QStringLiteral("0.000 0.000 0.000"));
    EXPECT_TRUE(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).isEmpty());
    // &Add means the bill is not stored yet. Delete and Post stay disabled until it is.
    EXPECT_EQ(ctl->APP_Save_Button->text(), QStringLiteral("&Add"));
    EXPECT_TRUE(enabled("APP_Save_Button"));
    EXPECT_FALSE(enabled("APP_Delete_Button"));
    EXPECT_FALSE(enabled("cmdPost"));
    // The defaults are filled without a message, unlike the same values typed by a user.
    EXPECT_TRUE(shown().isEmpty()) << "the defaults are not checked as a user's entry";
}

// Every case runs on the single new bill FB7000. After a rejected entry the field keeps the last
// accepted value, so the cases depend on their order.
TEST_F(HeaderTest, VendorsAreCheckedAgainstThePayablesVendorsAsTheyAreTyped) {
    struct Case {
        const char* control;
        const char* field;
        const char* typed;
        const char* kept;
        const char* errors;
    };
    const Case cases[] = {
        {"fecFreightVendor", "FRGHTVEND", "NOPE", "FRT100", "E:4555"},
        {"fecFreightVendor", "FRGHTVEND", "OLD900", "FRT100", "E:4563"},
        {"fecFreightVendor", "FRGHTVEND", "", "FRT100", "E:4555"},
        {"fecInsurVendor", "INSURVEND", "NOPE", "INS300", "E:4555"},
        {"fecExciseVendor", "EXCISEVEND", "OLD900", "EXC400", "E:4563"},
        {"fecDutyVendor", "DUTYVEND", "SUP010", "SUP010", ""},
        // A blank duty or excise vendor only warns.
        {"fecDutyVendor", "DUTYVEND", "", "", "W:4555"},
        {"fecExciseVendor", "EXCISEVEND", "", "", "W:4555"},
        // Wharfage, delivery and miscellaneous vendors are not looked up.
        {"fecWarfVendor", "WARFVEND", "NOPE", "NOPE", ""},
        {"fecMiscVendor", "MISCVEND", "OLD900", "OLD900", ""},
    };
    // FB7000 is a new number, so the vendors start from the options' defaults, FRT100 for freight.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7000"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.typed + "'");
        // Only severities is cleared, because no case here reads texts.
        severities.clear();
        // The answer is queued only when a display is expected. An unexpected display finds no
        // answer, and an expected one that never comes leaves a pending answer, caught below.
        if (*c.errors) readErrors();
        type(QLatin1String(c.control), QLatin1String(c.typed));
        // Example: typing NOPE into the freight vendor gives E:4555 and leaves FRGHTVEND at
        // FRT100. A blank duty vendor gives only W:4555 and is kept blank.
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QLatin1String(c.field)), QLatin1String(c.kept));
        EXPECT_EQ(ctl->findChild<KestavFieldEditControl*>(QLatin1String(c.control))->text(), QLatin1String(c.kept))
            << "the control shows the field's value";
        EXPECT_EQ(severities.join(QLatin1Char(' ')), QLatin1String(c.errors));
        // Every queued answer must have been used by exactly the display that case expected.
        EXPECT_EQ(messages.pendingAnswers(), 0);
    }
}

// Each case stores a different freight vendor on FB5001 and then edits the freight amount, so the
// check runs against the vendor as stored.
TEST_F(HeaderTest, APositiveFreightAmountIsCheckedAgainstTheFreightVendor) {
    struct Case {
        const char* freightVendor;
        const char* typed;
        const char* kept;
        const char* errors;
    };
    const Case cases[] = {
        {"OLD900", "500", "1200.000", "E:4563"},
        {"GONE77", "500", "1200.000", "E:4555"},
        {"FRT100", "500", "500.000", ""},
        // Zero or less is accepted with a warning (posting refuses it later).
        {"OLD900", "0", "0.000", "W:4556"},
        {"OLD900", "-5", "-5.000", "W:4556"},
    };
    // Example: with vendor OLD900, typing 500 gives E:4563 and keeps the stored 1200.000. Typing 0
    // is taken as 0.000 with W:4556.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.freightVendor) + ", " + c.typed);
        // Written through the reader session; the screen sees it only after it reads FB5001 again.
        storeBill("FB5001", "FRGHTVEND", c.freightVendor);
        // Going to FB5002 and back makes the screen read FB5001 again, with the vendor just
        // stored.
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5002"));
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
        // The duty vendor typed last leaves an active vendor in the vendor
        // view: the freight amount's check must not take it.
        type(QStringLiteral("fecDutyVendor"), QStringLiteral("SUP020"));
        // Both lists are cleared because the warning case below also checks the message text.
        severities.clear();
        texts.clear();
        if (*c.errors) readErrors();
        // The amount is typed after the duty vendor, so a check that reused the vendor view's last
        // record would see SUP020 instead of the bill's freight vendor.
        type(QStringLiteral("fecFreightAmt"), QLatin1String(c.typed));
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTAMT")), QLatin1String(c.kept));
        EXPECT_EQ(severities.join(QLatin1Char(' ')), QLatin1String(c.errors));
        // The warning's text must begin with the screen's UI text 4002.
        if (QLatin1String(c.errors) == QLatin1String("W:4556")) {
            EXPECT_TRUE(texts.value(0).startsWith(ctl->uiText(4002))) << texts.value(0).toStdString();
        }
        // Leave the bill unchanged for the next case.
        ctl->adsLXFBC->Read();
    }
}

// Cases run in order on fresh numbers. Each failing case leaves its entries unsaved, and the next
// number typed has to dismiss them.
TEST_F(HeaderTest, SaveRunsEveryHeaderCheckAndStoresNothingWhenOneFails) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed;  // control name, text
        const char* errors;
    };
    // The bill's total volume and weight are the sums of its lines': a bill
    // without lines has nothing to spread and saves; one whose lines have no
    // measure of its basis does not.
    const Case cases[] = {
        {"all good, zero charges, no lines yet", {}, ""},
        {"no number", {{"fecFreightNo", ""}}, "E:4553"},
        {"no date", {{"fecFreightDt", ""}}, "E:4554"},
        {"negative charges", {{"fecFreightExAmt", "-1"}, {"fecDeliveryAmt", "-2"}, {"fecWarfAmt", "-3"}},
         "E:4556 E:4556 E:4556"},
        {"lines with a volume, by volume", {{"fecPoNumber", "PO1002"}}, ""},
        {"lines with a weight (the tiles), by weight", {{"fecDistType", "1"}, {"fecPoNumber", "PO1001"}}, ""},
        // Last: its lines stay on the screen, not saved.
        {"lines without a weight, by weight", {{"fecDistType", "1"}, {"fecPoNumber", "PO1002"}}, "E:4556"},
    };
    // n gives each case its own number, FB7001, FB7002 and so on, padded to two digits, so one
    // case's stored bill never counts toward another's.
    int n = 0;
    // Tells the next case whether the previous one left entries that will raise the save question.
    bool leftUnsaved = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is padded to two digits with '0', so case 1 is FB7001.
        const QString bill = QStringLiteral("FB70%1").arg(++n, 2, 10, QLatin1Char('0'));
        // The bill the previous case could not save is dropped when asked.
        if (leftUnsaved) messages.answerMessage(QMessageBox::No);
        type(QStringLiteral("fecFreightNo"), bill);
        for (const auto& [name, text] : c.typed) {
            // The basis is picked from its list and the date cleared as values.
            if (QLatin1String(name) == QLatin1String("fecDistType")) ctl->fecDistType->setValue(QString::fromLatin1(text).toInt());
            else if (QLatin1String(name) == QLatin1String("fecFreightDt")) ctl->fecFreightDt->setValue(QDate());
            else type(QLatin1String(name), QLatin1String(text));
        }
        // Cleared before Save so only the errors Save raises are compared.
        severities.clear();
        if (*c.errors) readErrors();
        // Save runs every header check, so the negative-charges case reports E:4556 three times,
        // once per amount.
        click(QStringLiteral("APP_Save_Button"));
        EXPECT_EQ(severities.join(QLatin1Char(' ')), QLatin1String(c.errors));
        // Adding the count under an empty number catches a bill stored without its number. A
        // failing Save must leave 0 records and a passing one exactly 1.
        EXPECT_EQ(count("LX0300", bill.toStdString()) + count("LX0300", ""), *c.errors ? 0 : 1);
        // A failed save leaves the button on &Add because nothing was stored.
        EXPECT_EQ(ctl->APP_Save_Button->text(), *c.errors ? QStringLiteral("&Add") : QStringLiteral("&Save"));
        // The override cursor must be restored on the failing paths as well as the passing one.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed on";
        // A bill whose only entry was its number (cleared) holds nothing to save.
        leftUnsaved = *c.errors && std::any_of(c.typed.begin(), c.typed.end(), [](const auto& t) {
            return QLatin1String(t.first) != QLatin1String("fecFreightNo");
        });
    }
    // Every No queued for a save question was consumed.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// Two orders are saved onto FB7100 in two steps. The bill's all-order totals must then be the sums
// over both stored orders, not just the last one saved.
TEST_F(HeaderTest, AfterASaveTheBillHoldsTheSumsOverAllItsStoredOrders) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7100"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("600"));
    addOrder(QStringLiteral("PO1002"));
    click(QStringLiteral("APP_Save_Button"));
    // On failure the shown messages are printed to explain why the order was not stored.
    ASSERT_EQ(count("LX0301", "FB7100"), 1) << shown().join(QLatin1Char('\n')).toStdString();
    // Init clears the order header so a second order can be added to the same bill.
    ctl->adsLXFBH->Init();
    addOrder(QStringLiteral("PO1001"));
    click(QStringLiteral("APP_Save_Button"));
    ASSERT_EQ(count("LX0301", "FB7100"), 2);

    // The sums computed here from the stored orders, apart from the screen.
    auto sum = [&](const char* field) {
        // Reads each stored order's field through the reader session and adds them. A missing
        // order gives "" and stod throws, which fails the test.
        double total = 0;
        for (const char* po : {"PO1001", "PO1002"})
            total += std::stod(stored("LX0301", {{"FREIGHTNO", "FB7100"}, {"PONUMBER", po}}, field));
        return total;
    };
    const std::pair<const char*, const char*> totals[] = {
        {"ALLPOVOL", "POVOLUME"}, {"ALLPOWGT", "POWEIGHT"}, {"ALLPOAMT", "POAMOUNT"}};
    // Checking that the amount sum is positive keeps both sides from matching trivially at zero.
    EXPECT_GT(sum("POAMOUNT"), 0);
    for (const auto& [billField, orderField] : totals)
        EXPECT_DOUBLE_EQ(std::stod(stored("LX0300", {{"FREIGHTNO", "FB7100"}}, billField)), sum(orderField))
            << billField;

    // Recalled, the bill shows them on the summary page.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    // Recalling FB5001 first, then FB7100, makes the screen read FB7100 from storage instead of
    // keeping its values in memory.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7100"));
    EXPECT_DOUBLE_EQ(ctl->fecAllPOAmount->text().toDouble(), sum("POAMOUNT"));
    // Freight is the typed 600 and the charges are 0, so the amount is also 600.000.
    EXPECT_EQ(labels(), QStringLiteral("600.000 0.000 600.000"));
}

// A forked child saves the bill and is killed partway through. The parent then checks that the
// save left nothing behind.
TEST_F(HeaderTest, AProcessDyingBetweenTheOrderAndTheBillStoresNeither) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7200"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("600"));
    addOrder(QStringLiteral("PO1002"));
    // The child inherits the screen with its unsaved bill and open sessions. The parent touches
    // nothing until the child has ended.
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child only, the first insert reported by the order header source ends the process
        // with status 3, after the order is inserted but before the bill is.
        QObject::connect(ctl->adsLXFBH, &KestavDataSource::OnRecordChanged, ctl->adsLXFBH,
                         [](int reason, kv::ui::KestavField*, kv::ui::KestavFields*) {
                             if (reason == KestavDataSource::ReasonInsert) _exit(3);
                         });
        ctl->APP_Save_Button->click();
        // Status 4 means Save returned without ever reporting an insert on the order source.
        _exit(4);  // never reached the point between the order and the bill
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    // The parent waits for this exact child so its exit status can be read.
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    // Only status 3 shows the process died at the intended point. Any other status makes the
    // storage checks below meaningless.
    ASSERT_EQ(3, WEXITSTATUS(status)) << "the child did not stop between the order and the bill";
    // No bill, order or lines may be stored under FB7200, so the order the child had inserted must
    // not have been kept.
    EXPECT_EQ(count("LX0300", "FB7200"), 0);
    EXPECT_EQ(count("LX0301", "FB7200"), 0);
    EXPECT_EQ(count("LX0302", "FB7200"), 0);
}

// FB5001 has one order, so deleting it removes the bill too. FB5002 has two, so one order stays.
TEST_F(HeaderTest, DeletingTheOnlyOrderDeletesTheBill) {
    struct Case {
        const char* bill;
        int ordersLeft;
    };
    for (const Case& c : {Case{"FB5001", 0}, Case{"FB5002", 1}}) {
        SCOPED_TRACE(c.bill);
        type(QStringLiteral("fecFreightNo"), QLatin1String(c.bill));
        // Taken before the delete, this is the order the delete removes.
        const QString deleted = value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER"));
        // Answers the delete question with Yes.
        messages.answerMessage(QMessageBox::Yes);  // the order's delete question
        // Empties the log so that `asked` holds only the delete question.
        shown();
        ctl->APP_Delete_Button->click();
        // If the answer is still pending, no question was shown. The answer is dropped and
        // scripted mode is set again, and the size check below then fails.
        if (messages.pendingAnswers()) {  // no question was asked
            messages.reset();
            messages.setScripted(true);
        }
        // The question says so when the bill goes with its last order.
        const QStringList asked = shown();
        ASSERT_EQ(asked.size(), 1);
        const QString whole = QStringLiteral("It is the only purchase order of freight bill %1: the freight bill is "
                                             "deleted with it.").arg(QLatin1String(c.bill));
        // The note about the bill going with its order appears only when no order remains.
        EXPECT_EQ(asked[0].endsWith(whole), c.ordersLeft == 0) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Remove purchase order %1 and its lines").arg(deleted)))
            << asked[0].toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed on";
        // The stored orders and the bill must match what the case expects.
        EXPECT_EQ(count("LX0301", c.bill), c.ordersLeft);
        EXPECT_EQ(count("LX0300", c.bill), c.ordersLeft ? 1 : 0);
        EXPECT_TRUE(stored("LX0301", {{"FREIGHTNO", c.bill}, {"PONUMBER", deleted.toStdString()}}, "PONUMBER").empty());
        if (c.ordersLeft) {
            EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), QLatin1String(c.bill));
            EXPECT_FALSE(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).isEmpty());
            // The order now on the screen must be the one that is left, not the deleted one.
            const std::string left = value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).toStdString();
            EXPECT_NE(left, deleted.toStdString());
            // The stored bill's all-order totals are those of the order left.
            for (const auto& [billField, orderField] : {std::pair{"ALLPOVOL", "POVOLUME"}, std::pair{"ALLPOWGT", "POWEIGHT"},
                                                        std::pair{"ALLPOAMT", "POAMOUNT"}})
                EXPECT_DOUBLE_EQ(std::stod(stored("LX0300", {{"FREIGHTNO", c.bill}}, billField)),
                                 std::stod(stored("LX0301", {{"FREIGHTNO", c.bill}, {"PONUMBER", left}}, orderField)))
                    << billField;
        } else {
            // The bill's lines go with it.
            EXPECT_EQ(count("LX0302", c.bill), 0);
            EXPECT_TRUE(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")).isEmpty());
            EXPECT_EQ(ctl->APP_Save_Button->text(), QStringLiteral("&Add"));
            EXPECT_FALSE(enabled("APP_Delete_Button"));
            EXPECT_EQ(labels(), QStringLiteral("0.000 0.000 0.000"));
            // A new bill with its defaults, as the screen opens: nothing to save.
            for (const auto& [field, expected] :
                 {std::pair{"FRGHTVEND", "FRT100"}, {"DUTYVEND", "CUS200"}, {"INSURVEND", "INS300"},
                  {"EXCISEVEND", "EXC400"}, {"WARFVEND", "PRT500"}, {"DELIVEND", "DLV600"}, {"MISCVEND", "DLV600"},
                  {"DISTTYPE", "0"}, {"FREIGHTDT", "2026-12-13"}, {"DESC", ""}, {"FREIGHTAMT", "0.000"}})
                EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QLatin1String(field)), QLatin1String(expected)) << field;
            EXPECT_EQ(ctl->fecFreightVendor->text(), QStringLiteral("FRT100"));
            // The screen is back to an untouched new bill, so closing asks nothing.
            EXPECT_TRUE(closesWithoutAsking());
            // Typing a number starts that bill.
            recall(QStringLiteral("FB7400"));
            EXPECT_EQ(ctl->APP_Save_Button->text(), QStringLiteral("&Add"));
            EXPECT_TRUE(enabled("APP_Save_Button"));
        }
    }
}

// The order's vendor, date and figures are shown, not typed, on a bill that
// can change too: a typed figure would give way to the lines' sum at Save.
TEST_F(HeaderTest, TheOrdersVendorDateAndFiguresAreShownNotTyped) {
    // A stored, unposted bill is used, so Save is enabled and only the order fields are read-only.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    ASSERT_TRUE(enabled("APP_Save_Button"));
    for (const char* name : {"fecVendorName", "fecPODate", "fecPoVolume", "fecPoWeight", "fecPOFreight",
                             "fecPOCharges", "fecPOAmount", "fecPODuty", "fecPOInsur", "fecPOExcise"}) {
        auto* f = ctl->findChild<KestavFieldEditControl*>(QLatin1String(name));
        ASSERT_NE(nullptr, f) << name;
        EXPECT_TRUE(f->readOnly()) << name;
    }
    const QString freight = ctl->fecPOFreight->text();
    // The harness refuses to type into a read-only control and throws UiError. The control's text
    // stays as it was.
    EXPECT_THROW(type(QStringLiteral("fecPOFreight"), QStringLiteral("5")), kv::ui::UiError);
    EXPECT_EQ(freight, ctl->fecPOFreight->text());
    EXPECT_FALSE(ctl->fecFreightAmt->readOnly()) << "the bill's own fields stay open";
}

TEST_F(HeaderTest, APostedBillIsShownReadOnly) {
    // POSTED is set behind the screen before the recall, so the screen opens the bill already
    // posted.
    storeBill("FB5001", "POSTED", "1");
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    EXPECT_EQ(labels(), QStringLiteral("1200.000 240.000 1440.000"));
    for (const char* name : {"APP_Save_Button", "APP_Delete_Button", "cmdPost", "fecFreightAmt", "fecFreightVendor"})
        EXPECT_FALSE(enabled(name)) << name;
    for (KestavFieldEditControl* f : {ctl->fecFreightDesc, ctl->fecFreightAmt, ctl->fecTotVolume})
        EXPECT_TRUE(f->readOnly()) << f->objectName().toStdString();
    EXPECT_FALSE(ctl->fecPoNumber->entryEnabled());
    EXPECT_FALSE(ctl->fecPoNumber->finderEnabled());
    // Everything: the wharfage, delivery and miscellaneous vendors and their
    // finders too, and Refresh (it would store recomputed lines).
    const std::pair<const char*, KestavFieldEditControl*> vendors[] = {
        {"fecWarfVendor", ctl->fecWarfVendor}, {"fecDeliVendor", ctl->fecDeliVendor}, {"fecMiscVendor", ctl->fecMiscVendor}};
    for (const auto& [name, f] : vendors) {
        // Typing into any of these vendor controls throws, just as for the other header fields.
        EXPECT_THROW(type(QLatin1String(name), QStringLiteral("SUP010")), kv::ui::UiError) << name;
        EXPECT_TRUE(f->readOnly()) << name;
        EXPECT_TRUE(f->finderButton()->isHidden()) << name;
    }
    // Refresh is disabled as well, so clicking it through the harness throws.
    EXPECT_THROW(click(QStringLiteral("cmdRefresh")), kv::ui::UiError);
    EXPECT_FALSE(enabled("cmdRefresh"));
    // The stored wharfage vendor is unchanged, so none of the attempts above reached storage.
    EXPECT_EQ(stored("LX0300", {{"FREIGHTNO", "FB5001"}}, "WARFVEND"), "PRT500");
    // An unposted bill afterwards is editable again.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5002"));
    EXPECT_TRUE(enabled("APP_Save_Button"));
    EXPECT_TRUE(enabled("cmdPost"));
    EXPECT_TRUE(enabled("cmdRefresh"));
    EXPECT_TRUE(ctl->fecPoNumber->entryEnabled());
    EXPECT_TRUE(ctl->fecPoNumber->finderEnabled());
    for (const auto& [name, f] : vendors) {
        EXPECT_FALSE(f->readOnly()) << name;
        EXPECT_FALSE(f->finderButton()->isHidden()) << name;
    }
    // Typing now succeeds, which shows the vendors were closed only while the bill was posted.
    type(QStringLiteral("fecWarfVendor"), QStringLiteral("SUP010"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("WARFVEND")), QStringLiteral("SUP010"));
}

// Creates a user whose group lacks the bills' resource, then reopens the screen in that user's
// session.
TEST_F(HeaderTest, AUserWhoMayOnlyReadSeesEveryBillReadOnly) {
    // VIEWER: a member of a group without the bills' resource (read only).
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"user", "add", siteDir(), "VIEWER"},
          std::vector<std::string>{"group", "add", siteDir(), "DEMO", "READERS", "LXEXPORT"},
          std::vector<std::string>{"user", "assign", siteDir(), "DEMO", "VIEWER", "READERS"}}) {
        // Each command is run as lxadmin followed by its arguments, in the fixture's temporary
        // folder, and must exit with 0.
        std::vector<std::string> command = {LXADMIN_PATH};
        command.insert(command.end(), args.begin(), args.end());
        const kvtest::Ran r = kvtest::runProgram(dir.path().toStdString(), command);
        ASSERT_EQ(r.exit, 0) << r.out << r.err;
    }
    // The screen is closed before its session handle is replaced.
    ctl->CloseUIApp();
    KvSession* viewer = nullptr;
    // On failure, kvLastSignOnError explains why the sign-on failed.
    ASSERT_EQ(0, kvSignOn(siteDir().c_str(), "DEMO", "VIEWER", nullptr, &viewer)) << kvLastSignOnError();
    // The viewer's session is shared with the session manager, and the handle built from it is
    // what the screen opens on.
    ctl->setObjectHandle(KestavSessionMgr::makeHandle(QString::fromStdString(siteDir()), QStringLiteral("DEMO"),
                                                      QStringLiteral("VIEWER"), KestavSessionMgr::shareSession(viewer)));
    ctl->OpenUIApp();
    // Opening must succeed for a read-only user. Any message shown is printed if it does not.
    ASSERT_TRUE(ctl->UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
    recall(QStringLiteral("FB5001"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")), QStringLiteral("Ocean freight, Pacific Trading"));
    EXPECT_EQ(labels(), QStringLiteral("1200.000 240.000 1440.000"));
    // An unposted bill, yet nothing of it can be changed.
    for (KestavFieldEditControl* f : {ctl->fecFreightDesc, ctl->fecFreightAmt, ctl->fecFreightVendor})
        EXPECT_TRUE(f->readOnly()) << f->objectName().toStdString();
    EXPECT_FALSE(ctl->fecPoNumber->entryEnabled());
    // For this user, Save, Delete and Post are hidden, not just disabled.
    for (const char* name : {"APP_Save_Button", "APP_Delete_Button", "cmdPost"}) EXPECT_FALSE(visible(name)) << name;
    // The screen is closed first, then the session is unshared and signed off, so the screen never
    // holds a session already gone.
    ctl->CloseUIApp();
    KestavSessionMgr::unshareSession(viewer);
    kvSignOff(viewer);
}

// Typing another number over unsaved changes asks the same question as closing. Each answer leads
// to a different screen and a different set of stored records.
TEST_F(HeaderTest, TypingAnotherNumberOverUnsavedChangesAsksAsOnClosing) {
    struct Case {
        QMessageBox::StandardButton answer;
        const char* shown;  // the bill on the screen afterwards
        int stored;         // FB7300's bill, order and lines stored (each 0 or all)
    };
    const Case cases[] = {
        {QMessageBox::Cancel, "FB7300", 0},
        {QMessageBox::No, "FB5001", 0},
        {QMessageBox::Yes, "FB5001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case reopens the screen, so a bill left over from Cancel does not reach the next
        // case.
        if (ctl->UIAppIsOpen()) ctl->CloseUIApp();
        open();
        // A new bill with an order and its lines, none of it saved.
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7300"));
        type(QStringLiteral("fecFreightDesc"), QStringLiteral("Typed, not saved"));
        type(QStringLiteral("fecFreightAmt"), QStringLiteral("600"));
        addOrder(QStringLiteral("PO1002"));
        // The order's lines are pending revisions, so there really is something to save.
        ASSERT_TRUE(ctl->adsLXFBD->unpostedRevisions());
        shown();
        // Queued before the new number is typed, so it answers the question that typing raises.
        messages.answerMessage(c.answer);
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
        const QStringList log = shown();
        ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log[0].endsWith(
            QStringLiteral("Do you want to save the changes to FB7300 before you go to freight bill FB5001?")))
            << log[0].toStdString();
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), QLatin1String(c.shown));
        EXPECT_EQ(ctl->fecFreightNo->text(), QLatin1String(c.shown)) << "the number control shows the bill";
        EXPECT_EQ(count("LX0300", "FB7300"), c.stored);
        EXPECT_EQ(count("LX0301", "FB7300"), c.stored);
        // Three lines belong to FB7300's order: 3 records with Yes, 0 otherwise.
        EXPECT_EQ(count("LX0302", "FB7300"), 3 * c.stored);
        // After Cancel the screen stays on FB7300 with everything typed, and the remaining checks
        // are skipped.
        if (c.answer == QMessageBox::Cancel) {
            // Everything typed is still there, to be saved or dropped later.
            EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")), QStringLiteral("Typed, not saved"));
            EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());
            continue;
        }
        // The screen shows FB5001 as it is stored, with nothing of FB7300's description.
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")).toStdString(),
                  stored("LX0300", {{"FREIGHTNO", "FB5001"}}, "DESC"));
        // Nothing of FB7300 is left behind to be stored by a later save.
        EXPECT_TRUE(closesWithoutAsking());
        type(QStringLiteral("fecFreightDesc"), QStringLiteral("Saved afterwards"));
        click(QStringLiteral("APP_Save_Button"));
        EXPECT_EQ(stored("LX0300", {{"FREIGHTNO", "FB5001"}}, "DESC"), "Saved afterwards");
        EXPECT_EQ(count("LX0302", "FB7300"), 3 * c.stored);
        // FB5001 keeps its own 4 lines, and saving it stores none of FB7300's.
        EXPECT_EQ(count("LX0302", "FB5001"), 4) << "FB5001 keeps its own lines";
    }
}

TEST_F(HeaderTest, TypingIntoTheBasisChoosesTheEntryOfThatText) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7500"));
    // Typed text is matched without regard to case, so "by volume" chooses basis 0.
    for (const auto& [typed, basis] : {std::pair{"By weight", "1"}, {"by volume", "0"}, {"By quantity", "2"}}) {
        type(QStringLiteral("fecDistType"), QLatin1String(typed));
        EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DISTTYPE")), QLatin1String(basis)) << typed;
        // The control shows the chosen entry's own text, which can differ from what was typed only
        // in case.
        EXPECT_EQ(ctl->fecDistType->text().toLower(), QString::fromLatin1(typed).toLower());
    }
    // A text no entry offers throws UiError listing the entries, and the field keeps the basis
    // chosen last.
    try {
        type(QStringLiteral("fecDistType"), QStringLiteral("By air"));
        ADD_FAILURE() << "a text no entry has was taken";
    } catch (const kv::ui::UiError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Cannot choose \"By air\" in fecDistType: it offers \"By volume\", "
                                                  "\"By weight\", \"By quantity\", \"By cost\"."));
    }
    // Still 2, from "By quantity", the last text accepted.
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DISTTYPE")), QStringLiteral("2"));
    EXPECT_TRUE(shown().isEmpty());
}

// Closing after FB5001's description is changed asks once. Cancel keeps the screen open, No closes
// without storing, and Yes stores the new description.
TEST_F(HeaderTest, ClosingWithChangesAsksToSaveThem) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool closes;
        const char* storedDesc;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, false, "Ocean freight, Pacific Trading"},
        {QMessageBox::No, true, "Ocean freight, Pacific Trading"},
        {QMessageBox::Yes, true, "Changed on the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A case that closed the screen leaves it closed, so it is opened again.
        if (!ctl->UIAppIsOpen()) open();
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
        type(QStringLiteral("fecFreightDesc"), QStringLiteral("Changed on the screen"));
        shown();
        messages.answerMessage(c.answer);
        // QueryCloseUIApp only asks. The close itself is done below, only when it agreed.
        EXPECT_EQ(ctl->QueryCloseUIApp(), c.closes);
        const QStringList log = shown();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].endsWith(QStringLiteral("Do you want to save the changes to FB5001 before you close?")))
            << log[0].toStdString();
        // Read through the reader session, so only Yes changes the stored description.
        EXPECT_EQ(stored("LX0300", {{"FREIGHTNO", "FB5001"}}, "DESC"), c.storedDesc);
        if (c.closes) ctl->CloseUIApp();
        else EXPECT_TRUE(ctl->UIAppIsOpen());
    }
}

// The screen at its minimum size must fit a 1024 by 700 window, and at that size no shown control
// may lie outside its parent or overlap a sibling.
TEST_F(HeaderTest, TheScreenWorksInAWindowOf1024By700) {
    // Room for a window's frame and title around the screen.
    const QSize least = ctl->minimumSize();
    // This leaves at most 1008 pixels of width and 668 of height for the screen.
    EXPECT_LE(least.width(), 1024 - 16);
    EXPECT_LE(least.height(), 700 - 32);
    ctl->resize(least);
    // Processing events lets the layout apply the new size before any geometry is read.
    QApplication::processEvents();
    recall(QStringLiteral("FB5002"));
    // Every control shown lies inside its parent and overlaps no other.
    QList<QWidget*> shownControls;
    // Each app control's wrapped widget is collected, and only the visible ones are kept.
    for (QObject* o : ctl->appControls()->NewEnum()) {
        auto* w = qobject_cast<QWidget*>(static_cast<kv::tmpl::KESTAVControl*>(o)->wrappedControl());
        if (w && w->isVisible()) shownControls << w;
    }
    // More than 30 visible controls must be found, so the layout checks below are not passing over
    // an almost empty set.
    ASSERT_GT(shownControls.size(), 30);
    for (QWidget* w : shownControls) {
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* other : shownControls) {
            // Only siblings are compared, because a widget's geometry is relative to its own
            // parent.
            if (other != w && other->parentWidget() == w->parentWidget()) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
    // The grid shows its lines (and scrolls for more).
    EXPECT_GE(ctl->avlPODetail->table()->viewport()->height(), 4 * 22);
    // Saves an image of the screen at its minimum size.
    screenshot(QStringLiteral("screen-minimum"));
}

TEST_F(HeaderTest, PrintLaunchesTheReportInTheScreensSession) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5002"));
    QString parameters;
    QWidget* over = nullptr;
    // A program registered under LX5000 records the parameters and the parent it is launched with,
    // instead of running the real report.
    kv::ui::programs::registerProgram(QStringLiteral("LX5000"),
                                      [&](const kv::ui::UiLaunch& l, const QString&, QWidget* parent) {
                                          parameters = l.parameters;
                                          over = parent;
                                          return QStringLiteral("FREIGHTNO=FB5002\n");
                                      });
    // Print is started through the menu handler rather than the button.
    ctl->menuPrint();
    // The parameters begin with the bill's key line, here "FREIGHTNO=FB5002".
    EXPECT_TRUE(parameters.startsWith(QStringLiteral("FREIGHTNO=FB5002\n"))) << parameters.toStdString();
    // The session's handle follows: the report opens this session.
    for (const char* key : {"SITE=", "COMPANY=DEMO", "USER=ADMIN", "SESSION="})
        EXPECT_TRUE(parameters.contains(QLatin1String(key))) << key;
    // The launched program gets the screen's window as its parent.
    EXPECT_EQ(over, ctl->window());
    QObject* self = ctl.get();
    // CreateFieldEdit, given the bill's number, returns that same number while the program above
    // is registered.
    EXPECT_EQ(ctl->CreateFieldEdit(&self, QStringLiteral("FB5002")), QStringLiteral("FB5002"));
    // The registration is removed so that later tests run the real program.
    kv::ui::programs::unregisterProgram(QStringLiteral("LX5000"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(HeaderTest, TheReportProgramOpensTheBillInTheScreensSession) {
    // The registered report program itself: its preview is closed as soon as it shows.
    QTimer closer;
    bool previewed = false;
    // Every 50 ms the timer looks for a modal widget. It records whether the title names FB5002
    // and rejects the dialog so the call can return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewed = modal->windowTitle().contains(QStringLiteral("FB5002"));
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        }
    });
    closer.start(50);
    QObject* self = ctl.get();
    // The real report program opens its preview for FB5002 and returns the number once the preview
    // is closed.
    EXPECT_EQ(ctl->CreateFieldEdit(&self, QStringLiteral("FB5002")), QStringLiteral("FB5002"));
    EXPECT_TRUE(previewed);
    // A bill the report does not find returns no number.
    EXPECT_EQ(ctl->CreateFieldEdit(&self, QStringLiteral("FB9999")), QString());
    EXPECT_TRUE(ctl->UIAppIsOpen());
}

// Print is pointed at an empty program registry, so LX5000 cannot be found. One message must be
// shown, and the screen must keep its bill and session.
TEST_F(HeaderTest, APrintThatCannotBeStartedSaysSoAndTheScreenStaysOpen) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("uiprograms.txt"));
    QFile f(registry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The empty registry file is named through KESTAV_UI_PROGRAMS, so no program can be found for
    // Print.
    qputenv("KESTAV_UI_PROGRAMS", registry.toLocal8Bit());
    // The single Ok answers the message that says Print could not start.
    messages.answerMessage(QMessageBox::Ok);
    ctl->cmdPrint->click();
    // The variable is unset right after the click, so it never reaches another test.
    qunsetenv("KESTAV_UI_PROGRAMS");
    const QStringList log = shown();
    ASSERT_EQ(log.size(), 1);
    // The message names the program that could not be started.
    EXPECT_TRUE(log[0].contains(QStringLiteral("LX5000"))) << log[0].toStdString();
    EXPECT_TRUE(ctl->UIAppIsOpen());
    EXPECT_NE(ctl->uiSession(), nullptr);
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), QStringLiteral("FB5001"));
}

}  // namespace
