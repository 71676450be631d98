// Exact decimal text and rounding (see exact.h).
#include "exact.h"

#include <stdexcept>

namespace lcmodel {

namespace {

mpz_class pow10(int n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return p;
}

// |q| * 10^decimals rounded half up, as an integer (the sign is the caller's).
mpz_class scaledMagnitude(const Q& q, int decimals) {
    // Adding den over a denominator of 2·den makes the floor equal floor(|q|·10^d + 1/2). For
    // 2.6745 at 3 places: 2674.5 + 0.5 = 2675. The caller restores the sign, so halves go away
    // from zero.
    const mpz_class num = abs(q.get_num()) * pow10(decimals) * 2 + q.get_den();
    const mpz_class den = q.get_den() * 2;
    mpz_class out;
    mpz_fdiv_q(out.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    return out;
}

}  // namespace

Q dec(const std::string& t) {
    size_t i = 0;
    bool negative = false;
    // A lone sign passes here, but it then fails the `any` check.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    mpz_class digits = 0;
    int after = -1;
    bool any = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        // Only the first point counts; a second '.' reaches the digit test and throws. "5." reads
        // as 5 and ".5" as 1/2.
        if (c == '.' && after < 0) {
            after = 0;
            continue;
        }
        if (c < '0' || c > '9') throw std::invalid_argument("not a decimal: \"" + t + "\"");
        digits = digits * 10 + (c - '0');
        any = true;
        if (after >= 0) ++after;
    }
    if (!any) throw std::invalid_argument("not a decimal: \"" + t + "\"");
    // "12.345" becomes 12345/1000, then is canonicalized to lowest terms.
    Q q(digits, pow10(after < 0 ? 0 : after));
    q.canonicalize();
    return negative ? Q(-q) : q;
}

Q roundTo(const Q& q, int decimals) {
    Q out(scaledMagnitude(q, decimals), pow10(decimals));
    out.canonicalize();
    // A negative input that rounds to 0 (e.g. -0.0004 at 3 places) comes out as plain 0.
    return sgn(q) < 0 ? Q(-out) : out;
}

std::string text(const Q& q, int decimals) {
    const mpz_class m = scaledMagnitude(q, decimals);
    std::string s = m.get_str();
    // Pads so that one digit stands before the point: a magnitude of 5 at 3 places becomes "0005",
    // then "0.005".
    if (static_cast<int>(s.size()) <= decimals) s.insert(0, static_cast<size_t>(decimals) + 1 - s.size(), '0');
    if (decimals > 0) s.insert(s.size() - static_cast<size_t>(decimals), ".");
    // The minus sign is written only when the rounded magnitude is nonzero, so -0.0004 at 3 places
    // prints "0.000".
    return (sgn(q) < 0 && m != 0 ? "-" : "") + s;
}

}  // namespace lcmodel
