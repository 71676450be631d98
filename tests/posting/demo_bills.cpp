// The demo bills of the posting tests (see demo_bills.h).
#include "demo_bills.h"

namespace posttest {

// Builds one bill line as name/text pairs that storeBill puts in vector order, so the order of
// this list is the order of the puts. LOCATION, EXCHRATE, RATEOPER and PRICELIST are the same on
// every line. Each LineFigures initializer elsewhere is positional and must follow the struct's
// member order.
Values lineValues(const LineFigures& f) {
    // Operands first: FACTOR, EXCHRATE and RATEOPER do not trigger the line's
    // recalculation, QTY and the figures after it do.
    return {{"LINENO", f.line},           {"ITEMNO", f.item},          {"LOCATION", "WH1"},
            {"ORDERUNIT", f.unit},        {"FACTOR", f.factor},        {"EXCHRATE", "1"},
            {"RATEOPER", "1"},            {"FGNCOST", f.fgnCost},      {"COST", f.cost},
            {"QTY", f.qty},               {"VOLUME", f.volume},        {"TOTALFRGHT", f.freight},
            {"ADDEXTNCST", f.charges},    {"DUTYAMT", f.dutyPerUnit},  {"TOTALDUTY", f.duty},
            {"INSURAMT", f.insurPerUnit}, {"TOTALINSUR", f.insurance}, {"EXCISEAMT", f.excisePerUnit},
            {"TOTALETAX", f.excise},      {"PRICELIST", "RETAIL"},     {"MARKUP", f.markup},
            {"DEFPLIST", f.defaultListOnly}, {"COMPLETION", f.completion}};
}

namespace {

// Appended to every bill's header. DELIVEND and MISCVEND name the same vendor, so FB-A's delivery
// and miscellaneous charges become two invoices to DLV600. A test blanks entries here through
// with() to provoke refusals.
const Values kVendors = {{"FRGHTVEND", "FRT100"}, {"DUTYVEND", "CUS200"}, {"INSURVEND", "INS300"},
                         {"EXCISEVEND", "EXC400"}, {"WARFVEND", "PRT500"}, {"DELIVEND", "DLV600"},
                         {"MISCVEND", "DLV600"}};

// Takes a by value and appends b, so the bill's own header fields come first and the vendors after
// them.
Values concat(Values a, const Values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

BillSpec billA() {
    const LineFigures po1001[] = {
        {"1", "ESP100", "EA", "1", "10", "250.000", "250.000", "0.08", "40.000", "10.000", "1.250", "12.500", "0.125", "1.250", "0", "0", "1.8", "1", "0"},
        {"2", "MIX200", "EA", "1", "20", "120.000", "120.000", "0.045", "45.000", "11.250", "4.200", "84.000", "0.600", "12.000", "0", "0", "1.4", "0", "0"},
        {"3", "TIL300", "BOX", "1", "60", "22.000", "22.000", "0.012", "35.000", "8.750", "0", "0", "0", "0", "0.056", "3.335", "1.8", "1", "0"},
        {"4", "KIT600", "EA", "1", "0", "40.000", "40.000", "0.01", "0", "0", "0", "0", "0", "0", "0", "0", "1.8", "1", "1"},
    };
    const LineFigures po1002[] = {
        {"1", "WIN400", "CASE", "12", "5", "8.064", "86.400", "0.0015", "6.000", "1.500", "0.250", "15.000", "0", "0", "1.440", "86.400", "1.5", "0", "0"},
        {"2", "WHI500", "BTL", "1", "48", "18.480", "16.500", "0.0012", "4.000", "1.000", "0.200", "9.600", "0.139", "6.653", "4.500", "216.000", "1.8", "1", "0"},
    };
    BillSpec b{QStringLiteral("FB-A"),
               concat({{"DESC", "Sea freight from Rotterdam"}, {"FREIGHTDT", "20261202"}, {"DISTTYPE", "0"},
                       {"FREIGHTAMT", "130.000"}, {"WARFAMT", "15.000"}, {"DELIVAMT", "10.000"},
                       {"EXTRAAMT", "7.500"}, {"TOTVOL", "2.5676"}, {"TOTWGT", "0"}},
                      kVendors),
               {{QStringLiteral("PO1001"), {{"POVOLUME", "2.4200"}}, {}}, {QStringLiteral("PO1002"), {{"POVOLUME", "0.1476"}}, {}}}};
    // orders[0] and orders[1] are PO1001 and PO1002, in the order of the initializer above.
    for (const LineFigures& f : po1001) b.orders[0].lines.push_back(lineValues(f));
    for (const LineFigures& f : po1002) b.orders[1].lines.push_back(lineValues(f));
    return b;
}

BillSpec freightOnlyBill(const QString& number, const QString& date) {
    const LineFigures lines[] = {
        {"1", "ESP100", "EA", "1", "4", "250.000", "250.000", "0.08", "60.000", "0", "0", "0", "0", "0", "0", "0", "1.8", "1", "0"},
        {"3", "TIL300", "BOX", "1", "50", "22.000", "22.000", "0.012", "60.000", "0", "0", "0", "0", "0", "0", "0", "1.8", "1", "0"},
    };
    BillSpec b{number,
               concat({{"DESC", "Freight only"}, {"FREIGHTDT", date}, {"DISTTYPE", "0"}, {"FREIGHTAMT", "120.000"},
                       {"TOTVOL", "0.92"}},
                      kVendors),
               {{QStringLiteral("PO1001"), {{"POVOLUME", "0.9200"}}, {}}}};
    for (const LineFigures& f : lines) b.orders[0].lines.push_back(lineValues(f));
    return b;
}

}  // namespace posttest
