// Exact amounts for posting: a packed decimal of 10 bytes with 7 decimals
// (12 digits before the point), the platform's decimal routines doing the
// arithmetic.  Values come from and go to the views as decimal text, so money
// never passes through floating point.
//
// Rounding: every result keeps 7 decimals, exact for the sums, products and
// quotients of the views' fields (at most 6 decimals each) until a caller
// brings it to fewer with rounded(), which rounds half away from zero (the
// platform's rule: 1.2345 -> 1.235, -1.2345 -> -1.235).  Products and
// quotients are rounded once, to the decimals the caller names.  A result that does not fit, or a
// division by zero, throws PostingFault: posting then stops and rolls back.
#pragma once

#include <QString>
#include <array>
#include <stdexcept>

namespace kv::lx::posting {

// A failure inside posting that is not a view's refusal (arithmetic that does
// not fit); the text is shown to the user as the reason posting stopped.
class PostingFault : public std::runtime_error {
public:
    explicit PostingFault(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class ExactAmount {
public:
    static constexpr int kDecimals = 7;

    ExactAmount();  // zero
    // Text "[-]digits[.digits]" as the views give decimals; blank is zero.
    static ExactAmount parse(const QString& text);

    ExactAmount operator+(const ExactAmount& other) const;
    ExactAmount operator-(const ExactAmount& other) const;
    // Product and quotient rounded ONCE to `decimals` decimals (at most 7),
    // halves away from zero: rounding at 7 first and then again at fewer
    // could move a half the wrong way.
    ExactAmount times(const ExactAmount& other, int decimals) const;
    ExactAmount dividedBy(const ExactAmount& divisor, int decimals) const;
    ExactAmount& operator+=(const ExactAmount& other) { return *this = *this + other; }

    // Brought to `decimals` decimals, halves away from zero.
    ExactAmount rounded(int decimals) const;
    int sign() const;
    bool operator==(const ExactAmount& other) const;
    // Text with exactly `decimals` decimals (rounded as rounded()).
    QString text(int decimals) const;

private:
    std::array<unsigned char, 10> d_{};
};

}  // namespace kv::lx::posting
