// The steps of one posting, in the order they run inside its transaction:
// ReceivePO, RaiseAdjustment, CostPriceUpdate, CreateAPBatch, one
// CreateAPInvoice per charge above 0, and marking the bill posted.  Each step
// works on the other modules' views by view ID and field number
// (docs/modules/) and throws (kv::ui::UiError from a view, PostingFault) at
// the first failure; BillPosting rolls the transaction back then.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bill_posting.h"
#include "exact.h"
#include "freight_bill.h"

namespace kv::ui {
class KestavView;
}

namespace kv::lx::posting {

// The module's options record (LX0150), read by field number.
struct PostingOptions {
    std::vector<QVariant> fields;  // index = field number
    QString text(int n) const { return n < int(fields.size()) ? fields[size_t(n)].toString().trimmed() : QString(); }
    int flag(int n) const { return n < int(fields.size()) ? fields[size_t(n)].toInt() : 0; }
};

PostingOptions readOptions(kv::ui::KestavDBLink& link);

// The amount of a charge on a bill (a header field, or a sum over the lines).
ExactAmount chargeAmount(const FreightBill& bill, int chargeIndex);

class PostingRun {
public:
    PostingRun(kv::ui::KestavSession& session, kv::ui::KestavDBLink& link, const FreightBill& bill,
               const PostingOptions& options, PostingProgress& progress);
    ~PostingRun();

    void ReceivePO();
    void RaiseAdjustment();
    void CostPriceUpdate();
    void CreateAPBatch();
    void CreateAPInvoice(const QString& vendor, const QString& chargeName, const ExactAmount& amount, int flag,
                         const QString& documentSuffix, const char* chargeKey);
    void MarkPosted();

    const PostingSummary& summary() const { return summary_; }

private:
    kv::ui::KestavView& view(const char* alias);
    void openViews();
    void compose(const char* alias, std::initializer_list<const char*> members);
    const FieldRecord* billLine(const BillOrder& order, int lineNo);
    void writePrice(kv::ui::KestavView& prices, const FieldRecord& line, bool ownList,
                    const kv::screen::calc::Exact& factor, const QString& currency);
    kv::screen::calc::Exact unitFactor(const QString& item, const QString& unit);
    void exchangeRate(const QString& currency, ExactAmount& rate, int& operation);
    bool itemKnown(const QString& item);
    // An item's price list records (LX0303): item, list, currency, default, updated.
    struct PriceList {
        QString item, list, currency;
        bool isDefault, updated;
    };
    const QList<PriceList>& priceLists(const QString& item);

    kv::ui::KestavSession& session_;
    kv::ui::KestavDBLink& link_;
    const FreightBill& bill_;
    const PostingOptions& options_;
    PostingProgress& progress_;
    int homeDecimals_ = 2;
    std::map<std::string, std::unique_ptr<kv::ui::KestavView>> views_;
    // RECENTCOST of each bill line ("order\nline"), from its receipt line.
    QHash<QString, ExactAmount> recentCost_;
    // Looked up once per item and posting: whether inventory knows the item,
    // and its price lists.
    QHash<QString, bool> itemKnown_;
    QHash<QString, kv::screen::calc::Exact> unitFactors_;
    QHash<QString, QList<PriceList>> priceLists_;  // by item, read once (priceListsRead_)
    bool priceListsRead_ = false;
    QHash<QString, QHash<int, const FieldRecord*>> lineIndex_;
    PostingSummary summary_;
};

}  // namespace kv::lx::posting
