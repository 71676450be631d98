// Spreading one amount over lines by their measures (see spread.h).
#include "spread.h"

#include <cstddef>

namespace kv::screen::calc {

std::vector<Exact> spreadAmount(const std::vector<Exact>& measures, const Exact& total, const Exact& amount,
                                const std::optional<Exact>& exactTarget) {
    std::vector<Exact> out(measures.size(), Exact(0));
    if (sgn(total) <= 0) return out;
    // With amount 10 over measures 1, 1, 1 (total 3), each line gets 3.333 and they sum to 9.999;
    // a target of 10 then adds 0.001 to the first line.
    for (size_t i = 0; i < measures.size(); ++i) out[i] = rounded(amount * measures[i] / total, 3);
    if (!exactTarget || out.empty()) return out;
    size_t largest = 0;
    Exact sum = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        sum += out[i];
        // The strict comparison keeps the earliest of equal measures as the line that takes the
        // residue.
        if (measures[i] > measures[largest]) largest = i;
    }
    if (sgn(measures[largest]) <= 0) return out;  // nothing was spread
    out[largest] += *exactTarget - sum;
    return out;
}

Exact exactTarget(const std::vector<Exact>& measures, const Exact& total, const Exact& amount, bool wholeBill) {
    Exact part = 0;
    for (const Exact& m : measures) part += m;
    if (sgn(part) <= 0 || sgn(total) <= 0) return 0;
    // Amount 100 with a part of 3 in a total of 7 gives 42.857.
    return wholeBill ? amount : rounded(amount * part / total, 3);
}

}  // namespace kv::screen::calc
