// Spreading one amount over lines by their shares (see spread.h).
#include "spread.h"

#include <cstddef>

#include "decimal_rule.h"

namespace kv::screen::calc {

std::vector<double> spreadAmount(const std::vector<double>& shares, double amount,
                                 std::optional<double> exactTarget) {
    std::vector<double> out;
    out.reserve(shares.size());
    for (double s : shares) out.push_back(decimalRule(amount * s, 3));
    if (!exactTarget || out.empty()) return out;
    size_t largest = 0;
    double sum = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        sum += out[i];
        if (shares[i] > shares[largest]) largest = i;
    }
    // Both are sums of 3-decimal figures: the residue is brought back to
    // 3 decimals so that binary noise does not reach the stored figure.
    const double residue = decimalRule(*exactTarget - sum, 3);
    out[largest] = decimalRule(out[largest] + residue, 3);
    return out;
}

double exactTarget(const std::vector<double>& shares, double amount, bool wholeBill) {
    double total = 0;
    for (double s : shares) total += s;
    // Without a basis (every share 0) nothing is spread, exact or not.
    if (total <= 0) return 0;
    return wholeBill ? amount : decimalRule(amount * total, 3);
}

}  // namespace kv::screen::calc
