#include "storage/text_fit.h"

#include <algorithm>

namespace kv::storage {
namespace {

// Bytes of the UTF-8 character that starts with lead (1 for a stray byte, so
// that a malformed text still counts through).
size_t charBytes(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string textFitProblem(std::string_view text, int fieldBytes) {
    while (!text.empty() && text.back() == ' ' && text.size() > static_cast<size_t>(fieldBytes))
        text.remove_suffix(1);
    if (fieldBytes < 0 || text.size() <= static_cast<size_t>(fieldBytes)) return {};
    size_t characters = 0, fitting = 0;
    std::string_view wide;  // the first character of more than one byte
    for (size_t at = 0; at < text.size(); ++characters) {
        const size_t n = std::min(charBytes(static_cast<unsigned char>(text[at])), text.size() - at);
        if (n > 1 && wide.empty()) wide = text.substr(at, n);
        at += n;
        if (at <= static_cast<size_t>(fieldBytes)) ++fitting;
    }
    const std::string field = std::to_string(fieldBytes);
    if (wide.empty())
        return "The text has " + std::to_string(characters) + " characters, more than the " + field +
               " the field holds.";
    return "The text has " + std::to_string(characters) + " characters that take " + std::to_string(text.size()) +
           " bytes, more than the " + field + " bytes the field holds: a letter such as \"" + std::string(wide) +
           "\" takes " + std::to_string(wide.size()) + " bytes. The first " + std::to_string(fitting) +
           " characters fit.";
}

}  // namespace kv::storage
