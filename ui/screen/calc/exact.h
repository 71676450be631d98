// Exact figures of the landed-cost calculations.
//
// A figure is a rational number (GMP's mpq_class): sums, products and
// quotients of the views' decimals are kept exactly, whatever the divisor
// (a line's share of the bill's volume is not a decimal).  Values come from
// and go to the views as decimal text.
//
// Rounding: a figure is rounded once, when it is stored, from its exact
// value to the decimals of the field that keeps it, halves away from zero
// (2.6745 -> 2.675, -2.6745 -> -2.675 at 3 decimals).  Nothing is rounded
// on the way, so the same inputs give the same figure whatever the order of
// the operations.
#pragma once

#include <gmpxx.h>

#include <QString>

namespace kv::screen::calc {

using Exact = mpq_class;

// Decimal text "[-]digits[.digits]" (blanks around it allowed; blank is 0).
// Throws kv::ui::UiError for any other text.
Exact exactOf(const QString& text);

// Rounded to `decimals` decimals, halves away from zero.
Exact rounded(const Exact& value, int decimals);

// The value rounded to `decimals` decimals, as text with exactly that many
// decimals ("1500.000").
QString exactText(const Exact& value, int decimals);

// a / b, or 0 when b is 0 (a per-unit figure of a line without quantity).
Exact quotientOrZero(const Exact& a, const Exact& b);

}  // namespace kv::screen::calc
