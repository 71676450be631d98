// What the files of LandedCost share: the rates record as read once, the
// guard that marks one calculation run, and the sums of a line into its
// order's totals.
#pragma once

#include "calc_fields.h"
#include "landed_cost.h"
#include "record_access.h"

namespace kv::screen::calc {

// The LX0200 record of an item, as the calculations use it.
struct LandedCost::Rates {
    QString homeCurrency, dutyPriceList, excisePriceList, weightUnit, volumeUnit, dutyUnit;
    int applyVolume = 0, dutyBase = 0, dutyOnFreight = 0, dutyOnWharfage = 0, dutyOnDelivery = 0, dutyOnMisc = 0;
    int applyDuty = 0, applyExcise = 0, exciseItem = 0, applyInsurance = 0;
    int insurOnDuty = 0, insurOnFreight = 0, insurOnWharfage = 0, insurOnDelivery = 0, insurOnMisc = 0,
        insurOnCost = 0;
    Exact unitWeight, volume, duty, dutyAmount, excise, exciseAmount, insurance, insuranceAmount;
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
        lc_.factorCache_.clear();
        lc_.rateCache_.clear();
        lc_.orderRateCache_.clear();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    LandedCost& lc_;
    bool outer_;
};

// Sums over some of the bill's lines: the measure of the basis in use, the
// lines' volume and weight.
struct LandedCost::LineSums {
    Exact measure, volume, weight;
};

// Adds a line's figures to an order's totals; the amount is TOTALFRGHT +
// ADDEXTNCST + TOTALDUTY + TOTALINSUR + TOTALETAX.
inline void addLine(OrderTotals& t, kv::ui::ViewInstance& e) {
    const Exact freight = num(e, line::TOTALFRGHT), charges = num(e, line::ADDEXTNCST),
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

inline void addOrder(AllPOTotals& all, const OrderTotals& t) {
    all.volume += t.volume;
    all.weight += t.weight;
    all.amount += t.amount;
}

// A filter on the bill's number, and on the bill's number and an order's.
QString billFilter(const QString& billNo);
QString orderFilter(const QString& billNo, const QString& poNumber);

}  // namespace kv::screen::calc
