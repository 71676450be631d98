// The steps of posting (see posting_run.h).  Field numbers of the other
// modules' views are those of docs/modules/purchasing.md, inventory.md and
// payables.md.
#include "posting_run.h"

#include <QSet>

#include "charges.h"
#include "exact.h"
#include "unit_factor.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "ui_error.h"

namespace kv::lx::posting {

using kv::screen::calc::Exact;
using kv::screen::calc::exactOf;

namespace {

using kv::ui::KestavView;

QVariant get(KestavView& v, int n) { return v.engine()->get(n); }
QString text(KestavView& v, int n) { return get(v, n).toString().trimmed(); }
void put(KestavView& v, int n, const QVariant& x) { v.putFieldValue(n, x, true); }
void putRaw(KestavView& v, int n, const QVariant& x) { v.putFieldValue(n, x, false); }
void put(KestavView& v, const char* name, const QVariant& x) {
    const kv::ui::FieldMeta* f = v.engine()->field(QLatin1String(name));
    if (!f) throw PostingFault(QStringLiteral("The view %1 has no field %2.").arg(v.viewId(), QLatin1String(name)));
    v.putFieldValue(f->number, x, true);
}

QString lineKey(const QString& order, int line) { return order + QLatin1Char('\n') + QString::number(line); }

// Location cost fields the options choose (options field -> ICILOC field, and
// whether it takes the recent cost instead of the new cost).
struct CostTarget {
    int optionsField;
    int locationField;
    bool recent;
};
constexpr CostTarget kCostTargets[] = {
    {22, 20, false},  // standard cost
    {23, 28, true},   // most recent cost
    {24, 31, false},  // replacement cost
    {25, 29, false},  // last cost
    {26, 30, false},  // average cost
};

}  // namespace

PostingOptions readOptions(kv::ui::KestavDBLink& link) {
    std::unique_ptr<KestavView> v(link.OpenView(QStringLiteral("LX0150")));
    put(*v, 1, QStringLiteral("LXOPT"));
    PostingOptions o;
    if (!v->Read()) return o;  // no record: every check on it fails
    o.fields.resize(v->engine()->fields().size() + 1);
    for (const kv::ui::FieldMeta& f : v->engine()->fields()) o.fields[size_t(f.number)] = v->engine()->get(f.number);
    return o;
}

ExactAmount chargeAmount(const FreightBill& bill, int chargeIndex) {
    const Charge& c = kCharges[chargeIndex];
    if (c.source == ChargeSource::BillField) return bill.header.amount(c.amountField);
    ExactAmount sum;
    for (const BillOrder& o : bill.orders)
        for (const FieldRecord& l : o.lines) sum += l.amount(c.amountField);
    return sum;
}

PostingRun::PostingRun(kv::ui::KestavSession& session, kv::ui::KestavDBLink& link, const FreightBill& bill,
                       const PostingOptions& options, PostingProgress& progress)
    : session_(session), link_(link), bill_(bill), options_(options), progress_(progress) {
    summary_.freightNo = bill.number();
    homeDecimals_ = session_.CurrencyDecimals(link_.homeCurrency());
    openViews();
}

PostingRun::~PostingRun() = default;

KestavView& PostingRun::view(const char* alias) { return *views_.at(alias); }

void PostingRun::compose(const char* alias, std::initializer_list<const char*> members) {
    QList<KestavView*> list;
    for (const char* s : members) list << (s ? &view(s) : nullptr);
    view(alias).Compose(list);
}

// The views posting writes, opened once per posting and composed as their
// modules compose them (the receipt's views, the adjustment's, the
// invoice's).
void PostingRun::openViews() {
    static const std::pair<const char*, const char*> kOpen[] = {
        {"oh", "PO0620"},  {"ol", "PO0630"},  {"rh", "PO0700"},  {"rl", "PO0710"},  {"rla", "PO0695"},
        {"rv", "PO0718"},  {"ra", "PO0714"},  {"rg", "PO0699"},  {"ro", "PO0705"},  {"rc", "PO0703"},
        {"rat", "PO0696"}, {"rlc", "PO0717"}, {"rvo", "PO0721"}, {"rao", "PO0719"}, {"ah", "IC0120"},
        {"ad", "IC0110"},  {"ao", "IC0125"},  {"ado", "IC0115"}, {"it", "IC0310"},  {"lc", "IC0290"},
        {"pr", "IC0480"},  {"pl", "LX0303"},  {"bt", "AP0020"},  {"ih", "AP0021"},  {"id", "AP0022"},
        {"is", "AP0023"},  {"iho", "AP0402"}, {"ido", "AP0401"}, {"bc", "LX0300"},  {"bl", "LX0302"},
        {"un", "IC0750"},
    };
    for (const auto& [alias, id] : kOpen) {
        views_[alias].reset(link_.OpenView(QLatin1String(id)));
        views_[alias]->setParent(nullptr);
    }
    compose("oh", {nullptr, "ol"});
    compose("ol", {"oh"});
    compose("rh", {"rla", "rl", "rv", "ra", "rg", "ro", "rc", "rat"});
    compose("rl", {"rh", "rla", "rg", nullptr, nullptr, "rlc"});
    compose("rla", {"rh", "rl"});
    compose("rv", {"rh", "ra", "rg", "rvo"});
    compose("ra", {"rv", "rg", "rh", nullptr, nullptr, "rao", "rat"});
    compose("rg", {"rh", "rla", "rl", "ra", "rv", "ro", "rat"});
    compose("ro", {"rh", "rg"});
    compose("rc", {"rh"});
    compose("rat", {"ra", "rv", "rh", "rg", nullptr});
    compose("rlc", {"rl"});
    compose("rvo", {"rv"});
    compose("rao", {"ra"});
    compose("ah", {"ad", "ao"});
    compose("ad", {"ah", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "ado"});
    compose("ao", {"ah"});
    compose("ado", {"ad"});
    compose("bt", {"ih"});
    compose("ih", {"bt", "id", "is", "iho"});
    compose("id", {"ih", "bt", "ido"});
    compose("is", {"ih"});
    compose("iho", {"ih"});
    compose("ido", {"id"});
}

// An order's bill lines by line number, indexed once per order.
const FieldRecord* PostingRun::billLine(const BillOrder& order, int lineNo) {
    QHash<int, const FieldRecord*>& index = lineIndex_[order.number()];
    if (index.isEmpty())
        for (const FieldRecord& l : order.lines) index.insert(l.number("LINENO"), &l);
    return index.value(lineNo);
}

// Receives every order of the bill: a receipt loaded with the order's open
// lines, each receipt line taking the quantity, completion and foreign cost
// of the bill line for the SAME order line.  (Walking receipt lines and bill
// lines side by side by position would, once an order line was completed
// after the bill was entered, write one line's quantity and cost into
// another.)  Receipt lines the bill does not carry receive nothing.
void PostingRun::ReceivePO() {
    KestavView& oh = view("oh");
    KestavView& rh = view("rh");
    KestavView& rl = view("rl");
    KestavView& rg = view("rg");
    KestavView& bl = view("bl");
    oh.setOrder(1);
    for (const BillOrder& order : bill_.orders) {
        const QString po = order.number();
        progress_.step(QStringLiteral("Receiving Purchase Orders"));
        progress_.detail(po);
        put(oh, 16, po);
        if (!oh.Read()) throw PostingFault(QStringLiteral("Purchase order %1 no longer exists in purchasing.").arg(po));
        const QString vendor = text(oh, 19);

        rh.setOrder(0);
        putRaw(rh, 1, QStringLiteral("0"));
        rh.Init();
        put(rh, 26, vendor);
        put(rh, 42, po);
        put(rg, 3, po);
        putRaw(rg, 6, QStringLiteral("4"));
        rg.Process();

        int written = 0;
        rl.Browse(QString(), true);
        for (bool more = rl.GoTop(); more; more = rl.GoNext()) {
            const FieldRecord* line = billLine(order, get(rl, 4).toInt());
            if (line) {
                put(rl, 12, line->number("COMPLETION"));
                put(rl, 29, line->text("QTY"));
                put(rl, 67, line->text("FGNCOST"));
                ++written;
            } else {
                put(rl, 29, QStringLiteral("0"));
            }
            rl.Update();
        }
        // Every bill line needs an open receipt line (checked before posting;
        // checked again here in case the order changed since).
        if (written != order.lines.size())
            for (const FieldRecord& l : order.lines) {
                bool found = false;
                for (bool more = rl.GoTop(); more && !found; more = rl.GoNext())
                    found = get(rl, 4).toInt() == l.number("LINENO");
                if (!found)
                    throw PostingFault(QStringLiteral("Line %1 of purchase order %2 is no longer outstanding; "
                                                      "take it off the freight bill before posting.")
                                           .arg(l.text("LINENO"), po));
            }

        putRaw(rg, 6, QStringLiteral("10"));
        rg.Process();
        rh.Insert();
        summary_.orders << PostedOrder{po, text(rh, 2), QString()};
        putRaw(rg, 1, QStringLiteral("17010"));
        putRaw(rg, 6, QStringLiteral("2"));
        rg.Process();

        // Each bill line's most recent cost: its new cost plus the additional
        // cost per stocking unit of the receipt line of the same order line
        // (no additional cost when nothing was received).
        rl.Browse(QString(), true);
        for (bool more = rl.GoTop(); more; more = rl.GoNext()) {
            const FieldRecord* line = billLine(order, get(rl, 4).toInt());
            if (!line) continue;
            ExactAmount recent = line->amount("NEWCOST");
            const ExactAmount received = ExactAmount::parse(text(rl, 39));
            // RECENTCOST keeps 6 decimals; NEWCOST has 3, so only the quotient rounds.
            if (received.sign() != 0) recent += ExactAmount::parse(text(rl, 115)).dividedBy(received, 6);
            recentCost_.insert(lineKey(po, line->number("LINENO")), recent);
            put(bl, "FREIGHTNO", bill_.number());
            put(bl, "PONUMBER", po);
            put(bl, "LINENO", line->text("LINENO"));
            if (!bl.Read()) throw PostingFault(QStringLiteral("Line %1 of purchase order %2 left the freight bill while it was posted.").arg(line->text("LINENO"), po));
            put(bl, "RECENTCOST", recent.text(6));
            bl.Update();
        }
        bl.Post();
    }
}

// One cost adjustment per order for the landed cost of its lines: what the
// new cost capitalises, freight + charges + duty + insurance of each line
// with a quantity and a known item (excise is invoiced but, as in the new
// cost, not capitalised), at the home currency's decimals, halves away from
// zero.  The rounding difference between the bill's capitalised total at
// those decimals and the sum of its rounded lines goes to its largest line
// (the first of equal ones), so the adjustments add up to the charges to the
// cent.
void PostingRun::RaiseAdjustment() {
    KestavView& ah = view("ah");
    KestavView& ad = view("ad");
    const QString account = options_.text(13);

    // The amounts first, over the whole bill.
    struct Adjusted {
        const FieldRecord* line;
        Exact exact, amount;
    };
    QList<QList<Adjusted>> perOrder;
    Exact total = 0, roundedSum = 0;
    Adjusted* largest = nullptr;
    for (const BillOrder& order : bill_.orders) {
        perOrder.append(QList<Adjusted>());
        for (const FieldRecord& line : order.lines) {
            if (line.amount("QTY").sign() <= 0 || !itemKnown(line.text("ITEMNO"))) continue;
            const Exact exact = exactOf(line.text("TOTALFRGHT")) + exactOf(line.text("ADDEXTNCST")) +
                                exactOf(line.text("TOTALDUTY")) + exactOf(line.text("TOTALINSUR"));
            perOrder.back().append({&line, exact, kv::screen::calc::rounded(exact, homeDecimals_)});
            total += exact;
            roundedSum += perOrder.back().back().amount;
        }
    }
    for (QList<Adjusted>& lines : perOrder)
        for (Adjusted& a : lines)
            if (!largest || a.exact > largest->exact) largest = &a;
    if (largest) largest->amount += kv::screen::calc::rounded(total, homeDecimals_) - roundedSum;

    for (int o = 0; o < bill_.orders.size(); ++o) {
        progress_.step(QStringLiteral("Creating IC Adjustments"));
        ah.setOrder(0);
        putRaw(ah, 1, QStringLiteral("0"));
        ah.Init();
        if (!ah.exists()) session_.ClearErrors();
        ah.RecordGenerate(false);
        for (const Adjusted& a : perOrder[o]) {
            ad.RecordGenerate(false);
            progress_.step(QStringLiteral("Creating IC Adjustment for Items"));
            progress_.detail(a.line->text("ITEMNO"));
            put(ad, 3, a.line->text("ITEMNO"));
            put(ad, 6, 3);
            put(ad, 5, a.line->text("LOCATION"));
            put(ad, 12, account);
            put(ad, 10, kv::screen::calc::exactText(a.amount, homeDecimals_));
            ad.Process();
            ad.Insert();
        }
        // An order whose lines give no adjustment line gets no adjustment;
        // the later orders still get theirs.
        if (perOrder[o].isEmpty()) continue;
        putRaw(ah, 4, QStringLiteral("Landed Veltran - Generated"));
        putRaw(ah, 8, bill_.number());
        putRaw(ah, 11, options_.flag(14) == 1 ? QStringLiteral("0") : QStringLiteral("1"));
        ah.Insert();
        progress_.step(QStringLiteral("Created IC Adjustment"));
        progress_.detail(text(ah, 3));
        summary_.orders[o].adjustment = text(ah, 3);
    }
}

void PostingRun::exchangeRate(const QString& currency, ExactAmount& rate, int& operation) {
    try {
        const QVariantMap r = session_.ExchangeRate(link_.homeCurrency(), link_.rateType(), currency,
                                                    bill_.header.date("FREIGHTDT"));
        rate = ExactAmount::parse(r.value(QStringLiteral("Rate")).toString());
        operation = r.value(QStringLiteral("Operation")).toInt();
        if (rate.sign() > 0) return;
    } catch (const kv::ui::UiError&) {
        // A failing look-up does not stop posting: the prices are taken at
        // rate 1.
        session_.ClearErrors();
    }
    rate = ExactAmount::parse(QStringLiteral("1"));
    operation = 1;
}

// New costs into the items' location records (the fields the options
// choose) and new selling prices into the price lists each line chooses:
// the item's default list when its DEFPLIST is 1, else the lists marked
// UPDATED.
void PostingRun::CostPriceUpdate() {
    KestavView& lc = view("lc");
    KestavView& pr = view("pr");
    for (const BillOrder& order : bill_.orders) {
        progress_.step(QStringLiteral("Updating IC Item Cost and Price"));
        for (const FieldRecord& line : order.lines) {
            const QString item = line.text("ITEMNO");
            if (line.amount("QTY").sign() <= 0 || !itemKnown(item)) continue;
            progress_.step(QStringLiteral("Updating IC Item Cost"));
            progress_.detail(item);
            put(lc, 1, item);
            put(lc, 2, line.text("LOCATION"));
            if (!lc.Read())
                throw PostingFault(QStringLiteral("Item %1 has no cost record at location %2.").arg(item, line.text("LOCATION")));
            const ExactAmount recent = recentCost_.value(lineKey(order.number(), line.number("LINENO")), line.amount("NEWCOST"));
            for (const CostTarget& t : kCostTargets)
                if (options_.flag(t.optionsField) == 1)
                    put(lc, t.locationField, t.recent ? recent.text(6) : line.amount("NEWCOST").text(6));
            // The location records stay pending on the view (a later line of
            // the same item reads them) until the order's lines are done.
            lc.Update();
            ++summary_.costUpdates;

            const bool defaultOnly = line.number("DEFPLIST") == 1;
            const QList<PriceList>& lists = priceLists(item);
            // The line's own list: the default list it was loaded with (the
            // first default record of its PRICELIST, as loading takes it).
            qsizetype own = -1;
            for (qsizetype i = 0; i < lists.size() && own < 0; ++i)
                if (lists[i].isDefault && lists[i].list == line.text("PRICELIST")) own = i;
            for (qsizetype i = 0; i < lists.size(); ++i) {
                const PriceList& pl = lists[i];
                if (defaultOnly ? !pl.isDefault : !pl.updated) continue;
                put(pr, 2, pl.item);
                put(pr, 3, pl.list);
                put(pr, 1, pl.currency);
                if (!pr.Read()) continue;
                progress_.step(QStringLiteral("Updating IC Item Pricing"));
                progress_.detail(item + QLatin1Char(' ') + pl.list + QLatin1Char(' ') + pl.currency);
                writePrice(pr, line, i == own, unitFactor(item, text(pr, 61)), pl.currency);
                pr.Update();
                ++summary_.priceUpdates;
            }
        }
        lc.Post();
    }
}

// One list's price record (IC0480, read) from a line.  The list keeps its
// own currency, price unit and (but for the line's own list) markup:
//   - markup cost (field 14): the new cost in the list's currency;
//   - price (field 60): the line's new selling price for its own list
//     (already in that list's currency, with the line's markup, which field
//     30 takes); for another list the new cost x that list's markup
//     (3 decimals), converted once into its currency (3 decimals);
// both per stocking unit, times the factor of the list's price unit
// (6 decimals).  Home into the list's currency: operation 2 (home = source
// / rate) multiplies, any other divides.
void PostingRun::writePrice(KestavView& pr, const FieldRecord& line, bool ownList, const Exact& factor,
                            const QString& currency) {
    using kv::screen::calc::rounded;
    ExactAmount rateAmount;
    int operation = 1;
    exchangeRate(currency, rateAmount, operation);
    const Exact rate = exactOf(rateAmount.text(7));
    auto intoList = [&](const Exact& home) { return operation == 2 ? Exact(home * rate) : Exact(home / rate); };
    const Exact newCost = exactOf(line.text("NEWCOST"));
    Exact price;
    if (ownList) {
        put(pr, 30, line.text("MARKUP"));
        price = exactOf(line.text("BASEPRICE"));
    } else {
        price = rounded(intoList(rounded(newCost * exactOf(text(pr, 30)), 3)), 3);
    }
    put(pr, 14, kv::screen::calc::exactText(intoList(newCost) * factor, 6));
    put(pr, 60, kv::screen::calc::exactText(price * factor, 6));
}

// Stocking units in one unit of the item (IC0750); 1 for a blank unit or
// one the item does not know.
// Read once per item and unit (every price list of a line asks).
Exact PostingRun::unitFactor(const QString& item, const QString& unit) {
    const QString key = item + QChar(0) + unit.trimmed();
    if (auto it = unitFactors_.constFind(key); it != unitFactors_.constEnd()) return it.value();
    const Exact f = kv::screen::calc::unitFactor(view("un"), item, unit);
    unitFactors_.insert(key, f);
    return f;
}

bool PostingRun::itemKnown(const QString& item) {
    auto it = itemKnown_.find(item);
    if (it != itemKnown_.end()) return *it;
    KestavView& items = view("it");
    items.setOrder(3);
    put(items, 7, item);
    return *itemKnown_.insert(item, items.Read());
}

// The price lists of the bill's items, whose FMTITEMNO equals the line's
// item (the same records, in the same key order, as a browse by FMTITEMNO
// per item).  FMTITEMNO is in no key, so they are read in one pass over the
// table at the first need instead of one pass per item.
const QList<PostingRun::PriceList>& PostingRun::priceLists(const QString& item) {
    if (!priceListsRead_) {
        priceListsRead_ = true;
        QSet<QString> wanted;
        for (const BillOrder& order : bill_.orders)
            for (const FieldRecord& line : order.lines) wanted.insert(line.text("ITEMNO"));
        KestavView& pl = view("pl");
        pl.Browse(QString(), true);
        for (bool more = pl.GoTop(); more; more = pl.GoNext()) {
            // As the filter compares: the field's value without its trailing blanks.
            QString formatted = get(pl, 5).toString();
            while (formatted.endsWith(QLatin1Char(' '))) formatted.chop(1);
            if (!wanted.contains(formatted)) continue;
            priceLists_[formatted] << PriceList{text(pl, 1), text(pl, 2), text(pl, 3), get(pl, 6).toInt() == 1,
                                                get(pl, 7).toInt() == 1};
        }
    }
    static const QList<PriceList> none;
    auto it = priceLists_.constFind(item);
    return it != priceLists_.constEnd() ? *it : none;
}

void PostingRun::CreateAPBatch() {
    KestavView& bt = view("bt");
    bt.Browse(QStringLiteral("((BTCHSTTS = 1) OR (BTCHSTTS = 7))"), true);
    bt.RecordGenerate(true);
    put(bt, 3, bill_.number());
    put(bt, 4, 3);
    put(bt, 6, 1);
    summary_.batch = get(bt, 1).toInt();
}

void PostingRun::CreateAPInvoice(const QString& vendor, const QString& chargeName, const ExactAmount& amount,
                                 int flag, const QString& documentSuffix, const char* chargeKey) {
    KestavView& ih = view("ih");
    KestavView& id = view("id");
    put(ih, 2, 0);
    ih.Init();
    put(ih, 3, vendor);
    put(ih, 126, 4);
    put(ih, 4, chargeName + QStringLiteral(" - ") + bill_.number());
    put(ih, 98, amount.text(3));
    if (flag == 0 || flag == 1) {
        put(ih, 153, flag);
        put(ih, 32, flag);
    }
    id.Init();
    putRaw(id, 3, QStringLiteral("0"));
    id.RecordGenerate(false);
    put(id, 34, options_.text(13));
    put(id, 37, amount.text(3));
    id.Insert();
    const QString document = bill_.number() + documentSuffix;
    put(ih, 11, document);
    const ExactAmount net = ExactAmount::parse(text(ih, 98)) - ExactAmount::parse(text(ih, 100));
    put(ih, 98, net.text(3));
    ih.Insert();
    summary_.invoices << PostedInvoice{QLatin1String(chargeKey), vendor, document, net.text(3), get(ih, 2).toInt()};
}

// The bill is marked posted and the batch takes the bill's description, in
// the same transaction as everything before.
void PostingRun::MarkPosted() {
    KestavView& bc = view("bc");
    put(bc, "FREIGHTNO", bill_.number());
    if (!bc.Read()) throw PostingFault(QStringLiteral("Freight bill %1 was deleted while it was posted.").arg(bill_.number()));
    if (bc.engine()->get(bc.engine()->field(QStringLiteral("POSTED"))->number).toInt() == 1)
        throw PostingFault(QStringLiteral("Freight bill %1 has been posted by another user meanwhile.").arg(bill_.number()));
    put(bc, "POSTED", 1);
    bc.Update();
    KestavView& bt = view("bt");
    put(bt, 3, bill_.header.text("DESC"));
    bt.Update();
}

}  // namespace kv::lx::posting
