/*
 * Fits a UTF-8 text into a fixed-size, blank-padded character field. Trailing blanks that do not
 * fit are dropped first. A text that then fits is copied in and the answer is an empty string. A
 * text that is still too long leaves the field untouched. It is then walked one UTF-8 character at
 * a time, and the answer is a refusal sentence that gives its character count, any multi-byte
 * letter, and how many characters would fit.
 */
#include "storage/text_fit.h"

#include <algorithm>
#include <cstring>

namespace kv::storage {
namespace {

// Bytes of the UTF-8 character that starts with lead (1 for a stray byte, so
// that a malformed text still counts through).
size_t charBytes(unsigned char lead) {
    // Leads F0..F7 give 4 bytes, E0..EF give 3 and C0..DF give 2. F8..FF and every byte below C0,
    // continuation bytes 80..BF included, count as a 1-byte character of their own.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string textIntoField(std::string_view text, unsigned char* field, int fieldBytes) {
    // A zero or negative fieldBytes becomes a size of 0, so only a text that is empty after
    // trimming fits, and then nothing is written.
    const size_t size = fieldBytes > 0 ? static_cast<size_t>(fieldBytes) : 0;
    while (text.size() > size && text.back() == ' ') text.remove_suffix(1);
    if (text.size() <= size) {
        // The whole field is blanked before the copy, so the bytes after a short text become
        // padding.
        if (size > 0) std::memset(field, ' ', size);
        if (!text.empty()) std::memcpy(field, text.data(), text.size());
        return {};
    }
    size_t characters = 0, fitting = 0;
    std::string_view wide;  // the first character of more than one byte
    for (size_t at = 0; at < text.size(); ++characters) {
        // The min keeps a sequence cut off at the end inside the text: a lone E2 as the last byte
        // counts as one 1-byte character.
        const size_t n = std::min(charBytes(static_cast<unsigned char>(text[at])), text.size() - at);
        if (n > 1 && wide.empty()) wide = text.substr(at, n);
        at += n;
        // A character fits when its last byte lies within the field. Example: "été" (5 bytes) into
        // 4 bytes gives é ending at 2 and t at 3, which fit, while é ending at 5 does not, so
        // fitting is 2 of 3.
        if (at <= size) ++fitting;
    }
    const std::string holds = std::to_string(size);
    // With no multi-byte character, characters equal bytes, so the shorter sentence speaks of
    // characters only.
    if (wide.empty())
        return "The text has " + std::to_string(characters) + " characters, more than the " + holds +
               " the field holds.";
    return "The text has " + std::to_string(characters) + " characters that take " + std::to_string(text.size()) +
           " bytes, more than the " + holds + " bytes the field holds: a letter such as \"" + std::string(wide) +
           "\" takes " + std::to_string(wide.size()) + " bytes. The first " + std::to_string(fitting) +
           " characters fit.";
}

}  // namespace kv::storage
