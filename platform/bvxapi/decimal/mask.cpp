// maskApply: checks a char field against an input mask and reformats it in place.
//
// Mask language (written down for users in docs/masks.md): one mask character
// per field position.
//   X  any printable character, upper-cased     x  any printable character, as typed
//   A  a letter A-Z, upper-cased                9  a digit 0-9
//   N  a letter or digit, upper-cased           \c the character c as a literal
//   any other character: a literal separator that must stand at that position;
//   when the value leaves it out, it is inserted.
// Printable means a byte from blank to '~', or any byte from 0x80 up (text in
// another script is taken as typed, a position per byte).  The value may end
// early: trailing blanks (or NULs) are free.  A value with more characters than
// the mask has positions does not fit.  A value that does not fit is left as
// it was; a null or empty mask accepts every value unchanged.
#include <string.h>

#include <memory>
#include <new>

#include "kestav/decimal.h"

namespace {

constexpr int kReformatted = 1;
constexpr int kDoesNotFit = 2;

enum class Slot { Printable, PrintableUpper, Letter, Digit, LetterOrDigit, Literal };

struct Position {
    Slot slot;
    char literal;  // the separator, for Slot::Literal
};

// Walks the mask one field position at a time.
class MaskCursor {
public:
    explicit MaskCursor(const char* mask) : p_(mask) {}
    bool atEnd() const { return *p_ == '\0'; }
    Position next() {
        const char c = *p_++;
        if (c == '\\' && *p_ != '\0') return {Slot::Literal, *p_++};
        switch (c) {
            case 'X': return {Slot::PrintableUpper, 0};
            case 'x': return {Slot::Printable, 0};
            case 'A': return {Slot::Letter, 0};
            case '9': return {Slot::Digit, 0};
            case 'N': return {Slot::LetterOrDigit, 0};
            default: return {Slot::Literal, c};
        }
    }

private:
    const char* p_;
};

bool isPrintable(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || c >= 0x80; }
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The character stored at a placeholder position, or false when c does not belong there.
bool place(Slot slot, char c, char& stored) {
    const auto u = static_cast<unsigned char>(c);
    bool fits = false;
    switch (slot) {
        case Slot::Printable:
        case Slot::PrintableUpper: fits = isPrintable(u); break;
        case Slot::Letter: fits = isLetter(u); break;
        case Slot::Digit: fits = isDigit(u); break;
        case Slot::LetterOrDigit: fits = isLetter(u) || isDigit(u); break;
        case Slot::Literal: break;
    }
    stored = slot == Slot::Printable ? c : upper(c);
    return fits;
}

// Lays value out against the mask into out (size bytes, blank-filled).
bool layOut(const char* mask, const char* value, size_t size, char* out) {
    size_t length = size;
    while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\0')) --length;
    memset(out, ' ', size);
    MaskCursor cursor(mask);
    size_t at = 0;  // output position; never behind the value position i
    for (size_t i = 0; i < length; ++at) {
        if (cursor.atEnd() || at >= size) return false;
        const Position pos = cursor.next();
        if (pos.slot == Slot::Literal) {
            out[at] = pos.literal;
            if (value[i] == pos.literal) ++i;  // else the separator is inserted
        } else if (place(pos.slot, value[i], out[at])) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" {

int maskApply(const char* mask, void* value, int16_t size) {
    if (mask == nullptr || *mask == '\0' || value == nullptr || size <= 0) return 0;
    const auto n = static_cast<size_t>(size);
    // Fields are short; a long one takes a heap block rather than a large stack frame.
    char local[256];
    std::unique_ptr<char[]> heap;
    char* out = local;
    if (n > sizeof local) {
        heap.reset(new (std::nothrow) char[n]);
        if (!heap) return kDoesNotFit;
        out = heap.get();
    }
    auto* text = static_cast<char*>(value);
    if (!layOut(mask, text, n, out)) return kDoesNotFit;
    if (memcmp(out, text, n) == 0) return 0;
    memcpy(text, out, n);
    return kReformatted;
}

}  // extern "C"
