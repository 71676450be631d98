// The differential test: random bills (random_bill.h) entered at the real
// freight bill screen over one demo site, each on its own new items and
// orders, saved, changed, refreshed and posted; after every Save and Refresh
// every stored figure is compared with the landed-cost model, and after
// posting every receipt, adjustment, invoice, location cost and price.
//
//   KV_MODEL_SEED=N    runs the one case of seed N (its failure report names it)
//   KV_MODEL_BILLS=N   runs N cases (seeds KV_MODEL_FIRST.., default 1..)
//
// A difference fails the test with the seed, the case's inputs and the
// differing figures, so that it can be replayed with KV_MODEL_SEED; at the
// end a "[ model ]" line per kind of difference names how many bills show it
// and the first seed that does.  On its own:
//   build/bin/landed_cost_screen_tests --gtest_filter='Differential*'
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "screen_clerk.h"
#include "site_records.h"
#include "stored_figures.h"

namespace {

using namespace lcmodel;

// Bills compared in a plain run (CI): enough to meet every kind of line and
// option (20 blocks of options) within about four minutes of the sanitized
// build on two busy cores (1.3 s a bill there, 0.5 s optimised).
constexpr uint64_t kDefaultBills = 160;

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

class DifferentialTest : public ScreenClerk {
protected:
    // The kind of a difference: where it shows and which figure, without
    // the record ("line TOTALFRGHT", "posted price UNITPRICE", "Save: error").
    static std::string kindOf(const std::string& when, const std::string& d) {
        const size_t stored = d.find(": stored");
        std::string head = d.substr(0, stored), field;
        if (stored != std::string::npos) {
            field = head.substr(head.rfind(' ') + 1);
            head = head.substr(0, head.find(' '));
        } else {
            field = d.substr(d.find(':') == std::string::npos ? 0 : d.find(':') + 1);
            for (char& c : field)
                if (c >= '0' && c <= '9') c = '#';
            head = d.substr(0, d.find(' '));
        }
        const std::string phase = when.rfind("posted", 0) == 0 ? "posted " : "";
        return phase + head + " " + field;
    }
    std::map<std::string, std::set<uint64_t>> kinds_;

    // Enters, changes and posts one case; answers its differences.
    std::vector<std::string> run(uint64_t seed) {
        const RandomCase rc = makeCase(seed);
        std::vector<std::string> out;
        // A figure that differs is named once, at the first action where it does.
        std::set<std::string> seen;
        auto note = [&](const std::string& when, const std::vector<std::string>& diffs) {
            for (const std::string& d : diffs) {
                const std::string figure = d.substr(0, d.find(": stored"));
                if (seen.insert(figure).second) out.push_back(when + ": " + d);
                kinds_[kindOf(when, d)].insert(rc.seed);
            }
        };
        useOptions(rc.company.options);
        if (const std::string why = site::writeCompany(reader(), rc.company); !why.empty()) {
            out.push_back("writing the case's records: " + why);
            return out;
        }
        Company company = rc.company;
        Bill bill = rc.bill;
        enterHeader(bill);
        note("header", takeRemarks());
        int n = 0;
        bool saved = false;  // the bill is stored: it adds up from then on
        for (const Step& s : rc.steps) {
            const std::string when = "step " + std::to_string(++n) + " (" + s.describe() + ")";
            act(s);
            // The bill was saved before the order was loaded (Yes, or No and Save).
            const bool savedFirst = s.kind == Step::LoadOrder && s.answer != Step::NotAsked;
            if (savedFirst) note(when + " saving first", stored::compareBill(reader(), bill.number, compute(company, bill)));
            apply(company, bill, s);
            note(when, takeRemarks());
            if (s.kind == Step::Save || s.kind == Step::Refresh || s.kind == Step::RemoveOrder)
                note(when, stored::compareBill(reader(), bill.number, compute(company, bill)));
            saved = saved || savedFirst || s.kind == Step::Save;
            if (saved) note(when, addsUp(bill.number));
        }
        const BillFigures figures = compute(company, bill);
        post(rc.postByButton);
        note(rc.postByButton ? "Post" : "PostingLCU", takeRemarks());
        const Posted posted = lcmodel::post(company, bill, figures);
        note("posted", stored::comparePosted(reader(), company, bill, posted));
        return out;
    }
};

TEST_F(DifferentialTest, RandomBillsStoreAndPostTheModelsFigures) {
    const uint64_t one = envNumber("KV_MODEL_SEED", 0);
    const uint64_t first = one ? one : envNumber("KV_MODEL_FIRST", 1);
    const uint64_t count = one ? 1 : envNumber("KV_MODEL_BILLS", kDefaultBills);
    for (const auto& c : foreignCurrencies()) ASSERT_EQ("", site::addCurrency(reader(), c.code, c.decimals));
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint64_t> failed;
    for (uint64_t seed = first; seed < first + count; ++seed) {
        const std::vector<std::string> diffs = run(seed);
        if (diffs.empty()) continue;
        failed.push_back(seed);
        std::string report = makeCase(seed).describe() + "\n  differences (replay: KV_MODEL_SEED=" +
                             std::to_string(seed) + "):";
        // A replayed seed reports every difference, a run of many the first 60 of each.
        const size_t shown = one ? diffs.size() : 60;
        for (size_t i = 0; i < diffs.size() && i < shown; ++i) report += "\n    " + diffs[i];
        if (diffs.size() > shown) report += "\n    ... " + std::to_string(diffs.size() - shown) + " more";
        ADD_FAILURE() << report;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string seeds;
    for (uint64_t s : failed) seeds += " " + std::to_string(s);
    for (const auto& [kind, in] : kinds_)
        std::cout << "[ model    ] " << in.size() << " bills (first seed " << *in.begin() << "): " << kind << "\n";
    std::cout << "[ model    ] " << count << " random bills compared in " << seconds << " s; " << failed.size()
              << " differ" << (failed.empty() ? "" : ":" + seeds) << "\n";
}

}  // namespace
