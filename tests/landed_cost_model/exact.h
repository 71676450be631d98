// Exact figures for the landed-cost model: rationals (GMP), read from and
// written as decimal text, rounded half away from zero to a field's decimals.
#pragma once

#include <gmpxx.h>

#include <string>

namespace lcmodel {

using Q = mpq_class;

// "12.345", "-0.5", "7": exact.  Anything else throws std::invalid_argument.
Q dec(const std::string& text);
// q rounded to `decimals` places, halves away from zero (2.6745 -> 2.675).
Q roundTo(const Q& q, int decimals);
// q written with exactly `decimals` places (rounded first): "2.675", "-0.100".
std::string text(const Q& q, int decimals);

}  // namespace lcmodel
