// Refresh (CalcExistingPOs): every stored line of the bill is computed again
// from the bill's current amounts and the items' rates, each order's totals
// are summed and stored, and the bill's totals are put (the clerk saves the
// bill).
//
// Differences from a plain pass over the orders, each for a reason:
//   - the share of every line is known before any line is written, so that
//     the exact spread can give the rounding residue to the bill's largest
//     share wherever it is;
//   - a line's freight and charges are written before its duty, insurance
//     and excise, whose bases include them: one Refresh gives the figures
//     that loading the order gives, not those of the previous freight;
//   - an order without lines is skipped and the others are still computed;
//   - the orders and lines are written in one transaction: a failure leaves
//     the bill as it was stored;
//   - Refresh refuses while the screen holds unsaved order or line changes
//     (moving over the orders would discard them) and on a posted bill
//     (its figures are those it was posted with).
#include <QSet>

#include "calc_fields.h"
#include "filter_text.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"
#include "spread.h"

namespace kv::screen::calc {

namespace ft = kv::ui::filter_text;
using kv::ui::UiError;

namespace {
const QString kSource = QStringLiteral("Refresh");
constexpr int kBlock = 100;

QString lineKey(const QString& po, const QString& lineNo) { return po + QChar(0x1f) + lineNo; }


// Puts a data source's browse filter and current record back as they were.
class KeepPosition {
public:
    explicit KeepPosition(kv::ui::KestavDataSource* ds)
        : ds_(ds), filter_(ds->browseFilter()), ascending_(ds->browseAscending()), had_(ds->exists()),
          mark_(had_ ? ds->recordBookMark() : QByteArray()) {}
    void restore() {
        ds_->Browse(filter_, ascending_);
        if (had_) ds_->GoToBookMark(mark_);
    }

private:
    kv::ui::KestavDataSource* ds_;
    QString filter_;
    bool ascending_;
    bool had_;
    QByteArray mark_;
};
}  // namespace

void LandedCost::CalcExistingPOs() {
    Run run(*this);
    kv::ui::KestavDataSource *bills = src_.bills, *orders = src_.orders, *lines = src_.lines;
    if (flag(bills, bill::POSTED) == 1)
        throw UiError(KV_INVALID_ARGUMENT, kSource,
                      QStringLiteral("Bill %1 is posted: its figures are those it was posted with and are not "
                                     "computed again.")
                          .arg(text(bills, bill::FREIGHTNO)));
    if (orders->dirty() || lines->unpostedRevisions())
        throw UiError(KV_INVALID_ARGUMENT, kSource,
                      QStringLiteral("Refresh computes the orders stored on the bill again, and the order on the "
                                     "screen has changes that are not saved yet. Save the bill first, then press "
                                     "Refresh."));
    allPO_ = {};
    const QString billNo = text(bills, bill::FREIGHTNO);
    const QString billFilter = ft::equals(QStringLiteral("FREIGHTNO"), billNo);

    // The bill's orders and the basis figures of their lines, in one pass
    // over what is stored (nothing is pending, see above).
    QSet<QString> orderNos;
    kv::ui::KestavView* storedOrders = v_.storedOrders;
    storedOrders->Browse(billFilter, true);
    for (bool ok = storedOrders->GoTop(); ok; ok = storedOrders->GoNext())
        orderNos.insert(text(storedOrders, order::PONUMBER));
    storedOrders->Browse(QString(), true);
    if (orderNos.isEmpty()) return;  // a bill without orders: nothing to compute

    const int b = basis();
    std::vector<double> values;
    QHash<QString, size_t> index;
    double volume = 0, weight = 0;
    kv::ui::KestavView* stored = v_.storedLines;
    stored->Browse(billFilter, true);
    for (bool ok = stored->GoTop(); ok; ok = stored->GoNext()) {
        const QString po = text(stored, line::PONUMBER);
        if (!orderNos.contains(po)) continue;
        const double sqty = num(stored, line::SQTY);
        volume += sqty * num(stored, line::VOLUME);
        weight += sqty * num(stored, line::WEIGHT);
        index.insert(lineKey(po, text(stored, line::LINENO)), values.size());
        values.push_back(lineBasisValue(*stored, b));
    }
    stored->Browse(QString(), true);

    double total = 0;
    if (b == 0) {
        putFigure(bills, bill::TOTVOL, volume);
        total = num(bills, bill::TOTVOL);
    } else if (b == 1) {
        putFigure(bills, bill::TOTWGT, weight);
        total = num(bills, bill::TOTWGT);
    } else {
        for (double v : values) total += v;
    }
    std::vector<double> shares;
    shares.reserve(values.size());
    for (double v : values) shares.push_back(share(v, total));
    const double freight = num(bills, bill::FREIGHTAMT);
    const double charges = num(bills, bill::WARFAMT) + num(bills, bill::DELIVAMT) + num(bills, bill::EXTRAAMT);
    const bool exact = exactSpread();
    const std::vector<double> freights =
        spreadAmount(shares, freight, exact ? std::optional(exactTarget(shares, freight, true)) : std::nullopt);
    const std::vector<double> chargeParts =
        spreadAmount(shares, charges, exact ? std::optional(exactTarget(shares, charges, true)) : std::nullopt);

    KeepPosition orderPosition(orders);
    KeepPosition linePosition(lines);
    EventsOff linesOff(lines);
    try {
        link_->inTransaction([&] {
            orders->Browse(billFilter, true);
            for (bool ok = orders->GoTop(); ok; ok = orders->GoNext()) {
                const QString po = text(orders, order::PONUMBER);
                OrderTotals t;
                bool hasLines = false;
                int pending = 0;
                lines->Browse(ft::allOf({billFilter, ft::equals(QStringLiteral("PONUMBER"), po)}), true);
                for (bool more = lines->GoTop(); more; more = lines->GoNext()) {
                    hasLines = true;
                    const auto at = index.constFind(lineKey(po, text(lines, line::LINENO)));
                    if (at != index.constEnd()) {
                        putFigure(lines, line::TOTALFRGHT, freights[at.value()]);
                        putFigure(lines, line::ADDEXTNCST, chargeParts[at.value()]);
                    }
                    putFigure(lines, line::EXTENDED, decimalRule(num(lines, line::QTY) * num(lines, line::COST), 3));
                    chargesByRates(text(lines, line::ITEMNO));
                    lines->Update();
                    addLine(t, *lines->engine());
                    // Written in blocks inside the transaction: the pending
                    // changes a browse steps over stay few, whatever the order's size.
                    if (++pending == kBlock) {
                        lines->Post();
                        pending = 0;
                    }
                }
                if (!hasLines) continue;
                putOrderTotals(t);
                orders->Update();  // stores the order and posts its lines' changes
                allPO_.volume += t.volume;
                allPO_.weight += t.weight;
                allPO_.amount += t.amount;
            }
        });
    } catch (...) {
        orderPosition.restore();
        linePosition.restore();
        throw;
    }
    StoreAllPOTotals();
    orderPosition.restore();
    linePosition.restore();
    refreshGrid();
}

}  // namespace kv::screen::calc
