// Spreading the bill's freight and charges over the order on the screen,
// against the whole bill, and the order's and the bill's totals as the
// screen shows them before the clerk saves.
//
// A line's share is its measure over the sum of the measures of every line
// of the bill: its TOTALVOL (basis 0), TOTALWGT (1), SQTY (2) or EXTENDED (3).
// The bill's other orders are read as stored (their lines follow at Save,
// when the whole bill is computed again); the order on the screen is read
// from the lines data source, its pending lines included.
#include "calc_fields.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"
#include "spread.h"

namespace kv::screen::calc {

// The extended cost is taken as computeLine will store it, from the line's
// quantity as it is now.
Exact LandedCost::measure(kv::ui::FieldHost* ln, int b) {
    switch (b) {
        case 0: return num(ln, line::TOTALVOL);
        case 1: return num(ln, line::TOTALWGT);
        case 2: return num(ln, line::SQTY);
        case 3: return extendedCost(ln);
        default: return 0;
    }
}

// The stored lines of the bill other than `current`'s.
LandedCost::LineSums LandedCost::otherLines(const QString& billNo, const QString& current) {
    LineSums sums;
    const int b = basis();
    kv::ui::KestavView* stored = v_.storedLines;
    stored->setOrder(0);
    stored->Browse(billFilter(billNo), true);
    for (bool ok = stored->GoTop(); ok; ok = stored->GoNext()) {
        if (text(stored, line::PONUMBER).trimmed() == current) continue;
        sums.measure += measure(stored, b);
        sums.volume += num(stored, line::TOTALVOL);
        sums.weight += num(stored, line::TOTALWGT);
    }
    stored->Browse(QString(), true);
    return sums;
}

// The other orders are read as stored: their totals only, never their lines.
void LandedCost::allPOTotalsWith(const OrderTotals& t) {
    const QString current = text(src_.orders, order::PONUMBER).trimmed();
    allPO_ = {};
    kv::ui::KestavView* orders = v_.storedOrders;
    orders->setOrder(0);
    orders->Browse(billFilter(text(src_.bills, bill::FREIGHTNO)), true);
    for (bool ok = orders->GoTop(); ok; ok = orders->GoNext()) {
        if (text(orders, order::PONUMBER).trimmed() == current) continue;
        allPO_.volume += num(orders, order::POVOLUME);
        allPO_.weight += num(orders, order::POWEIGHT);
        allPO_.amount += num(orders, order::POAMOUNT);
    }
    orders->Browse(QString(), true);
    addOrder(allPO_, t);
    StoreAllPOTotals();
}

void LandedCost::spreadCurrentOrder(Mode mode) {
    kv::ui::KestavDataSource *bills = src_.bills, *lines = src_.lines;
    const QString billNo = text(bills, bill::FREIGHTNO);
    const QString current = text(src_.orders, order::PONUMBER).trimmed();
    const LineSums others = otherLines(billNo, current);
    const int b = basis();

    EventsOff off(lines);
    const bool had = lines->exists();
    const QByteArray mark = had ? lines->recordBookMark() : QByteArray();
    std::vector<Exact> measures;
    Exact volume = others.volume, weight = others.weight;
    lines->silently([&](kv::ui::ViewInstance& e) {
        for (bool ok = e.goTop(); ok; ok = e.goNext()) {
            measures.push_back(measure(lines, b));
            volume += num(e, line::TOTALVOL);
            weight += num(e, line::TOTALWGT);
        }
    });
    Exact total = others.measure;
    for (const Exact& m : measures) total += m;
    {
        // The bill keeps both totals; the header shows the one in use.
        EventsOff billOff(bills);
        putFigure(bills, bill::TOTVOL, volume);
        putFigure(bills, bill::TOTWGT, weight);
    }

    const Exact freight = num(bills, bill::FREIGHTAMT);
    const Exact charges = num(bills, bill::WARFAMT) + num(bills, bill::DELIVAMT) + num(bills, bill::EXTRAAMT);
    std::optional<Exact> freightTarget, chargesTarget;
    if (exactSpread()) {
        // The other orders are spread exactly with the whole bill at Save;
        // this order's lines add up to its part of the bill meanwhile.
        const bool whole = sgn(others.measure) == 0;
        freightTarget = exactTarget(measures, total, freight, whole);
        chargesTarget = exactTarget(measures, total, charges, whole);
    }
    const std::vector<Exact> freights = spreadAmount(measures, total, freight, freightTarget);
    const std::vector<Exact> chargeParts = spreadAmount(measures, total, charges, chargesTarget);
    OrderTotals t;
    size_t i = 0;
    for (bool ok = lines->GoTop(); ok && i < measures.size(); ok = lines->GoNext(), ++i) {
        putFigure(lines, line::TOTALFRGHT, freights[i]);
        putFigure(lines, line::ADDEXTNCST, chargeParts[i]);
        computeLine(lines, mode);
        lines->Update();
        addLine(t, *lines->engine());
    }
    if (had) lines->GoToBookMark(mark);
    lines->fields()->Refresh();
    {
        EventsOff ordersOff(src_.orders);
        putOrderTotals(src_.orders, t);
    }
    allPOTotalsWith(t);
    refreshGrid();
}

void LandedCost::CalcFreightAndCharges() {
    Run run(*this);
    if (text(src_.orders, order::PONUMBER).trimmed().isEmpty()) return;
    spreadCurrentOrder(Mode::OwnSettings);
}

void LandedCost::LineChanged(bool quantityChanged) {
    Run run(*this);
    if (quantityChanged) {
        // Every share moves with the bill's sums.
        spreadCurrentOrder(Mode::OwnSettings);
        return;
    }
    {
        EventsOff off(src_.lines);
        computeLine(src_.lines, Mode::OwnSettings);
        src_.lines->Update();
    }
    const OrderTotals t = RefreshPOTotal();
    {
        EventsOff ordersOff(src_.orders);
        putOrderTotals(src_.orders, t);
    }
    allPOTotalsWith(t);
}

bool LandedCost::BillHasLines() {
    bool has = false;
    src_.lines->silently([&](kv::ui::ViewInstance& e) { has = e.goTop(); });
    if (has) return true;
    kv::ui::KestavView* stored = v_.storedLines;
    stored->setOrder(0);
    stored->Browse(billFilter(text(src_.bills, bill::FREIGHTNO)), true);
    has = stored->GoTop();
    stored->Browse(QString(), true);
    return has;
}

void LandedCost::putOrderTotals(kv::ui::FieldHost* o, const OrderTotals& t) {
    putFigure(o, order::POVOLUME, t.volume);
    putFigure(o, order::POWEIGHT, t.weight);
    putFigure(o, order::POFREIGHT, t.freight);
    putFigure(o, order::POCHARGES, t.charges);
    putFigure(o, order::PODUTY, t.duty);
    putFigure(o, order::POINSUR, t.insurance);
    putFigure(o, order::POEXCISE, t.excise);
    putFigure(o, order::POAMOUNT, t.amount);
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
    return t;
}

void LandedCost::StoreAllPOTotals() {
    EventsOff off(src_.bills);
    putFigure(src_.bills, bill::ALLPOVOL, allPO_.volume);
    putFigure(src_.bills, bill::ALLPOWGT, allPO_.weight);
    putFigure(src_.bills, bill::ALLPOAMT, allPO_.amount);
    src_.bills->fields()->Refresh();
}

}  // namespace kv::screen::calc
