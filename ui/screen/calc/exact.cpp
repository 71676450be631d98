// Exact figures (see exact.h).
#include "exact.h"

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::screen::calc {

namespace {
// 10^n exactly: the denominator that puts back the point of parsed digits, and the scale for
// rounding to n decimals.
mpz_class powerOfTen(int n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return p;
}
}  // namespace

// " -12.50 " gives digits 1250 and 2 decimals, so -1250/100, reduced to -25/2.
Exact exactOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    int i = 0;
    const bool negative = t[0] == QLatin1Char('-');
    if (negative || t[0] == QLatin1Char('+')) ++i;
    QString digits;
    int decimals = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            if (decimals >= 0) ++decimals;
        } else if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
        } else {
            // A second point or any other character, even after good digits, empties the digits so
            // that the text is refused below.
            digits.clear();
            break;
        }
    }
    if (digits.isEmpty())
        throw kv::ui::UiError(KV_BAD_VALUE, QStringLiteral("Landed cost"),
                              QStringLiteral("\"%1\" is not a number.").arg(text));
    Exact v(mpz_class(digits.toStdString(), 10), powerOfTen(decimals < 0 ? 0 : decimals));
    // Reduces the fraction, which GMP's arithmetic expects of its operands.
    v.canonicalize();
    return negative ? Exact(-v) : v;
}

Exact rounded(const Exact& value, int decimals) {
    const mpz_class scale = powerOfTen(decimals);
    // |v| x 10^n + 1/2, truncated: halves go away from zero.
    const Exact scaled = abs(value) * scale + Exact(1, 2);
    mpz_class units;
    // Floor equals truncation here because the scaled value is never negative: 2.6745 at 3
    // decimals gives 2674.5 + 0.5 = 2675, so 2.675, and the sign is put back after.
    mpz_fdiv_q(units.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    Exact r(units, scale);
    r.canonicalize();
    return sgn(value) < 0 ? Exact(-r) : r;
}

QString exactText(const Exact& value, int decimals) {
    const Exact r = rounded(value, decimals);
    const mpz_class units = r.get_num() * powerOfTen(decimals) / r.get_den();  // exact after rounding
    std::string s = mpz_class(abs(units)).get_str(10);
    if (decimals > 0) {
        // Pads with zeros so that a digit stands before the point: 5 units at 3 decimals becomes
        // "0005", then "0.005".
        if (s.size() <= size_t(decimals)) s.insert(0, size_t(decimals) + 1 - s.size(), '0');
        s.insert(s.size() - size_t(decimals), 1, '.');
    }
    // The sign comes from the rounded units, so a value that rounds to zero prints without a
    // minus.
    if (sgn(units) < 0) s.insert(0, 1, '-');
    return QString::fromStdString(s);
}

Exact quotientOrZero(const Exact& a, const Exact& b) { return sgn(b) == 0 ? Exact(0) : Exact(a / b); }

}  // namespace kv::screen::calc
