// The checks of a stored freight bill before it is posted, apart from the
// vendors and options (bill_posting.cpp):
//
//   - billAddsUp: the stored figures are those the screen computes together
//     (docs/posting.md, "The bill adds up"): the lines' freight and charges
//     add up to the bill's (exactly with the exact spread, else within
//     0.0005 a line), each order's totals are the sums of its lines', the
//     bill's all-order totals the sums of its orders', and the total of the
//     basis in use the sum of the lines' volume or weight.
//   - receivable: every line's order line still outstanding, the line not
//     receiving more than it has outstanding, and the order's unit cost the
//     one the line was entered with.
//
// Each answers one sentence per fault, naming the figures; none when the
// bill passes.
#pragma once

#include <QString>
#include <QStringList>

#include "freight_bill.h"

namespace kv::ui {
class KestavDBLink;
}

namespace kv::lx::posting {

QStringList billAddsUp(const FreightBill& bill, bool exactSpread);

// The stored bill and the options' exact-spread switch, read through the
// link (for the screen and its tests); a bill that does not exist answers
// one sentence saying so.
QStringList billAddsUp(kv::ui::KestavDBLink& link, const QString& freightNo);

QStringList receivable(const FreightBill& bill, kv::ui::KestavDBLink& link);

}  // namespace kv::lx::posting
