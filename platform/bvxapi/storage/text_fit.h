// A text into a character field.  Fields hold a fixed number of bytes and
// texts are stored as UTF-8, where an accented letter takes two bytes and
// some signs three or four: a refusal says so, and how many of the text's
// characters fit, so that the clerk knows what to shorten.
#pragma once

#include <string>
#include <string_view>

namespace kv::storage {

// Writes the UTF-8 text into the field of fieldBytes bytes, padded with
// blanks (blanks beyond the field are padding too), and answers "".  A text
// that does not fit leaves the field as it was and answers the sentence that
// refuses it.
std::string textIntoField(std::string_view text, unsigned char* field, int fieldBytes);

}  // namespace kv::storage
