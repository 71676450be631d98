// Spreading one amount over lines by their measures (volume, weight, stock
// quantity or extended cost; docs/landed-cost.md).
//
// Each line gets amount x measure / total, rounded once to 3 decimals; 0 for
// every line when the total is not above 0.  With an exact target the
// rounding residue (target - the sum of the lines' figures) goes to the line
// with the largest measure, the first of equal ones, so that the lines add up
// to the target to the last decimal.
#pragma once

#include <optional>
#include <vector>

#include "exact.h"

namespace kv::screen::calc {

std::vector<Exact> spreadAmount(const std::vector<Exact>& measures, const Exact& total, const Exact& amount,
                                const std::optional<Exact>& exactTarget = std::nullopt);

// The target of an exact spread over some of the bill's lines: the whole
// amount when they are all of the bill's lines, else their part of it
// (3 decimals); 0 when none of them has a measure.
Exact exactTarget(const std::vector<Exact>& measures, const Exact& total, const Exact& amount, bool wholeBill);

}  // namespace kv::screen::calc
