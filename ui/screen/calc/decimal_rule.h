// The screen's decimal rule: a figure computed in double precision is brought
// to n decimals by writing it as decimal text with exactly n digits after
// the point, halves rounded away from zero, and reading the text back.
//
// The double is first written as its shortest text that reads back to the
// same double (so 2.675, stored as 2.67499999..., counts as 2.675 and
// becomes 2.68), then rounded on that text by the platform's packed decimal
// routine.  Every figure the calculations put into a decimal field goes
// through decimalText with the field's decimals, so the stored value is
// exactly the rule's result.
#pragma once

#include <QString>

namespace kv::screen::calc {

// The rule's text ("-12.340", "15" for n = 0).  Throws kv::ui::UiError for a
// value that is not finite or has more than 19 digits at n decimals.
QString decimalText(double value, int decimals);

// The rule's value.
double decimalRule(double value, int decimals);

}  // namespace kv::screen::calc
