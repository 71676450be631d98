// What the files of LandedCost share: the rates record as read once, and the
// guard that marks one calculation run.
#pragma once

#include "calc_fields.h"
#include "landed_cost.h"
#include "record_access.h"

namespace kv::screen::calc {

// The LX0200 record of an item, as the calculations use it.
struct LandedCost::Rates {
    QString homeCurrency, dutyPriceList, excisePriceList, weightUnit, volumeUnit;
    int applyVolume = 0, dutyBase = 0, dutyOnFreight = 0, dutyOnWharfage = 0, dutyOnDelivery = 0, dutyOnMisc = 0;
    int applyDuty = 0, applyExcise = 0, exciseItem = 0, applyInsurance = 0;
    int insurOnDuty = 0, insurOnFreight = 0, insurOnWharfage = 0, insurOnDelivery = 0, insurOnMisc = 0,
        insurOnCost = 0;
    double unitWeight = 0, volume = 0, duty = 0, dutyAmount = 0, excise = 0, exciseAmount = 0, insurance = 0,
           insuranceAmount = 0;
};

// One calculation run: the outermost entry point forgets what it read when
// it ends.
class LandedCost::Run {
public:
    explicit Run(LandedCost& lc) : lc_(lc), outer_(!lc.running_) { lc_.running_ = true; }
    ~Run() {
        if (!outer_) return;
        lc_.running_ = false;
        lc_.ratesCache_.clear();
        lc_.priceCache_.clear();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    LandedCost& lc_;
    bool outer_;
};

// Adds a line's figures to an order's totals; the amount is TOTALFRGHT +
// ADDEXTNCST + TOTALDUTY + TOTALINSUR + TOTALETAX.
inline void addLine(OrderTotals& t, kv::ui::ViewInstance& e) {
    const double freight = num(e, line::TOTALFRGHT), charges = num(e, line::ADDEXTNCST),
                 duty = num(e, line::TOTALDUTY), insurance = num(e, line::TOTALINSUR),
                 excise = num(e, line::TOTALETAX);
    t.volume += num(e, line::TOTALVOL);
    t.weight += num(e, line::TOTALWGT);
    t.freight += freight;
    t.charges += charges;
    t.duty += duty;
    t.insurance += insurance;
    t.excise += excise;
    t.amount += freight + charges + duty + insurance + excise;
}

}  // namespace kv::screen::calc
