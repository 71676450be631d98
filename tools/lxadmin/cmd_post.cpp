// lxadmin post DIR COMPANY FREIGHTNO [--json] [--user NAME]: posts a saved
// freight bill without a window, through the entry screen's own posting code,
// as ADMIN or, with --user, as that user with that user's rights (the right to
// post freight bills, LXFBC, as on the screen).
//
// Progress: each step text on a line of its own, the item worked on
// indented below it (on standard error with --json, so that standard output
// holds only the JSON).  On success a summary of what was created; with
// --json one object:
//   {"freightNo": "FB1001", "posted": true,
//    "orders": [{"order": "PO1001", "receipt": "RC00000002", "adjustment": "AD000001"}],
//    "costUpdates": 3, "priceUpdates": 4, "batch": 2,
//    "invoices": [{"charge": "freight", "vendor": "FRT100", "document": "FB1001-FRT",
//                  "amount": 120.000, "entry": 1}]}
// Refused: exit 1, each message on standard error ("lxadmin: TEXT"); with
// --json also {"freightNo": ..., "posted": false, "messages": [...]}.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <iostream>
#include <memory>

#include "bill_posting.h"
#include "commands.h"
#include "company_db.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "ui_error.h"

namespace lxadmin {

namespace {

using namespace kv::lx::posting;

class TerminalProgress : public PostingProgress {
public:
    explicit TerminalProgress(std::ostream& out) : out_(out) {}
    void step(const QString& text) override {
        if (text == step_) return;
        step_ = text;
        out_ << text.toStdString() << std::endl;
    }
    void detail(const QString& text) override {
        if (!text.isEmpty()) out_ << "  " << text.toStdString() << std::endl;
    }

private:
    std::ostream& out_;
    QString step_;
};

// Where the program is: the UI text library is built beside it.
QString programDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? QStringLiteral(".") : QString::fromStdString(exe.parent_path().string());
}

void printSummary(const PostingSummary& s) {
    std::cout << "Freight bill " << s.freightNo.toStdString() << " posted.\n";
    for (const PostedOrder& o : s.orders)
        std::cout << "  order " << o.order.toStdString() << ": receipt " << o.receipt.toStdString() << ", "
                  << (o.adjustment.isEmpty() ? std::string("no cost adjustment (no line to adjust)")
                                             : "cost adjustment " + o.adjustment.toStdString())
                  << "\n";
    std::cout << "  location costs updated: " << s.costUpdates << "\n"
              << "  item prices updated: " << s.priceUpdates << "\n"
              << "  payables batch: " << s.batch << "\n";
    for (const PostedInvoice& i : s.invoices)
        std::cout << "  invoice " << i.document.toStdString() << " (entry " << i.entry << ") to "
                  << i.vendor.toStdString() << ": " << i.charge.toStdString() << " " << i.amount.toStdString() << "\n";
}

// A text as a JSON string.
QByteArray jsonText(const QString& text) {
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// Amounts go out exactly as stored (a JSON number with its decimals), which
// QJsonValue's double would not keep.
QByteArray summaryJson(const PostingSummary& s) {
    QByteArray json = "{\"freightNo\": " + jsonText(s.freightNo) + ", \"posted\": true, \"orders\": [";
    for (int k = 0; k < s.orders.size(); ++k) {
        const PostedOrder& o = s.orders[k];
        json += (k ? ", " : "") + QByteArray("{\"order\": ") + jsonText(o.order) + ", \"receipt\": " +
                jsonText(o.receipt) + ", \"adjustment\": " + jsonText(o.adjustment) + "}";
    }
    json += "], \"costUpdates\": " + QByteArray::number(s.costUpdates) +
            ", \"priceUpdates\": " + QByteArray::number(s.priceUpdates) +
            ", \"batch\": " + QByteArray::number(s.batch) + ", \"invoices\": [";
    for (int k = 0; k < s.invoices.size(); ++k) {
        const PostedInvoice& i = s.invoices[k];
        json += (k ? ", " : "") + QByteArray("{\"charge\": ") + jsonText(i.charge) + ", \"vendor\": " +
                jsonText(i.vendor) + ", \"document\": " + jsonText(i.document) + ", \"amount\": " +
                i.amount.toLatin1() + ", \"entry\": " + QByteArray::number(i.entry) + "}";
    }
    return json + "]}";
}

}  // namespace

int postBill(const Invocation& inv) {
    const std::string company = upper(inv.operands.at(0));
    const QString freightNo = QString::fromStdString(inv.operands.at(1));
    const bool json = inv.has("--json");
    KvSession* raw = nullptr;
    const kv::site::Outcome signedOn = signOnAdmin(inv.site, company, raw, commandUser(inv));
    if (!signedOn.ok()) return finish(signedOn, "");
    try {
        kv::ui::KestavSession session(raw, QString::fromStdString(inv.site), true);
        std::unique_ptr<kv::ui::KestavDBLink> link(session.OpenDBLink(1, 0));
        BillPosting posting(session, *link, loadUiTexts(programDirectory()), QStringLiteral("lxadmin"));
        TerminalProgress progress(json ? std::cerr : std::cout);
        kv::ui::KestavPostingRun onBehalf(session);
        const PostingOutcome done = posting.PostingLCU(freightNo, progress);
        session.ClearErrors();
        if (done.posted) {
            if (json) std::cout << summaryJson(done.summary).toStdString() << "\n";
            else printSummary(done.summary);
            return kExitOk;
        }
        QJsonArray messages;
        for (const PostingMessage& m : done.messages) {
            std::cerr << "lxadmin: " << m.text.toStdString() << "\n";
            messages.append(m.text);
        }
        if (json)
            std::cout << QJsonDocument(QJsonObject{{"freightNo", freightNo}, {"posted", false}, {"messages", messages}})
                             .toJson(QJsonDocument::Compact)
                             .toStdString()
                      << "\n";
        return kExitRefused;
    } catch (const kv::ui::UiError& e) {
        std::cerr << "lxadmin: " << e.description().toStdString() << "\n";
        return kExitRefused;
    }
}

}  // namespace lxadmin
