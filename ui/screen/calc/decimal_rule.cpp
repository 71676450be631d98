// The decimal rule (see decimal_rule.h).
#include "decimal_rule.h"

#include <charconv>
#include <cmath>

#include "kestav/decimal.h"
#include "ui_error.h"

namespace kv::screen::calc {

// Converts value to the decimal type's text with exactly the given decimals, through the double's
// shortest fixed notation. It throws a KV_OVERFLOW UiError for non-finite values, a decimals count
// outside 0 to KV_DEC_MAX_DECIMALS, a failed conversion, or text that decFromText rejects.
QString decimalText(double value, int decimals) {
    const auto refuse = [&] {
        return kv::ui::UiError(KV_OVERFLOW, QStringLiteral("Landed cost"),
                               QStringLiteral("The figure %1 cannot be kept with %2 decimals; check the amounts, "
                                              "quantities and rates of the bill.")
                                   .arg(value)
                                   .arg(decimals));
    };
    if (!std::isfinite(value) || decimals < 0 || decimals > KV_DEC_MAX_DECIMALS) throw refuse();
    // Shortest fixed notation that reads back to the same double.
    char shortest[400];
    // One byte is held back so the terminator written at res.ptr always fits.
    const auto res = std::to_chars(shortest, shortest + sizeof shortest - 1, value, std::chars_format::fixed);
    if (res.ec != std::errc()) throw refuse();
    *res.ptr = '\0';
    unsigned char packed[KV_DEC_MAX_SIZE];
    if (decFromText(packed, KV_DEC_MAX_SIZE, static_cast<int16_t>(decimals), shortest) != 0) throw refuse();
    char text[32];
    decToText(packed, KV_DEC_MAX_SIZE, static_cast<int16_t>(decimals), text, sizeof text);
    return QString::fromLatin1(text);
}

// The same figure read back as a double, so callers can compute with a value that has been kept at
// these decimals.
double decimalRule(double value, int decimals) { return decimalText(value, decimals).toDouble(); }

}  // namespace kv::screen::calc
