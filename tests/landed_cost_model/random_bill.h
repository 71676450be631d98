// Random freight bills for the differential test: from one seed, a company's
// own items (units, rates, price lists, prices, location costs), exchange
// rates on the bill's date, purchase orders, the options, the bill's header
// and what the clerk does on the screen.  The same seed gives the same case
// anywhere, so a failing case is replayed by its seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bill.h"

namespace lcmodel {

struct Step {
    enum Kind { LoadOrder, Save, SetFreight, SetCharge, SetBasis, SetQuantity, Refresh, RemoveOrder };
    Kind kind = Save;
    std::string order;  // LoadOrder, SetQuantity, RemoveOrder
    int line = 0;       // SetQuantity
    int charge = 0;     // SetCharge: kWharfage, kDelivery or kMisc
    Q value = 0;        // SetFreight, SetCharge, SetQuantity; SetBasis: the basis
    // LoadOrder while the order on the screen is not saved: the screen asks
    // to save the bill first; Yes saves it and loads the order, No keeps the
    // order on the screen (the clerk then saves and types the number again).
    enum Answer { NotAsked, Yes, No };
    Answer answer = NotAsked;
    // SetQuantity above what is still outstanding: refused, nothing changes.
    bool refused = false;
    std::string describe() const;
};

// What a step does to the model's bill (a refused quantity changes nothing).
void apply(const Company& c, Bill& b, const Step& s);

struct RandomCase {
    uint64_t seed = 0;
    Company company;  // the case's own records only (besides the site's currencies and vendors)
    Bill bill;        // the header as typed first; its orders come from the steps
    std::vector<Step> steps;
    bool postByButton = true;  // else the host calls PostingLCU
    // The case's inputs, readable: for a failure report.
    std::string describe() const;
};

// The options change once every kOptionsBlock seeds (the screen reads them
// when it opens), so neighbouring seeds share them.
inline constexpr uint64_t kOptionsBlock = 8;
Options optionsFor(uint64_t seed);
RandomCase makeCase(uint64_t seed);
// Every time the clerk's steps store the bill (a Save, saving before the
// next order, Refresh, removing an order), it can be spread (makeCase does
// this): the steps are changed where it could not.  Throws
// std::runtime_error naming the seed when the changes do not get there.
void keepSpreadable(RandomCase& rc);

// The foreign currencies the cases use, with their decimals.
struct CurrencyUse {
    const char* code;
    int decimals;
};
const std::vector<CurrencyUse>& foreignCurrencies();

}  // namespace lcmodel
