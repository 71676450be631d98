// Spreading one amount over lines by their shares.
//
// Each line gets amount x share by the decimal rule with 3 decimals (the
// share is a double: a 32-bit float would move the third decimal of a
// freight above about 10,000 spread in thirds).  With an exact target the
// rounding residue (target - the sum of the lines' figures) goes to the line
// with the largest share, the first of equal ones, so that the lines add up
// to the target to the last decimal.
#pragma once

#include <optional>
#include <vector>

namespace kv::screen::calc {

std::vector<double> spreadAmount(const std::vector<double>& shares, double amount,
                                 std::optional<double> exactTarget = std::nullopt);

// The target of an exact spread over some of the bill's lines: the whole
// amount when the lines are all of the bill's, else their part of it by the
// decimal rule (3 decimals); 0 when every share is 0.
double exactTarget(const std::vector<double>& shares, double amount, bool wholeBill);

}  // namespace kv::screen::calc
