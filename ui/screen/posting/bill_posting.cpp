// Validating and posting a freight bill (see bill_posting.h).
#include "bill_posting.h"

#include <QDir>
#include <memory>

#include "bill_checks.h"
#include "charges.h"
#include "freight_bill.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "posting_run.h"
#include "resource_library.h"
#include "ui_error.h"

namespace kv::lx::posting {

namespace {

using kv::ui::KestavView;

constexpr int kFreightAmountCaption = 4002;
constexpr int kAmountNotAboveZero = 4556;
constexpr int kVolumeDiffers = 4557;
constexpr int kWeightDiffers = 4558;
constexpr int kNoAccount = 4561;

// Drops the errors on the session's list from mark on: those of an attempt
// that is made again.
void dropErrorsSince(kv::ui::KestavSession& session, int mark) {
    const QVariantList all = session.Errors();
    session.ClearErrors();
    for (int i = 0; i < mark && i < all.size(); ++i) {
        const QVariantMap e = all[i].toMap();
        session.AddError(e.value(QStringLiteral("Text")).toString(), e.value(QStringLiteral("Severity")).toInt(),
                         e.value(QStringLiteral("Source")).toString(), e.value(QStringLiteral("Number")).toInt());
    }
}

}  // namespace

UiTexts loadUiTexts(const QString& directory, const QString& language) {
    QString error;
    std::shared_ptr<kv::ui::ResourceLibrary> lib;
    for (const QString& code : {language, QStringLiteral("ENG")}) {
        const QString file = QDir(directory).filePath(QStringLiteral("KestavLX2000%1.rcc").arg(code));
        lib = kv::ui::ResourceLibrary::load(file, &error);
        if (lib) break;
    }
    return [lib, directory](int number) {
        if (lib && lib->hasString(number)) return lib->string(number);
        return QStringLiteral("UI message %1 (the UI text library KestavLX2000ENG.rcc is missing in %2)")
            .arg(number)
            .arg(directory);
    };
}

BillPosting::BillPosting(kv::ui::KestavSession& session, kv::ui::KestavDBLink& link, UiTexts texts, QString uiName)
    : session_(session), link_(link), texts_(std::move(texts)), uiName_(std::move(uiName)) {}

void BillPosting::report(const QList<PostingMessage>& messages) {
    for (const PostingMessage& m : messages) session_.AddError(m.text, 3, uiName_, m.number);
}

namespace {

// Every check, all run; the bill is already read.  Everything that posting
// would otherwise find out half way through (a blank or unknown vendor, a
// line whose order line was completed meanwhile) is found here, before
// anything is written.
QList<PostingMessage> check(const FreightBill& bill, const PostingOptions& options, kv::ui::KestavDBLink& link,
                            const UiTexts& texts) {
    QList<PostingMessage> out;
    auto add = [&out](int number, const QString& text) { out << PostingMessage{number, text}; };

    if (bill.header.amount("FREIGHTAMT").sign() <= 0)
        add(kAmountNotAboveZero, texts(kAmountNotAboveZero).replace(QStringLiteral("%1"), texts(kFreightAmountCaption)));
    if (options.text(13).isEmpty()) add(kNoAccount, texts(kNoAccount));

    // The bill's stated total against its orders', compared exactly.
    ExactAmount volume, weight;
    for (const BillOrder& o : bill.orders) {
        volume += o.record.amount("POVOLUME");
        weight += o.record.amount("POWEIGHT");
    }
    const int basis = bill.header.number("DISTTYPE");
    if (basis == 0 && !(bill.header.amount("TOTVOL") == volume)) add(kVolumeDiffers, texts(kVolumeDiffers));
    if (basis == 1 && !(bill.header.amount("TOTWGT") == weight)) add(kWeightDiffers, texts(kWeightDiffers));

    // The stored figures are those the screen computes together: a bill
    // saved half way (freight changed on another order, say) is refused
    // before any document takes its figures.
    const QStringList faults = billAddsUp(bill, options.flag(29) == 1);
    if (!faults.isEmpty())
        add(0, QStringLiteral("Freight bill %1 does not add up: %2. Open the bill and press Refresh, then post again.")
                   .arg(bill.number(), faults.join(QStringLiteral("; "))));

    // Every charge above 0 is invoiced to its vendor: the vendor must be
    // given, known to payables and active.
    std::unique_ptr<KestavView> vendors(link.OpenView(QStringLiteral("AP0015")));
    for (int i = 0; i < int(std::size(kCharges)); ++i) {
        const Charge& c = kCharges[i];
        if (chargeAmount(bill, i).sign() <= 0) continue;
        const QString vendor = bill.header.text(c.vendorField);
        if (vendor.isEmpty()) {
            add(0, QLatin1String(c.blankVendor));
            continue;
        }
        vendors->engine()->put(1, vendor, false);
        if (!vendors->Read())
            add(0, QStringLiteral("Vendor %1, who bills the %2 of freight bill %3, does not exist in payables. "
                                  "Choose an existing vendor.")
                       .arg(vendor, QLatin1String(c.key), bill.number()));
        else if (vendors->engine()->get(4).toInt() != 1)
            add(0, QStringLiteral("Vendor %1, who bills the %2 of freight bill %3, is inactive in payables. "
                                  "Choose an active vendor or make the vendor active.")
                       .arg(vendor, QLatin1String(c.key), bill.number()));
    }

    // Each bill line is received on its own order line: still outstanding,
    // not above what it has outstanding, at the cost it was entered with.
    for (const QString& why : receivable(bill, link)) add(0, why);
    return out;
}

QList<PostingMessage> readAndCheck(kv::ui::KestavDBLink& link, const QString& freightNo, const UiTexts& texts,
                                   FreightBill& bill, PostingOptions& options) {
    if (!readFreightBill(link, freightNo, bill))
        return {{0, QStringLiteral("Freight bill %1 does not exist.").arg(freightNo)}};
    if (bill.posted())
        return {{0, QStringLiteral("Freight bill %1 has been posted already; it cannot be posted again.").arg(freightNo)}};
    options = readOptions(link);
    return check(bill, options, link, texts);
}

}  // namespace

QList<PostingMessage> BillPosting::ValidatePosting(const QString& freightNo) {
    FreightBill bill;
    PostingOptions options;
    QList<PostingMessage> out;
    try {
        out = readAndCheck(link_, freightNo, texts_, bill, options);
    } catch (const kv::ui::UiError& e) {
        out << PostingMessage{0, e.description()};
    } catch (const PostingFault& e) {
        out << PostingMessage{0, e.text()};
    }
    report(out);
    return out;
}

PostingOutcome BillPosting::PostingLCU(const QString& freightNo, PostingProgress& progress) {
    PostingOutcome outcome;
    FreightBill bill;
    PostingOptions options;
    // One transaction for everything, the checks included: they see the bill
    // as it is stored when posting writes, whatever another desk saved
    // meanwhile.  A refusal or a failure anywhere rolls all of it back, so
    // the bill stays unposted with no document created, and may be posted
    // again once the cause is mended.  A document number that another
    // session took at the same instant (a duplicate key, 104) stops the
    // attempt before that document is stored: the whole posting is rolled
    // back and made again, checks included, with the next numbers, and the
    // clerk never sees it.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        const int errorMark = session_.errorCount();
        int level = 0;
        auto rollback = [&] {
            if (!level) return;
            try {
                link_.TransactionRollback(level);
            } catch (const kv::ui::UiError&) {
                // The connection is gone; the database rolls back on its own.
            }
            level = 0;
        };
        try {
            level = link_.TransactionBegin();
            outcome.messages = readAndCheck(link_, freightNo, texts_, bill, options);
            if (!outcome.messages.isEmpty()) {
                rollback();
                report(outcome.messages);
                return outcome;
            }
            PostingRun run(session_, link_, bill, options, progress);
            run.ReceivePO();
            run.RaiseAdjustment();
            run.CostPriceUpdate();
            run.CreateAPBatch();
            for (int i = 0; i < int(std::size(kCharges)); ++i) {
                const Charge& c = kCharges[i];
                const ExactAmount amount = chargeAmount(bill, i);
                if (amount.sign() <= 0) continue;
                progress.step(QLatin1String(c.stepText));
                progress.detail(QLatin1String(c.detailPrefix) + bill.number());
                run.CreateAPInvoice(bill.header.text(c.vendorField), QLatin1String(c.chargeName), amount,
                                    options.flag(c.optionsField), QLatin1String(c.documentSuffix), c.key);
            }
            run.MarkPosted();
            link_.TransactionCommit(level);
            level = 0;
            outcome.summary = run.summary();
            outcome.posted = true;
            break;
        } catch (const std::exception& e) {
            rollback();
            auto* ui = dynamic_cast<const kv::ui::UiError*>(&e);
            if (ui && ui->number() == KV_DUPLICATE_KEY && attempt < kAttempts) {
                dropErrorsSince(session_, errorMark);
                continue;
            }
            QString why;
            if (ui) why = ui->description();
            else if (auto* f = dynamic_cast<const PostingFault*>(&e)) why = f->text();
            else why = QString::fromLocal8Bit(e.what());
            outcome.messages << PostingMessage{0, QStringLiteral("Posting of freight bill %1 stopped and nothing was "
                                                                 "posted: %2")
                                                      .arg(freightNo, why)};
            session_.AddError(outcome.messages.back().text, 3, uiName_);
            break;
        }
    }
    progress.detail(QString());
    return outcome;
}

}  // namespace kv::lx::posting
