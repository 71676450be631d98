// Spreading the bill's freight and charges over the current order's lines,
// and the order's and the bill's totals.
//
// A line's share is its basis figure over the bill's total: SQTY x VOLUME /
// TOTVOL (basis 0), SQTY x WEIGHT / TOTWGT (1), SQTY / the bill's stock
// quantity (2), EXTENDED / the bill's extended cost (3); 0 when the total is
// not above 0.  The quantity is the stock quantity SQTY wherever the share
// is computed, because VOLUME and WEIGHT are per stocking unit: an item
// ordered in cases takes the share of its bottles, whichever calculation
// computes it.
#include "calc_fields.h"
#include "filter_text.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"
#include "spread.h"

namespace kv::screen::calc {

namespace ft = kv::ui::filter_text;

namespace {

QString billFilter(const QString& billNo) { return ft::equals(QStringLiteral("FREIGHTNO"), billNo); }
QString orderFilter(const QString& billNo, const QString& poNumber) {
    return ft::allOf({ft::equals(QStringLiteral("FREIGHTNO"), billNo), ft::equals(QStringLiteral("PONUMBER"), poNumber)});
}
}  // namespace

// The line's extended cost: QTY x COST by the decimal rule (3 decimals), the
// figure the cost basis spreads by (kept in EXTENDED).
static double extendedCost(kv::ui::ViewInstance& e) { return decimalRule(num(e, line::QTY) * num(e, line::COST), 3); }

double LandedCost::lineBasisValue(kv::ui::FieldHost& h, int b) const {
    kv::ui::ViewInstance& e = *h.engine();
    switch (b) {
        case 0: return num(e, line::SQTY) * num(e, line::VOLUME);
        case 1: return num(e, line::SQTY) * num(e, line::WEIGHT);
        case 2: return num(e, line::SQTY);
        case 3: return extendedCost(e);
        default: return 0;
    }
}

double LandedCost::share(double basisValue, double total) const { return total > 0 ? basisValue / total : 0; }

double LandedCost::basisTotal() {
    const int b = basis();
    if (b == 0) return num(src_.bills, bill::TOTVOL);
    if (b == 1) return num(src_.bills, bill::TOTWGT);
    if (b != 2 && b != 3) return 0;
    // The stored lines of the bill's other orders, then the current order's
    // lines as the screen holds them (pending ones included).
    const QString billNo = text(src_.bills, bill::FREIGHTNO);
    const QString current = text(src_.orders, order::PONUMBER);
    double total = 0;
    kv::ui::KestavView* stored = v_.storedLines;
    stored->Browse(billFilter(billNo), true);
    for (bool ok = stored->GoTop(); ok; ok = stored->GoNext())
        if (text(stored, line::PONUMBER) != current) total += lineBasisValue(*stored, b);
    stored->Browse(QString(), true);
    src_.lines->silently([&](kv::ui::ViewInstance& e) {
        for (bool ok = e.goTop(); ok; ok = e.goNext()) total += lineBasisValue(*src_.lines, b);
    });
    return total;
}

// Spreads the freight and charges over the current order's lines; with
// addToTotals the lines' figures are summed into orderTotals_.
void LandedCost::spreadCurrentOrder(bool addToTotals) {
    kv::ui::KestavDataSource* lines = src_.lines;
    EventsOff off(lines);
    const int b = basis();
    const double total = basisTotal();
    std::vector<double> shares;
    lines->silently([&](kv::ui::ViewInstance& e) {
        for (bool ok = e.goTop(); ok; ok = e.goNext()) shares.push_back(share(lineBasisValue(*lines, b), total));
    });
    const double freight = num(src_.bills, bill::FREIGHTAMT);
    const double charges =
        num(src_.bills, bill::WARFAMT) + num(src_.bills, bill::DELIVAMT) + num(src_.bills, bill::EXTRAAMT);
    std::optional<double> freightTarget, chargesTarget;
    if (exactSpread()) {
        // Other orders' lines keep their figures until Refresh: the exact
        // target of this order is its part of the bill's amounts.
        const QString billNo = text(src_.bills, bill::FREIGHTNO), current = text(src_.orders, order::PONUMBER);
        bool whole = true;
        kv::ui::KestavView* stored = v_.storedLines;
        stored->Browse(billFilter(billNo), true);
        for (bool ok = stored->GoTop(); ok && whole; ok = stored->GoNext())
            whole = text(stored, line::PONUMBER) == current;
        stored->Browse(QString(), true);
        freightTarget = exactTarget(shares, freight, whole);
        chargesTarget = exactTarget(shares, charges, whole);
    }
    const std::vector<double> freights = spreadAmount(shares, freight, freightTarget);
    const std::vector<double> chargeParts = spreadAmount(shares, charges, chargesTarget);
    size_t i = 0;
    for (bool ok = lines->GoTop(); ok && i < shares.size(); ok = lines->GoNext(), ++i) {
        putFigure(lines, line::TOTALFRGHT, freights[i]);
        putFigure(lines, line::ADDEXTNCST, chargeParts[i]);
        putFigure(lines, line::EXTENDED, extendedCost(*lines->engine()));
        lines->Update();
        lines->fields()->Refresh();
        if (addToTotals) addLine(orderTotals_, *lines->engine());
    }
}

void LandedCost::CalcFreightAndCharges() {
    Run run(*this);
    spreadCurrentOrder(false);
}

void LandedCost::putOrderTotals(const OrderTotals& t) {
    kv::ui::KestavDataSource* o = src_.orders;
    putFigure(o, order::POVOLUME, t.volume);
    putFigure(o, order::POWEIGHT, t.weight);
    putFigure(o, order::POFREIGHT, t.freight);
    putFigure(o, order::POCHARGES, t.charges);
    putFigure(o, order::PODUTY, t.duty);
    putFigure(o, order::POINSUR, t.insurance);
    putFigure(o, order::POEXCISE, t.excise);
    putFigure(o, order::POAMOUNT, t.amount);
}

AllPOTotals LandedCost::storedOrderSums(const QString& billNo) {
    AllPOTotals sums;
    kv::ui::KestavView* stored = v_.storedOrders;
    stored->Browse(billFilter(billNo), true);
    for (bool ok = stored->GoTop(); ok; ok = stored->GoNext()) {
        sums.volume += num(stored, order::POVOLUME);
        sums.weight += num(stored, order::POWEIGHT);
        sums.amount += num(stored, order::POAMOUNT);
    }
    stored->Browse(QString(), true);
    return sums;
}

void LandedCost::RecalcFreightAndCharges() {
    Run run(*this);
    orderTotals_ = {};
    const bool newOrder = !src_.orders->exists();
    bool hasLines = false;
    src_.lines->silently([&](kv::ui::ViewInstance& e) { hasLines = e.goTop(); });
    if (newOrder && hasLines) {
        const QByteArray mark = src_.lines->recordBookMark();
        const bool had = src_.lines->exists();
        spreadCurrentOrder(true);
        putOrderTotals(orderTotals_);
        if (had) src_.lines->GoToBookMark(mark);
        refreshGrid();
    }
    // The bill's all-PO totals are the sums over its stored orders (and the
    // order on the screen while it is not stored yet), whatever totals were
    // running before the save; the bill is stored with them.
    const QString billNo = text(src_.bills, bill::FREIGHTNO);
    allPO_ = storedOrderSums(billNo);
    if (newOrder) {
        allPO_.volume += orderTotals_.volume;
        allPO_.weight += orderTotals_.weight;
        allPO_.amount += orderTotals_.amount;
    }
    StoreAllPOTotals();
    if (src_.bills->exists() && src_.bills->dirty()) {
        // Stored without the change events: they would run this again.
        EventsOff off(src_.bills);
        src_.bills->Update();
    }
    if (!newOrder) {
        src_.orders->Read();
        refreshGrid();
    }
}

OrderTotals LandedCost::RefreshPOTotal() {
    OrderTotals t;
    const QString filter = orderFilter(text(src_.bills, bill::FREIGHTNO), text(src_.orders, order::PONUMBER));
    EventsOff off(src_.lines);
    src_.lines->silently([&](kv::ui::ViewInstance& e) {
        const QString before = e.browseFilter();
        const bool ascending = e.browseAscending();
        e.browse(filter, true);
        for (bool ok = e.goTop(); ok; ok = e.goNext()) addLine(t, e);
        e.browse(before, ascending);
    });
    orderTotals_ = t;
    return t;
}

void LandedCost::StoreAllPOTotals() {
    putFigure(src_.bills, bill::ALLPOVOL, allPO_.volume);
    putFigure(src_.bills, bill::ALLPOWGT, allPO_.weight);
    putFigure(src_.bills, bill::ALLPOAMT, allPO_.amount);
}

}  // namespace kv::screen::calc
