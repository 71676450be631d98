// What a site stores for a freight bill and what posting wrote, read through
// the views on a session of its own, compared with the landed-cost model.
// Each difference is one readable line: "line Q1P1 2 TOTALFRGHT: stored
// 12.345, model 12.346".
#pragma once

#include <string>
#include <vector>

#include "bill.h"
#include "kestav/session.h"

namespace lcmodel::stored {

// The bill's header totals, its orders' totals and every line figure.
std::vector<std::string> compareBill(KvSession* s, const std::string& bill, const BillFigures& f);
// After posting: the bill posted, its lines' recent cost, the receipts,
// adjustments, invoices, and every location cost and price of the
// company's items (`after` is the model's company once posted).
std::vector<std::string> comparePosted(KvSession* s, const Company& after, const Bill& b, const Posted& p);

}  // namespace lcmodel::stored
