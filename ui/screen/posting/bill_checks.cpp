// The checks of a stored freight bill (see bill_checks.h).
#include "bill_checks.h"

#include <memory>

#include "exact.h"
#include "posting_run.h"
#include "kestav_dblink.h"
#include "kestav_view.h"

namespace kv::lx::posting {

namespace {

using kv::screen::calc::Exact;
using kv::screen::calc::exactOf;
using kv::screen::calc::exactText;
using kv::ui::KestavView;

// Turns the named field's text into an Exact with exactOf, so every total below is added and
// compared as Exact values instead of as text.
Exact figure(const FieldRecord& r, const char* name) { return exactOf(r.text(name)); }

// An order's totals and the line fields they sum, with the words a clerk reads.
struct OrderTotal {
    const char* orderField;
    const char* lineField;  // nullptr: the line's amount
    const char* what;
    int decimals;
};
// Each entry pairs an order total with the line field that sums into it, and decimals sets how
// many places exactText shows in messages. The order of entries is also the index into sums in
// billAddsUp, so the two must stay in step.
constexpr OrderTotal kOrderTotals[] = {
    {"POVOLUME", "TOTALVOL", "volume", 4},     {"POWEIGHT", "TOTALWGT", "weight", 4},
    {"POFREIGHT", "TOTALFRGHT", "freight", 3}, {"POCHARGES", "ADDEXTNCST", "charges", 3},
    {"PODUTY", "TOTALDUTY", "duty", 3},        {"POINSUR", "TOTALINSUR", "insurance", 3},
    {"POEXCISE", "TOTALETAX", "excise", 3},    {"POAMOUNT", nullptr, "amount", 3},
};

// A line's amount is its five cost fields added together, without volume or weight. For example,
// freight 10, charges 2, duty 1, insurance 0.5 and excise 0 give 13.5.
Exact lineAmount(const FieldRecord& l) {
    return figure(l, "TOTALFRGHT") + figure(l, "ADDEXTNCST") + figure(l, "TOTALDUTY") + figure(l, "TOTALINSUR") +
           figure(l, "TOTALETAX");
}

}  // namespace

// Checks the bill at three levels: each order against its own lines, the bill's freight and
// charges against all lines, and the bill's all-order totals against the order records. It returns
// one readable message per mismatch, and an empty list when everything agrees.
QStringList billAddsUp(const FreightBill& bill, bool exactSpread) {
    QStringList out;
    const FieldRecord& h = bill.header;
    Exact freight = 0, charges = 0, volume = 0, weight = 0;
    int lines = 0;
    Exact allVolume = 0, allWeight = 0, allAmount = 0;
    for (const BillOrder& o : bill.orders) {
        // These sums start again for each order and are indexed in the same way as kOrderTotals.
        Exact sums[std::size(kOrderTotals)] = {};
        for (const FieldRecord& l : o.lines) {
            ++lines;
            freight += figure(l, "TOTALFRGHT");
            charges += figure(l, "ADDEXTNCST");
            volume += figure(l, "TOTALVOL");
            weight += figure(l, "TOTALWGT");
            for (size_t i = 0; i < std::size(kOrderTotals); ++i)
                sums[i] += kOrderTotals[i].lineField ? figure(l, kOrderTotals[i].lineField) : lineAmount(l);
        }
        for (size_t i = 0; i < std::size(kOrderTotals); ++i) {
            const OrderTotal& t = kOrderTotals[i];
            // An order's totals must equal the sum of its lines exactly, with no rounding
            // tolerance.
            if (figure(o.record, t.orderField) != sums[i])
                out << QStringLiteral("purchase order %1 carries a %2 of %3, its lines %4")
                           .arg(o.number(), QLatin1String(t.what), exactText(figure(o.record, t.orderField), t.decimals),
                                exactText(sums[i], t.decimals));
        }
        allVolume += figure(o.record, "POVOLUME");
        allWeight += figure(o.record, "POWEIGHT");
        allAmount += figure(o.record, "POAMOUNT");
    }
    // Rounded one by one, each line may miss its exact share by half a unit
    // of the third decimal.
    const Exact tolerance = exactSpread ? Exact(0) : Exact(lines * 5, 10000);
    const Exact billFreight = figure(h, "FREIGHTAMT");
    // The bill's charges are the sum of three header amounts, and only this sum is compared with
    // the lines' ADDEXTNCST.
    const Exact billCharges = figure(h, "WARFAMT") + figure(h, "DELIVAMT") + figure(h, "EXTRAAMT");
    if (abs(freight - billFreight) > tolerance)
        out << QStringLiteral("its lines carry %1 of freight, the bill %2").arg(exactText(freight, 3), exactText(billFreight, 3));
    if (abs(charges - billCharges) > tolerance)
        out << QStringLiteral("its lines carry %1 of charges, the bill %2 (wharfage, delivery and miscellaneous)")
                   .arg(exactText(charges, 3), exactText(billCharges, 3));
    // Each entry holds a reference to a finished running sum. These bill totals are checked
    // exactly against the order records, not against the lines.
    const struct {
        const char* field;
        const Exact& sum;
        const char* what;
        int decimals;
    } billTotals[] = {{"ALLPOVOL", allVolume, "all-order volume", 4},
                      {"ALLPOWGT", allWeight, "all-order weight", 4},
                      {"ALLPOAMT", allAmount, "all-order amount", 3}};
    for (const auto& t : billTotals)
        if (figure(h, t.field) != t.sum)
            out << QStringLiteral("the bill's %1 is %2, its orders' %3")
                       .arg(QLatin1String(t.what), exactText(figure(h, t.field), t.decimals), exactText(t.sum, t.decimals));
    // DISTTYPE decides which header total is checked against the lines: 0 checks volume and 1
    // checks weight. Any other value skips both checks.
    const int basis = h.number("DISTTYPE");
    if (basis == 0 && figure(h, "TOTVOL") != volume)
        out << QStringLiteral("the bill's total volume is %1, its lines' %2")
                   .arg(exactText(figure(h, "TOTVOL"), 4), exactText(volume, 4));
    if (basis == 1 && figure(h, "TOTWGT") != weight)
        out << QStringLiteral("the bill's total weight is %1, its lines' %2")
                   .arg(exactText(figure(h, "TOTWGT"), 4), exactText(weight, 4));
    return out;
}

// A missing bill gives one message rather than an empty list, so a caller that treats empty as
// valid does not accept it. Option flag 29 equal to 1 turns on the exact spread.
QStringList billAddsUp(kv::ui::KestavDBLink& link, const QString& freightNo) {
    FreightBill bill;
    if (!readFreightBill(link, freightNo, bill)) return {QStringLiteral("freight bill %1 does not exist").arg(freightNo)};
    return billAddsUp(bill, readOptions(link).flag(29) == 1);
}

// Looks up each order by its number and each line by the order's key and its line number. It
// collects messages for a missing order, a missing line or a line whose field 158 is 1, a quantity
// above what is outstanding, and a changed unit cost.
QStringList receivable(const FreightBill& bill, kv::ui::KestavDBLink& link) {
    QStringList out;
    // Both views are owned here and released when the function returns.
    std::unique_ptr<KestavView> orders(link.OpenView(QStringLiteral("PO0620")));
    std::unique_ptr<KestavView> lines(link.OpenView(QStringLiteral("PO0630")));
    orders->setOrder(1);
    for (const BillOrder& o : bill.orders) {
        orders->engine()->put(16, o.number(), false);
        if (!orders->Read()) {
            out << QStringLiteral("Purchase order %1 of freight bill %2 does not exist in purchasing. "
                                  "Take it off the bill before posting.")
                       .arg(o.number(), bill.number());
            // A missing order skips all its lines, because there is no key to read them by.
            continue;
        }
        // The order's field 1 is the key that each line lookup puts into the line view's field 1.
        const QVariant key = orders->engine()->get(1);
        for (const FieldRecord& l : o.lines) {
            lines->engine()->put(1, key, false);
            lines->engine()->put(2, l.text("LINENO"), false);
            if (!lines->Read() || lines->engine()->get(158).toInt() == 1) {
                out << QStringLiteral("Line %1 of purchase order %2 is no longer outstanding (it was completed or "
                                      "removed since the bill was entered). Take the line off the bill before posting.")
                           .arg(l.text("LINENO"), o.number());
                continue;
            }
            const Exact outstanding = exactOf(lines->engine()->get(30).toString());
            const Exact quantity = figure(l, "QTY");
            // A quantity equal to the outstanding amount passes. For example, with 5 outstanding,
            // 5 passes and 5.0001 is reported.
            if (quantity > outstanding)
                out << QStringLiteral("Line %1 of purchase order %2 receives %3, but only %4 is still outstanding on "
                                      "the order (it was received or cut since the bill was entered). Lower the "
                                      "line's quantity to at most %4 before posting.")
                           .arg(l.text("LINENO"), o.number(), exactText(quantity, 4), exactText(outstanding, 4));
            const Exact orderCost = exactOf(lines->engine()->get(43).toString());
            // The unit cost must match exactly. One line can get both a quantity message and a
            // cost message.
            if (orderCost != figure(l, "FGNCOST"))
                out << QStringLiteral("Line %1 of purchase order %2 was entered at a unit cost of %3, and the order "
                                      "now says %4. Remove the order from the bill and load it again, so that its "
                                      "costs are computed from the order as it is.")
                           .arg(l.text("LINENO"), o.number(), exactText(figure(l, "FGNCOST"), 3),
                                exactText(orderCost, 3));
        }
    }
    // An empty list means every order and line on the bill is still in purchasing as it was
    // entered.
    return out;
}

}  // namespace kv::lx::posting
