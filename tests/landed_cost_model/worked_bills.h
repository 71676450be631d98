// The two worked bills of docs/landed-cost.md ("A worked bill" and "A worked
// bill with two orders and a larger order unit"): their company data for the
// model and the site, and the page's own hand-worked figures.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "bill.h"

namespace lcmodel::worked {

// One figure the page states: where it is kept and its stored text.
struct Expected {
    std::string where;  // "bill", "order PO1", "line PO1 1"
    std::string field;
    std::string value;
};

struct WorkedBill {
    Company company;
    Bill bill;  // the header and the orders to load, in the clerk's order
    std::vector<std::string> orders;
    std::vector<Expected> expected;
};

// The model's stored text of the figure e names ("(none)" when there is no such place).
std::string figure(const BillFigures& f, const Expected& e);

// A worked bill as a test parameter is shown, and named, by its number.
inline void PrintTo(WorkedBill (*make)(), std::ostream* os) { *os << make().bill.number; }
struct BillName {
    template <class Info>
    std::string operator()(const Info& info) const { return info.param().bill.number; }
};

// FB100: one order, by volume; A100, B200 and D400 (no rates).
WorkedBill fb100();
// FB200: PO1 in USD and PO2 in EUR with W400 ordered by the case of 12.
WorkedBill fb200();

}  // namespace lcmodel::worked
