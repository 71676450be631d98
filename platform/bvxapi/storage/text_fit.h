// Whether a text fits a character field.  Fields hold a fixed number of
// bytes and texts are stored as UTF-8, where an accented letter takes two
// bytes and some signs three or four: a refusal says so, and how many of the
// text's characters fit, so that the clerk knows what to shorten.
#pragma once

#include <string>
#include <string_view>

namespace kv::storage {

// Empty when the UTF-8 text fits a field of fieldBytes bytes (blanks at its
// end are the field's padding and do not count); else the sentence that
// refuses it.
std::string textFitProblem(std::string_view text, int fieldBytes);

}  // namespace kv::storage
