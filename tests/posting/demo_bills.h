// Freight bills over the demo site's open orders, with their landed-cost
// figures written directly, and the figures posting must produce from them,
// worked out by hand (decimals rounded half away from zero):
//
// Bill FB-A, by volume, dated 2026-12-02 (EUR at 1.1200000, multiply).  Every
// per-unit figure is per stocking unit:
//   PO1001 (USD)  line  item    qty  cost     freight charges duty    insur.  excise  -> new cost, price
//                 1     ESP100  10   250.000  40.000  10.000  12.500  1.250   0       -> 256.375 x1.8 = 461.475
//                 2     MIX200  20   120.000  45.000  11.250  84.000  12.000  0       -> 127.613 x1.4 = 178.658
//                 3     TIL300  60    22.000  35.000   8.750   0      0       3.335   -> 22.729  x1.8 = 40.912
//                 4     KIT600   0    40.000   0       0       0      0       0       (closes the line)
//   PO1002 (EUR)  1     WIN400   5 CASE = 60 BTL, 86.400 EUR a case = 8.064 a bottle,
//                                     6.000   1.500  15.000  0       86.400  -> 8.439 x1.5 = 12.659 a bottle
//                 2     WHI500  48    18.480   4.000   1.000   9.600  6.653   216.000 -> 18.923  x1.8 = 34.061
//                 (order line 3, ESP100, is not on the bill)
//   new cost = cost + charges/stock qty + freight/stock qty + duty/unit + insurance/unit (quotients at 3 decimals):
//     WIN400 8.064 + 0.025 + 0.100 + 0.250 = 8.439
//   adjustment per line = freight + charges + duty + insurance at USD's 2 decimals:
//     ESP100 63.75, MIX200 152.25, TIL300 43.75, WIN400 22.50, WHI500 21.25 (21.253); the bill's
//     303.503 is 303.50, as the lines add up
//   prices: WIN400's own list RETAIL (USD, per bottle) 12.659 with the line's markup; EUROPE (EUR)
//     its own markup 1.6: 8.439 x 1.6 = 13.502, / 1.12 = 12.055; markup cost 8.439 / 1.12 = 7.534821
//   charges: freight 130.000 (FRT100), duty 121.100 (CUS200), insurance 19.903 (INS300),
//     excise 305.735 (EXC400), wharfage 15.000 (PRT500), delivery 10.000 and miscellaneous
//     7.500 (both DLV600): 7 invoices, 609.238 in the batch.
#pragma once

#include "posting_fixture.h"

namespace posttest {

// One bill line: order line number, item, unit and factor, quantity, costs
// and the landed-cost figures.
struct LineFigures {
    const char* line;
    const char* item;
    const char* unit;
    const char* factor;
    const char* qty;
    const char* cost;
    const char* fgnCost;
    const char* volume;
    const char* freight;
    const char* charges;
    const char* dutyPerUnit;
    const char* duty;
    const char* insurPerUnit;
    const char* insurance;
    const char* excisePerUnit;
    const char* excise;
    const char* markup;
    const char* defaultListOnly;  // DEFPLIST
    const char* completion;
};

Values lineValues(const LineFigures& f);

// FB-A as above.
BillSpec billA();
// A bill with only freight (120.000 to FRT100) over PO1001's lines 1 and 3,
// and the given date.
BillSpec freightOnlyBill(const QString& number, const QString& date = QStringLiteral("20261202"));

}  // namespace posttest
