// The whole stored bill computed again: after every store of the bill
// (RecalcFreightAndCharges, the lines keep their settings) and on Refresh
// (CalcExistingPOs, the lines take their settings, volume and weight from
// the item's rates).
//
// Every line of every order of the bill is read and written through the
// second, uncomposed instances of LX0301 and LX0302, in key order (orders by
// number, lines by line number), so that no line is left out whichever
// order the screen shows.  Two passes: the first sums the measures (the
// shares of all lines are known before any is written, so that the exact
// spread can give the residue to the bill's largest share wherever it is),
// the second writes each line's freight and charges before its duty,
// insurance and excise, whose bases include them.  Then each order's totals
// and the bill's totals are stored.  Callers run it in one transaction.
#include <QSet>

#include "calc_fields.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"
#include "spread.h"

namespace kv::screen::calc {

using kv::ui::UiError;

namespace {
const QString kSource = QStringLiteral("Refresh");
// Freight or charges to spread over lines whose basis total is 0.
constexpr int kNothingToSpreadBy = 4615;
// Lines written before their change set is posted: the pending changes a
// browse steps over stay few, whatever the bill's size.
constexpr int kBlock = 100;
}  // namespace

void LandedCost::computeStoredBill(Mode mode) {
    kv::ui::KestavDataSource* bills = src_.bills;
    const QString billNo = text(bills, bill::FREIGHTNO);
    // The bill on the screen may have been posted by another desk since it
    // was shown: a posted bill keeps the figures it was posted with.
    stored_.requireNotPosted(billNo);
    kv::ui::KestavView *orders = v_.storedOrders, *stored = v_.storedLines;

    // The bill's orders: a line of no stored order belongs to no order and
    // is left as it is.
    QSet<QString> orderNos;
    orders->setOrder(0);
    orders->Browse(billFilter(billNo), true);
    for (bool ok = orders->GoTop(); ok; ok = orders->GoNext()) orderNos.insert(text(orders, order::PONUMBER).trimmed());
    orders->Browse(QString(), true);

    // First pass: the measures (in Refresh, the volume and weight from the
    // rates first).
    const int b = basis();
    std::vector<Exact> measures;
    Exact volume = 0, weight = 0;
    stored->setOrder(0);
    stored->Browse(billFilter(billNo), true);
    int pending = 0;
    for (bool ok = stored->GoTop(); ok; ok = stored->GoNext()) {
        if (!orderNos.contains(text(stored, line::PONUMBER).trimmed())) continue;
        if (mode == Mode::Default) {
            measuresFromRates(stored);
            stored->Update();
            if (++pending == kBlock) {
                stored->Post();
                pending = 0;
            }
        }
        measures.push_back(measure(stored, b));
        volume += num(stored, line::TOTALVOL);
        weight += num(stored, line::TOTALWGT);
    }
    if (pending > 0) stored->Post();
    pending = 0;
    {
        EventsOff billOff(bills);
        putFigure(bills, bill::TOTVOL, volume);
        putFigure(bills, bill::TOTWGT, weight);
    }
    Exact total = 0;
    for (const Exact& m : measures) total += m;
    const Exact freight = num(bills, bill::FREIGHTAMT);
    const Exact charges = num(bills, bill::WARFAMT) + num(bills, bill::DELIVAMT) + num(bills, bill::EXTRAAMT);
    // Stored unspread, the amounts would be in the bill and in no line: the
    // bill would not add up, and no Refresh could mend it.
    if (total == 0 && !measures.empty() && (freight != 0 || charges != 0))
        refuse(kNothingToSpreadBy, "The freight and charges of bill %1 cannot be spread: the lines' total by the "
                                   "Distribute By basis is 0. Choose another basis, or give the lines their "
                                   "quantities, then save again.");
    const bool exact = exactSpread();
    const std::vector<Exact> freights = spreadAmount(
        measures, total, freight, exact ? std::optional(exactTarget(measures, total, freight, true)) : std::nullopt);
    const std::vector<Exact> chargeParts = spreadAmount(
        measures, total, charges, exact ? std::optional(exactTarget(measures, total, charges, true)) : std::nullopt);

    // Second pass: each line's figures, and its order's totals.
    const int steps = int(measures.size()) + orderNos.size();
    int done = 0;
    auto progress = [&](int more) {
        done += more;
        if (progress_) progress_(done, steps);
    };
    QHash<QString, OrderTotals> totals;
    size_t i = 0;
    for (bool ok = stored->GoTop(); ok && i < measures.size(); ok = stored->GoNext()) {
        const QString po = text(stored, line::PONUMBER).trimmed();
        if (!orderNos.contains(po)) continue;
        putFigure(stored, line::TOTALFRGHT, freights[i]);
        putFigure(stored, line::ADDEXTNCST, chargeParts[i]);
        ++i;
        computeLine(stored, mode);
        stored->Update();
        addLine(totals[po], *stored->engine());
        if (++pending == kBlock) {
            stored->Post();
            progress(pending);
            pending = 0;
        }
    }
    stored->Post();
    progress(pending);
    stored->Browse(QString(), true);

    // The orders' totals (an order without lines has none), then the bill's.
    allPO_ = {};
    orders->Browse(billFilter(billNo), true);
    for (bool ok = orders->GoTop(); ok; ok = orders->GoNext()) {
        const OrderTotals t = totals.value(text(orders, order::PONUMBER).trimmed());
        putOrderTotals(orders, t);
        orders->Update();
        addOrder(allPO_, t);
        progress(1);
    }
    orders->Post();
    orders->Browse(QString(), true);
    StoreAllPOTotals();
    EventsOff billOff(bills);
    if (bills->exists()) bills->Update();
}

// The screen's order and its lines as stored now.
static void rereadScreen(const Sources& src) {
    if (src.orders->exists()) src.orders->Read();
}

void LandedCost::RecalcFreightAndCharges() {
    Run run(*this);
    if (flag(src_.bills, bill::POSTED) == 1) return;  // a posted bill keeps the figures it was posted with
    link_->inTransaction([&] { computeStoredBill(Mode::OwnSettings); });
    rereadScreen(src_);
    refreshGrid();
}

LandedCost::RefreshRefusal LandedCost::refreshRefusal() const {
    if (flag(src_.bills, bill::POSTED) == 1) return RefreshRefusal::Posted;
    if (!src_.bills->exists() || src_.bills->dirty() || src_.orders->dirty() || src_.lines->unpostedRevisions())
        return RefreshRefusal::Unsaved;
    return RefreshRefusal::None;
}

void LandedCost::refuse(int number, const char* english) const {
    const QString given = texts_ ? texts_(number) : QString();
    throw UiError(number, kSource,
                  (given.isEmpty() ? QString::fromLatin1(english) : given)
                      .arg(text(src_.bills, bill::FREIGHTNO).trimmed()));
}

void LandedCost::CalcExistingPOs() {
    Run run(*this);
    switch (const RefreshRefusal refusal = refreshRefusal()) {
        case RefreshRefusal::Posted:
            refuse(static_cast<int>(refusal), "Freight bill %1 is posted: its figures are those it was posted "
                                              "with, and Refresh does not compute them again.");
        case RefreshRefusal::Unsaved:
            refuse(static_cast<int>(refusal), "Refresh computes bill %1 as it is stored, and the screen holds "
                                              "changes that are not saved yet. Save the bill first, then press "
                                              "Refresh.");
        case RefreshRefusal::None: break;
    }
    link_->inTransaction([&] { computeStoredBill(Mode::Default); });
    rereadScreen(src_);
    refreshGrid();
}

}  // namespace kv::screen::calc
