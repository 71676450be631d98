// Exact amounts on the platform's packed decimals (see exact_amount.h).
#include "exact_amount.h"

#include "kestav/decimal.h"

namespace kv::lx::posting {

namespace {
// All amounts share this layout: 10 packed bytes held at 7 decimals, and every decimal routine
// below is passed these two values.
constexpr int16_t kSize = 10;
constexpr int16_t kDec = ExactAmount::kDecimals;

// Divide by zero gets its own sentence; any other status other than KV_OK is reported as an
// overflow. Both throw PostingFault, which stops posting.
void require(KvStatus s, const char* what) {
    if (s == KV_DIVIDE_BY_ZERO) throw PostingFault(QStringLiteral("A %1 divides by zero.").arg(QLatin1String(what)));
    if (s != KV_OK) throw PostingFault(QStringLiteral("A %1 does not fit an amount of 12 digits and 7 decimals.").arg(QLatin1String(what)));
}
}  // namespace

ExactAmount::ExactAmount() { decZero(d_.data(), kSize); }

ExactAmount ExactAmount::parse(const QString& text) {
    ExactAmount a;
    const QByteArray t = text.trimmed().toLatin1();
    // Blank or all-space text is zero and never reaches decFromText.
    if (t.isEmpty()) return a;
    if (decFromText(a.d_.data(), kSize, kDec, t.constData()) != KV_OK)
        throw PostingFault(QStringLiteral("\"%1\" is not an amount.").arg(text));
    return a;
}

ExactAmount ExactAmount::operator+(const ExactAmount& o) const {
    ExactAmount r = *this;
    require(decAdd(r.d_.data(), o.d_.data(), kSize), "sum");
    return r;
}

ExactAmount ExactAmount::operator-(const ExactAmount& o) const {
    // Subtraction is adding the other times -1 at 7 decimals, so no digits are lost.
    ExactAmount minusOne = parse(QStringLiteral("-1"));
    return *this + o.times(minusOne, kDec);
}

namespace {
// A result held at `decimals` brought back to the 7 of an ExactAmount (exact).
void widen(std::array<unsigned char, 10>& to, const std::array<unsigned char, 10>& from, int decimals) {
    // The value goes from the caller's scale back to 7 decimals, only adding trailing zeros (e.g.
    // 1.235 at 3 becomes 1.2350000).
    require(decConvert(to.data(), kSize, kDec, from.data(), kSize, static_cast<int16_t>(decimals), 1), "rounding");
}
}  // namespace

ExactAmount ExactAmount::times(const ExactAmount& o, int decimals) const {
    std::array<unsigned char, 10> tmp{};
    // The product is formed directly at the caller's decimals, so it is rounded only once, as the
    // header requires.
    require(decMultiply(tmp.data(), kSize, static_cast<int16_t>(decimals), d_.data(), kSize, kDec, o.d_.data(), kSize, kDec),
            "product");
    ExactAmount r;
    widen(r.d_, tmp, decimals);
    return r;
}

ExactAmount ExactAmount::dividedBy(const ExactAmount& o, int decimals) const {
    std::array<unsigned char, 10> tmp{};
    require(decDivide(tmp.data(), kSize, static_cast<int16_t>(decimals), d_.data(), kSize, kDec, o.d_.data(), kSize, kDec),
            "quotient");
    ExactAmount r;
    widen(r.d_, tmp, decimals);
    return r;
}

ExactAmount ExactAmount::rounded(int decimals) const {
    std::array<unsigned char, 10> tmp{};
    // This rounds down to the requested decimals; the second conversion restores the 7-decimal
    // layout, e.g. 1.2345 -> 1.235 -> 1.2350000.
    require(decConvert(tmp.data(), kSize, static_cast<int16_t>(decimals), d_.data(), kSize, kDec, 1), "rounding");
    ExactAmount r;
    require(decConvert(r.d_.data(), kSize, kDec, tmp.data(), kSize, static_cast<int16_t>(decimals), 1), "rounding");
    return r;
}

int ExactAmount::sign() const { return decSign(d_.data(), kSize); }

bool ExactAmount::operator==(const ExactAmount& o) const {
    return decCompare(d_.data(), kSize, kDec, o.d_.data(), kSize, kDec) == 0;
}

QString ExactAmount::text(int decimals) const {
    const ExactAmount r = rounded(decimals);
    std::array<unsigned char, 10> tmp{};
    // decToText needs the value at the printed scale. This conversion is exact because r already
    // has at most that many decimals.
    require(decConvert(tmp.data(), kSize, static_cast<int16_t>(decimals), r.d_.data(), kSize, kDec, 1), "rounding");
    char buf[32];
    require(decToText(tmp.data(), kSize, static_cast<int16_t>(decimals), buf, sizeof buf), "text");
    return QString::fromLatin1(buf);
}

}  // namespace kv::lx::posting
