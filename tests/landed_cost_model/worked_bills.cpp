// The worked bills of docs/landed-cost.md (see worked_bills.h).  The figures
// in `expected` are the page's, worked by hand; nothing here computes them.
#include "worked_bills.h"

namespace lcmodel::worked {

namespace {

// Every item gets its stock unit, KG and M3, each with factor 1. A stock unit of "KG" or "M3"
// would share one entry.
Item item(const std::string& no, const std::string& unit, const std::string& desc) {
    Item i;
    i.number = no;
    i.description = desc;
    i.stockUnit = unit;
    i.units = {{unit, 1}, {"KG", 1}, {"M3", 1}};
    return i;
}

// The volume is per stock unit in M3. The unit weight is 1 KG.
Rates byVolume(const char* volume) {
    Rates r;
    r.byVolume = true;
    r.volume = dec(volume);
    r.volumeUnit = "M3";
    r.unitWeight = dec("1");
    r.weightUnit = "KG";
    return r;
}

// Adds the list to the item and a price keyed (currency, item, list). The price has markup cost 0
// and is priced in the stock unit. A second call with the same key replaces the price.
void addList(Company& c, Item& i, const char* list, const char* currency, const char* markup, const char* price,
             bool isDefault) {
    i.priceLists.push_back({list, currency, isDefault, true});
    c.prices[{currency, i.number, list}] = Price{dec("0"), dec(markup), dec(price), i.stockUnit};
}

// The basis is 0 on both worked bills. The seven vendors end with DLV600 twice.
void header(Bill& b, const char* no, int date, const char* freight, const char* wharf, const char* deliv,
            const char* misc) {
    b.number = no;
    b.description = std::string("Worked bill ") + no;
    b.date = date;
    b.freight = dec(freight);
    b.wharfage = dec(wharf);
    b.delivery = dec(deliv);
    b.misc = dec(misc);
    b.basis = 0;
    b.vendors = {"FRT100", "CUS200", "INS300", "EXC400", "PRT500", "DLV600", "DLV600"};
}

// Every worked order line is in location WH1.
OrderLine line(int no, const std::string& item, const char* unit, const char* factor, const char* qty,
               const char* cost) {
    OrderLine l;
    l.lineNo = no;
    l.item = item;
    l.location = "WH1";
    l.unit = unit;
    l.factor = dec(factor);
    l.ordered = dec(qty);
    l.unitCost = dec(cost);
    return l;
}

// Each item starts at WH1 with 10 on hand at a total cost of 100.
void stock(Company& c, const std::string& item) {
    c.costs[{item, "WH1"}] = LocationCost{dec("10"), dec("100"), 0, 0, 0, dec("10"), 0};
}

// The first matching field wins. "(none)" is the same marker figure returns, so a missing field
// and a missing place read alike.
std::string find(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return "(none)";
}

}  // namespace

// Places are matched by their label text. Lines use "line PO1 1" without the item, unlike the
// labels compareBill writes. The bill is tried first, then the orders, then the lines.
std::string figure(const BillFigures& f, const Expected& e) {
    if (e.where == "bill") return find(f.stored(), e.field);
    for (const OrderTotals& o : f.orders)
        if (e.where == "order " + o.number) return find(o.stored(), e.field);
    for (const LineFigures& l : f.lines)
        if (e.where == "line " + l.order + " " + std::to_string(l.lineNo)) return find(l.stored(), e.field);
    return "(none)";
}

// The page's figures agree with these inputs. Volume is 10×0.5 + 20×0.2 = 9; D400 has no rates and
// adds none. Freight splits 1000×5/9 = 555.556 and 1000×4/9 = 444.444. Charges of 120+60+20 = 200
// split to 111.111 and 88.889.
WorkedBill fb100() {
    WorkedBill w;
    Company& c = w.company;
    // A100: 0.5 m3; duty 5 % of cost, base with freight and wharfage;
    // insurance 1 % of cost and freight; RETAIL markup 1.5.
    Item a = item("A100", "EA", "Worked item A");
    Rates ra = byVolume("0.5");
    // A100's duty base is 1000 cost + 555.556 freight + 66.667 wharfage (120×5/9) = 1622.222, and
    // 5 % of that is 81.111. Insurance is 1 % of 1555.556 = 15.556.
    ra.dutyPercent = true;
    ra.duty = dec("5");
    ra.dutyBase = 0;
    ra.dutyFreight = ra.dutyWharfage = true;
    ra.insurPercent = true;
    ra.insur = dec("1");
    ra.insurCost = ra.insurFreight = true;
    a.rates = ra;
    addList(c, a, "RETAIL", "USD", "1.5", "150.000000", true);
    // B200: 0.2 m3; duty 10 % of WHOLE (60.000); insurance 0.500 a unit; RETAIL markup 2.
    Item b = item("B200", "EA", "Worked item B");
    Rates rb = byVolume("0.2");
    rb.dutyPercent = true;
    // B200's duty is 10 % of WHOLE 60.000 × 20 units = 120.000, or 6.000 a unit.
    rb.duty = dec("10");
    rb.dutyBase = 1;
    rb.dutyPriceList = "WHOLE";
    rb.insurPercent = false;
    rb.insurAmount = dec("0.5");
    b.rates = rb;
    addList(c, b, "RETAIL", "USD", "2", "80.000000", true);
    addList(c, b, "WHOLE", "USD", "1.5", "60.000000", false);
    // D400: no rates record.
    Item d = item("D400", "EA", "Worked item D");
    for (Item* i : {&a, &b, &d}) {
        c.items[i->number] = *i;
        stock(c, i->number);
    }
    Order po{"PO1", "SUP020", "USD", 1, 1, {}};
    // NEWCOST for A100 is 100+55.556+11.111+8.111+1.556 = 176.334, and × 1.5 = 264.501. B200 gives
    // 40+22.222+4.444+6+0.5 = 73.166, and × 2 = 146.332.
    po.lines = {line(1, "A100", "EA", "1", "10", "100.000"), line(2, "B200", "EA", "1", "20", "40.000"),
                line(3, "D400", "EA", "1", "5", "10.000")};
    c.orders[po.number] = po;
    header(w.bill, "FB100", 20261208, "1000.000", "120.000", "60.000", "20.000");
    w.orders = {"PO1"};
    w.expected = {
        {"bill", "TOTVOL", "9.0000"},
        {"line PO1 1", "TOTALFRGHT", "555.556"}, {"line PO1 1", "ADDEXTNCST", "111.111"},
        {"line PO1 1", "FREIGHT", "55.556"},     {"line PO1 1", "ADDCST", "11.111"},
        {"line PO1 1", "TOTALDUTY", "81.111"},   {"line PO1 1", "DUTYAMT", "8.111"},
        {"line PO1 1", "TOTALINSUR", "15.556"},  {"line PO1 1", "INSURAMT", "1.556"},
        {"line PO1 1", "NEWCOST", "176.334"},    {"line PO1 1", "BASEPRICE", "264.501"},
        {"line PO1 2", "TOTALFRGHT", "444.444"}, {"line PO1 2", "ADDEXTNCST", "88.889"},
        {"line PO1 2", "FREIGHT", "22.222"},     {"line PO1 2", "ADDCST", "4.444"},
        {"line PO1 2", "TOTALDUTY", "120.000"},  {"line PO1 2", "DUTYAMT", "6.000"},
        {"line PO1 2", "TOTALINSUR", "10.000"},  {"line PO1 2", "INSURAMT", "0.500"},
        {"line PO1 2", "NEWCOST", "73.166"},     {"line PO1 2", "BASEPRICE", "146.332"},
        {"line PO1 3", "TOTALFRGHT", "0.000"},   {"line PO1 3", "ADDEXTNCST", "0.000"},
        {"line PO1 3", "TOTALDUTY", "0.000"},    {"line PO1 3", "TOTALINSUR", "0.000"},
        {"line PO1 3", "NEWCOST", "10.000"},     {"line PO1 3", "PRICELIST", ""},
        {"order PO1", "POVOLUME", "9.0000"},     {"order PO1", "POFREIGHT", "1000.000"},
        {"order PO1", "POCHARGES", "200.000"},   {"order PO1", "PODUTY", "201.111"},
        {"order PO1", "POINSUR", "25.556"},      {"order PO1", "POEXCISE", "0.000"},
        {"order PO1", "POAMOUNT", "1426.667"},   {"bill", "ALLPOAMT", "1426.667"},
    };
    return w;
}

// Volumes are 10×0.08 = 0.8 and 5 cases × 12 × 0.0015 = 0.09, 0.89 in all. Freight 2400×0.8/0.89 =
// 2157.303 goes to PO1, and charges 395×0.8/0.89 = 355.056.
WorkedBill fb200() {
    WorkedBill w;
    Company& c = w.company;
    // The EUR rate 1.12 is also written on PO2 below. It turns 86.400/12 = 7.200 a bottle into the
    // COST 8.064.
    c.rates.push_back({"EUR", 20261101, dec("1.12"), 1});
    // E100: 0.08 m3 a unit; no duty, excise or insurance.
    Item e = item("E100", "EA", "Worked item E");
    e.rates = byVolume("0.08");
    addList(c, e, "RETAIL", "USD", "1.8", "450.000000", true);
    // W400: 0.0015 m3 a bottle, ordered by the case of 12; duty 0.250 a
    // bottle; excisable, 10 % of RETAIL (14.40 USD a bottle).
    Item wi = item("W400", "BTL", "Worked wine");
    // CASE holds 12 bottles, so 5 cases give SQTY 60. Duty is 60 × 0.25 = 15.000, and excise is 10
    // % of 14.40 × 60 = 86.400.
    wi.units["CASE"] = dec("12");
    Rates rw = byVolume("0.0015");
    rw.dutyPercent = false;
    rw.dutyAmount = dec("0.25");
    rw.exciseItem = rw.excisePercent = true;
    rw.excise = dec("10");
    rw.excisePriceList = "RETAIL";
    wi.rates = rw;
    addList(c, wi, "RETAIL", "USD", "1.8", "14.400000", true);
    for (Item* i : {&e, &wi}) {
        c.items[i->number] = *i;
        stock(c, i->number);
    }
    Order po1{"PO1", "SUP020", "USD", 1, 1, {line(1, "E100", "EA", "1", "10", "250.000")}};
    Order po2{"PO2", "SUP010", "EUR", dec("1.12"), 1, {line(1, "W400", "CASE", "12", "5", "86.400")}};
    c.orders[po1.number] = po1;
    c.orders[po2.number] = po2;
    header(w.bill, "FB200", 20261210, "2400.000", "220.000", "140.000", "35.000");
    w.orders = {"PO1", "PO2"};
    w.expected = {
        {"line PO1 1", "TOTALVOL", "0.8000"},    {"line PO2 1", "TOTALVOL", "0.0900"},
        {"bill", "TOTVOL", "0.8900"},
        {"line PO1 1", "TOTALFRGHT", "2157.303"}, {"line PO1 1", "ADDEXTNCST", "355.056"},
        {"line PO1 1", "NEWCOST", "501.236"},
        {"line PO2 1", "SQTY", "60.0000"},       {"line PO2 1", "COST", "8.064"},
        {"line PO2 1", "TOTALFRGHT", "242.697"}, {"line PO2 1", "FREIGHT", "4.045"},
        {"line PO2 1", "ADDEXTNCST", "39.944"},  {"line PO2 1", "ADDCST", "0.666"},
        {"line PO2 1", "TOTALDUTY", "15.000"},   {"line PO2 1", "DUTYAMT", "0.250"},
        {"line PO2 1", "TOTALETAX", "86.400"},   {"line PO2 1", "NEWCOST", "13.025"},
        {"order PO1", "POAMOUNT", "2512.359"},   {"order PO2", "POAMOUNT", "384.041"},
        {"bill", "ALLPOAMT", "2896.400"},
        {"order PO1", "POFREIGHT", "2157.303"},  {"order PO2", "POFREIGHT", "242.697"},
        {"order PO1", "POCHARGES", "355.056"},   {"order PO2", "POCHARGES", "39.944"},
    };
    return w;
}

}  // namespace lcmodel::worked
