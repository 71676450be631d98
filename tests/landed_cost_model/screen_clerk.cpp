// A clerk at the freight bill screen (see screen_clerk.h).
#include "screen_clerk.h"

#include <QDate>
#include <QDialog>
#include <QMessageBox>

#include "bill_checks.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_view_list.h"
#include "site_records.h"

namespace lcmodel {

namespace {

// The grid's columns by index: a step's line is found by the number in column 0, and its quantity
// is typed into column 6.
constexpr int kLineNoColumn = 0, kQtyColumn = 6;
// The text number of the question asked when an order is typed over one not yet saved; loadOrder
// fills its %1 with the order on the screen and %2 with the typed one to know the exact wording to
// expect.
constexpr int kAskSaveOrderFirst = 4611;  // UI text: "Purchase order %1 is not saved ... before adding %2?"

// A model value as a clerk types it: the value rendered with the given number of decimals.
QString typed(const Q& value, int decimals) { return QString::fromStdString(text(value, decimals)); }

// Every charge other than kWharfage and kDelivery, kMisc included, goes to fecFreightExAmt, the
// control enterHeader types the bill's misc charge into.
const char* chargeControl(int charge) {
    switch (charge) {
    case kWharfage: return "fecWarfAmt";
    case kDelivery: return "fecDeliveryAmt";
    default: return "fecFreightExAmt";
    }
}

}  // namespace

void ScreenClerk::useOptions(const Options& o) {
    // Compares each option that writeOptions stores; an option left out here would let a change go
    // unwritten and the screen keep the old value.
    const auto same = [](const Options& a, const Options& b) {
        return a.adjustmentEntered == b.adjustmentEntered && a.updStandard == b.updStandard &&
               a.updRecent == b.updRecent && a.updReplacement == b.updReplacement && a.updLast == b.updLast &&
               a.updAverage == b.updAverage && a.dutyFromDefaultList == b.dutyFromDefaultList &&
               a.exciseFromDefaultList == b.exciseFromDefaultList && a.exactSpread == b.exactSpread &&
               a.account == b.account;
    };
    // Only the first call and a call with different options write and reopen, so neighbouring
    // seeds that share their options keep the open screen.
    if (optionsKnown_ && same(o, options_)) return;
    const std::string why = site::writeOptions(reader(), o);
    // A failed write ends this method here with the reason shown, so options_ is not updated and
    // the next call tries the write again.
    ASSERT_EQ("", why);
    options_ = o;
    optionsKnown_ = true;
    // The screen reads the options when it opens.
    messages.answerMessage(QMessageBox::No);  // unsaved changes of a failed case: leave them
    // The script is cleared and switched on again after closing, so the reopened screen starts
    // with no answer left over from the close.
    ctl->CloseUIApp();
    messages.reset();
    messages.setScripted(true);
    open();
}

// The session's error display is read as it shows: "number text" per error.
void ScreenClerk::watchErrors() {
    // Each dialog's rows are copied into errors_ and the dialog is accepted so the action goes on;
    // collect reads and clears them. It is registered again before each action and after every
    // messages.reset(), which drops it.
    messages.answerDialog([this](QDialog* d) {
        for (const QString& row : errorRows(d)) errors_.push_back(row.toStdString());
        return int(QDialog::Accepted);
    });
}

void ScreenClerk::collect(const char* doing) {
    // Each flag starts true when nothing is awaited, so only an awaited question or error that
    // never appears is reported; e.g. expected_ "Remove purchase order P1" with no shown text
    // containing it gives "did not ask".
    bool asked = expected_.empty(), refused = expectedError_.empty();
    for (const QString& s : shown()) {
        // Posting's success message is what a clerk expects, so it is no remark.
        if (s.endsWith(QLatin1String("Posting freight completed successfully."))) continue;
        if (s.endsWith(QLatin1String(" | "))) continue;  // a dialog: the error display's rows follow
        // The question is matched by containment, so extra text shown around it still counts.
        if (!expected_.empty() && s.contains(QString::fromStdString(expected_))) {
            asked = true;
            continue;
        }
        remarks_.push_back(std::string(doing) + ": the screen showed \"" + s.toStdString() + "\"");
    }
    for (const std::string& e : errors_) {
        // A prefix test: with expectedError_ "4610 ", an error "4610 ..." is the awaited refusal,
        // while the trailing space keeps a longer number from matching.
        if (!expectedError_.empty() && e.rfind(expectedError_, 0) == 0) {
            refused = true;
            continue;
        }
        remarks_.push_back(std::string(doing) + ": error " + e);
    }
    if (!asked) remarks_.push_back(std::string(doing) + ": the screen did not ask \"" + expected_ + "\"");
    if (!refused) remarks_.push_back(std::string(doing) + ": the screen showed no error " + expectedError_);
    // Expectations belong to one action only; clearing them keeps a later action from being judged
    // by them.
    errors_.clear();
    expected_.clear();
    expectedError_.clear();
    // A reading script the action did not need is dropped.
    if (messages.pendingAnswers() > 0) {
        messages.reset();
        messages.setScripted(true);
    }
}

void ScreenClerk::enterHeader(const Bill& b) {
    // A question about a bill left unsaved by a failed case is answered No.
    messages.answerMessage(QMessageBox::No);
    type(QStringLiteral("fecFreightNo"), QString::fromStdString(b.number));
    // When typing the number asked nothing, the scripted No is still queued and would answer a
    // later message, so the script is cleared.
    if (messages.pendingAnswers() > 0) {
        messages.reset();
        messages.setScripted(true);
    }
    watchErrors();
    type(QStringLiteral("fecFreightDesc"), QString::fromStdString(b.description));
    // b.date holds year * 10000 + month * 100 + day, split back by division and remainder.
    ctl->fecFreightDt->setValue(QDate(b.date / 10000, b.date / 100 % 100, b.date % 100));
    type(QStringLiteral("fecFreightAmt"), typed(b.freight, 3));
    type(QStringLiteral("fecWarfAmt"), typed(b.wharfage, 3));
    type(QStringLiteral("fecDeliveryAmt"), typed(b.delivery, 3));
    type(QStringLiteral("fecFreightExAmt"), typed(b.misc, 3));
    // The basis is picked from its list.
    ctl->fecDistType->setValue(b.basis);
    collect("entering the header");
}

// Types the order number only when another order is on the screen, so a step on the shown order
// does not load it again.
void ScreenClerk::showOrder(const std::string& order) {
    if (value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).toStdString() != order)
        type(QStringLiteral("fecPoNumber"), QString::fromStdString(order));
}

// An order number typed.  Over an order not saved yet the screen asks to
// save the bill first: Yes saves it and loads the order; No keeps the order
// on the screen, and the clerk saves and types the number again.
void ScreenClerk::loadOrder(const Step& s) {
    const QString order = QString::fromStdString(s.order);
    // Without a question, typing the number is all; any message it causes is reported by act's
    // collect.
    if (s.answer == Step::NotAsked) {
        type(QStringLiteral("fecPoNumber"), order);
        return;
    }
    // The order on the screen before typing: the Yes case must move off it, the No case must keep
    // it.
    const QString onScreen = value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).trimmed();
    messages.reset();  // the question's answer goes before the error display's
    messages.setScripted(true);
    messages.answerMessage(s.answer == Step::Yes ? QMessageBox::Yes : QMessageBox::No);
    watchErrors();
    expected_ = ctl->uiText(kAskSaveOrderFirst)
                    .replace(QStringLiteral("%1"), onScreen)
                    .replace(QStringLiteral("%2"), order)
                    .toStdString();
    type(QStringLiteral("fecPoNumber"), order);
    if (s.answer == Step::Yes) {
        const QString loaded = value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).trimmed();
        if (loaded != order)
            remarks_.push_back(s.describe() + ": after Yes the screen shows order " + loaded.toStdString());
        return;
    }
    // No: the typed order must not have replaced the one on the screen.
    const QString kept = value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")).trimmed();
    if (kept != onScreen)
        remarks_.push_back(s.describe() + ": after No the screen shows order " + kept.toStdString() + ", not " +
                           onScreen.toStdString());
    // The No half is judged now, with its question; the save and the retyped number after it
    // expect no question, as the order on the screen is then saved.
    collect(s.describe().c_str());
    watchErrors();
    click(QStringLiteral("APP_Save_Button"));
    type(QStringLiteral("fecPoNumber"), order);
}

void ScreenClerk::act(const Step& s) {
    // Registered before every step, so an error display during any action is read.
    watchErrors();
    const std::string doing = s.describe();
    try {
        switch (s.kind) {
        case Step::LoadOrder: loadOrder(s); break;
        case Step::Save: click(QStringLiteral("APP_Save_Button")); break;
        case Step::SetFreight: type(QStringLiteral("fecFreightAmt"), typed(s.value, 3)); break;
        case Step::SetCharge: type(QLatin1String(chargeControl(s.charge)), typed(s.value, 3)); break;
        // SetBasis carries the basis in value; it is converted to the int the basis list takes.
        case Step::SetBasis: ctl->fecDistType->setValue(static_cast<int>(s.value.get_num().get_si())); break;
        case Step::SetQuantity: {
            showOrder(s.order);
            kv::ui::KestavViewList* grid = ctl->avlPODetail;
            // The last row showing the step's line wins; -1 when none does, reported below.
            int row = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (cell(r, kLineNoColumn).trimmed().toInt() == s.line) row = r;
            if (row < 0) {
                remarks_.push_back(doing + ": the grid shows no line " + std::to_string(s.line));
                break;
            }
            // A refused quantity must raise error 4610, and the cell edit failing is then expected
            // rather than reported.
            if (s.refused) expectedError_ = "4610 ";
            if (!grid->EditCell(row, kQtyColumn, typed(s.value, 4)) && !s.refused)
                remarks_.push_back(doing + ": the grid refused the quantity");
            break;
        }
        case Step::Refresh: click(QStringLiteral("cmdRefresh")); break;
        case Step::RemoveOrder:
            // The order on the tab is deleted; the clerk answers Yes to "Remove ...?".
            showOrder(s.order);
            messages.reset();  // the question's answer goes before the error display's
            messages.setScripted(true);
            messages.answerMessage(QMessageBox::Yes);
            watchErrors();
            // The delete's confirmation question, awaited by collect.
            expected_ = "Remove purchase order " + s.order;
            click(QStringLiteral("APP_Delete_Button"));

            break;
        }
    } catch (const std::exception& e) {
        remarks_.push_back(doing + ": " + e.what());
    }
    collect(doing.c_str());
}

void ScreenClerk::post(bool byButton) {
    watchErrors();
    try {
        if (byButton) click(QStringLiteral("cmdPost"));
        else ctl->PostingLCU();
    } catch (const std::exception& e) {
        remarks_.push_back(std::string("Post: ") + e.what());
    }
    collect(byButton ? "Post" : "PostingLCU");
}

// Swapping hands over the remarks and leaves remarks_ empty, so the next call reports only new
// ones.
std::vector<std::string> ScreenClerk::takeRemarks() {
    std::vector<std::string> out;
    out.swap(remarks_);
    return out;
}

// Each fault billAddsUp finds in the stored bill becomes one line; an empty result means the bill
// adds up.
std::vector<std::string> ScreenClerk::addsUp(const std::string& bill) {
    std::vector<std::string> out;
    for (const QString& fault : kv::lx::posting::billAddsUp(*ctl->dbLinkCmpRW(), QString::fromStdString(bill)))
        out.push_back("does not add up: " + fault.toStdString());
    return out;
}

}  // namespace lcmodel
