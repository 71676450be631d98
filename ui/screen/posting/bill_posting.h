// Posting a stored freight bill into purchasing, inventory and payables,
// without widgets: the entry screen's Post button and status window, lxadmin
// post and the tests all run this code.
//
//   BillPosting posting(session, link, texts, uiName);
//   QList<PostingMessage> refusals = posting.ValidatePosting("FB1001");
//   PostingOutcome done = posting.PostingLCU("FB1001", progress);
//
// PostingLCU validates first and writes nothing when a check fails.  Every
// write (receipts, adjustments, location costs, prices, the invoice batch,
// each invoice and the bill's POSTED flag) then happens in ONE transaction on
// the link: posting stops at the first failure and leaves the company as it
// was, so a bill is either posted with all its documents or not at all, and
// posting it again can never receive an order or invoice a charge twice.
// Refusals and failures are also added to the session's error list
// (severity 3, source uiName) for the UI's error display.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "posting_progress.h"

namespace kv::ui {
class KestavDBLink;
class KestavSession;
}  // namespace kv::ui

namespace kv::lx::posting {

// A refusal or failure: the UI text number (0 for fixed texts) and the text.
struct PostingMessage {
    int number = 0;
    QString text;
};

struct PostedInvoice {
    QString charge;    // "freight", "duty", ... (charges.h)
    QString vendor;
    QString document;  // bill number + the charge's suffix
    QString amount;    // exact, as stored
    int entry = 0;     // entry number in the batch
};

// The documents posting created for one purchase order of the bill.
struct PostedOrder {
    QString order;       // purchase order number
    QString receipt;     // its receipt number
    QString adjustment;  // its cost adjustment number; empty when its lines gave none
};

// What a successful posting created.
struct PostingSummary {
    QString freightNo;
    QList<PostedOrder> orders;  // in the bill's order
    int costUpdates = 0;        // location cost records written
    int priceUpdates = 0;       // price records written
    int batch = 0;              // the payables batch
    QList<PostedInvoice> invoices;
};

struct PostingOutcome {
    bool posted = false;
    QList<PostingMessage> messages;  // why not, when not posted
    PostingSummary summary;
};

// The UI's own texts by number (messages 4556, 4557, 4558, 4561 and the
// field caption 4002).
using UiTexts = std::function<QString(int number)>;

// The texts of the UI's text library KestavLX2000<language>.rcc in directory
// (ENG when that language has none).  A missing library gives texts that name
// the number and the missing file, so a refusal still says which check failed.
UiTexts loadUiTexts(const QString& directory, const QString& language = QStringLiteral("ENG"));

class BillPosting {
public:
    BillPosting(kv::ui::KestavSession& session, kv::ui::KestavDBLink& link, UiTexts texts, QString uiName);

    // Every check posting needs, all of them run: the freight amount, the
    // options' account, the bill's total volume or weight against its orders,
    // a vendor for every charge above 0 that exists and is active, and every
    // bill line's order line still outstanding.  Empty when posting may start.
    QList<PostingMessage> ValidatePosting(const QString& freightNo);

    // Validates, then posts in one transaction (see above).
    PostingOutcome PostingLCU(const QString& freightNo, PostingProgress& progress);

private:
    void report(const QList<PostingMessage>& messages);

    kv::ui::KestavSession& session_;
    kv::ui::KestavDBLink& link_;
    UiTexts texts_;
    QString uiName_;
};

}  // namespace kv::lx::posting
