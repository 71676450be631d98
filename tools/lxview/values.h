// Converts script text to a view field's storage and a stored value back to
// text, by the field's type (the KvFieldType codes of kestav/view.h).
//
// Text forms, read and written:
//   char      the characters; read: blank padded to the field size (longer
//             text is refused); written: trailing blanks removed
//   unsigned  decimal digits, within the field's 1, 2 or 4 bytes
//   date      read: YYYY-MM-DD or YYYYMMDD, empty or 0 for "no date";
//             written: YYYY-MM-DD, empty for no date
//   time      read: HH:MM:SS or HHMMSS, optionally followed by .cc (hundredths);
//             written: HH:MM:SS
//   real      a decimal or exponent number; written in its shortest exact form
//   decimal   [-+]digits[.digits]; more decimals than the field keeps are
//             rounded half away from zero by the platform (decFromText);
//             written with exactly the field's number of decimals ("5.950")
//   int16, int32, Boolean   decimal integers within the type's range
#ifndef LXVIEW_VALUES_H
#define LXVIEW_VALUES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lxview {

struct FieldType {
    int16_t type = 0;      // KvFieldType
    int16_t size = 0;      // bytes of storage
    int16_t decimals = 0;  // for decimals
};

// Converts text into storage of type.size bytes.  Answers an empty string on
// success, else why the text does not fit the field.
std::string valueFromText(const FieldType& type, std::string_view text, std::vector<uint8_t>& out);

// The text form of a stored value of type.size bytes.
std::string valueToText(const FieldType& type, const uint8_t* value);

// A decimal integer (or 0x... hexadecimal) for command arguments.
bool parseInteger(std::string_view text, int64_t& out);

}  // namespace lxview

#endif
