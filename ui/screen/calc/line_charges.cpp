// A line's duty, insurance and excise, from its own settings on the bases
// the item's rates define (docs/landed-cost.md).  In default mode the
// settings are first taken from the rates.  Every figure is per stocking
// unit and rounded once to its field; a per-unit figure is the line's stored
// total divided by SQTY (0 without a quantity).
#include "calc_fields.h"
#include "landed_cost_internal.h"
#include "record_access.h"

namespace kv::screen::calc {

namespace {

// The bill's wharfage, delivery and miscellaneous charges that the flags
// name, spread by volume (TOTALVOL / TOTVOL) whatever the bill's basis: the
// line's part of them, exactly; 0 when the bill has no volume.
Exact chargesByVolume(kv::ui::FieldHost* bill, kv::ui::FieldHost* ln, bool wharfage, bool delivery, bool misc) {
    const Exact totalVolume = num(bill, bill::TOTVOL);
    if (sgn(totalVolume) <= 0) return 0;
    Exact charges = 0;
    if (wharfage) charges += num(bill, bill::WARFAMT);
    if (delivery) charges += num(bill, bill::DELIVAMT);
    if (misc) charges += num(bill, bill::EXTRAAMT);
    return num(ln, line::TOTALVOL) * charges / totalVolume;
}

// Puts a figure and answers it as stored.
Exact store(kv::ui::FieldHost* ln, int32_t field, const Exact& value) {
    putFigure(ln, field, value);
    return num(ln, field);
}

}  // namespace

void LandedCost::settingsFromRates(kv::ui::FieldHost* ln, const Rates& r, bool duty, bool insurance, bool excise) {
    if (duty) {
        // The line shows the rate's kind of duty whichever it is, so that a
        // later edit of the line keeps it.
        putValue(ln, line::APPLYDUTY, r.applyDuty);
        // A fixed duty is given per the rate's unit (DUTYUOM): the line's is
        // per stocking unit.
        if (r.applyDuty == 1) putFigure(ln, line::DUTY, r.duty);
        else putFigure(ln, line::DUTYAMT, r.dutyAmount / unitFactor(text(ln, line::ITEMNO), r.dutyUnit));
    }
    if (insurance) {
        putValue(ln, line::APPLYINSUR, r.applyInsurance);
        if (r.applyInsurance == 1) putFigure(ln, line::INSUR, r.insurance);
        else putFigure(ln, line::INSURAMT, r.insuranceAmount);
    }
    if (excise && r.exciseItem == 1) {  // not excisable: the line keeps what it has
        putValue(ln, line::APPLYETAX, r.applyExcise);
        if (r.applyExcise == 1) {
            putFigure(ln, line::EXCISE, r.excise);
            putValue(ln, line::ETAXPLIST, r.excisePriceList);
        } else {
            putFigure(ln, line::EXCISEAMT, r.exciseAmount);
        }
    }
}

void LandedCost::duty(kv::ui::FieldHost* ln, const Rates* r) {
    const Exact qty = num(ln, line::SQTY);
    if (flag(ln, line::APPLYDUTY) != 1) {
        store(ln, line::TOTALDUTY, qty * num(ln, line::DUTYAMT));
        return;
    }
    const QString item = text(ln, line::ITEMNO);
    const int dutyBase = r ? r->dutyBase : 0;
    // Where the base price comes from: the rate's duty price list, or the
    // item's default price list (option DUTYPRCSRC); home currency, per
    // stocking unit.
    if (flag(src_.options, opt::DUTYPRCSRC) == 0) {
        if (dutyBase == 1) {
            putValue(ln, line::USEDPLIST, 1);
            putValue(ln, line::DUTYPLIST, r->dutyPriceList);
            putFigure(ln, line::DUTYPRICE, homeUnitPrice(item, r->homeCurrency, r->dutyPriceList));
        } else {
            putValue(ln, line::USEDPLIST, 0);
        }
    } else {
        putFigure(ln, line::DUTYPRICE, defaultListHomeUnitPrice(item));
        putValue(ln, line::USEDPLIST, 0);
    }
    Exact base;
    if (dutyBase == 1) base = num(ln, line::DUTYPRICE);
    else if (dutyBase == 0) base = num(ln, line::COST);
    else return;  // no base the module knows: the duty stays as it is
    // The charges the rate's base includes, for the whole line.
    Exact charges = 0;
    if (r) {
        if (r->dutyOnFreight == 1) charges += num(ln, line::TOTALFRGHT);
        charges += chargesByVolume(src_.bills, ln, r->dutyOnWharfage == 1, r->dutyOnDelivery == 1, r->dutyOnMisc == 1);
    }
    const Exact total = store(ln, line::TOTALDUTY, num(ln, line::DUTY) * (qty * base + charges) / 100);
    putFigure(ln, line::DUTYAMT, quotientOrZero(total, qty));
}

void LandedCost::insurance(kv::ui::FieldHost* ln, const Rates* r) {
    const Exact qty = num(ln, line::SQTY);
    if (flag(ln, line::APPLYINSUR) != 1) {
        store(ln, line::TOTALINSUR, qty * num(ln, line::INSURAMT));
        return;
    }
    // The base: the per-unit parts the rate's flags name, for the line's
    // quantity, and the wharfage, delivery and miscellaneous parts.
    Exact perUnit = 0, charges = 0;
    if (r) {
        if (r->insurOnDuty == 1) perUnit += num(ln, line::DUTYAMT);
        if (r->insurOnFreight == 1) perUnit += num(ln, line::FREIGHT);
        if (r->insurOnCost == 1) perUnit += num(ln, line::COST);
        charges = chargesByVolume(src_.bills, ln, r->insurOnWharfage == 1, r->insurOnDelivery == 1,
                                  r->insurOnMisc == 1);
    }
    const Exact total = store(ln, line::TOTALINSUR, num(ln, line::INSUR) * (qty * perUnit + charges) / 100);
    putFigure(ln, line::INSURAMT, quotientOrZero(total, qty));
}

void LandedCost::excise(kv::ui::FieldHost* ln, const Rates* r) {
    const Exact qty = num(ln, line::SQTY);
    if (flag(ln, line::APPLYETAX) != 1) {
        store(ln, line::TOTALETAX, qty * num(ln, line::EXCISEAMT));
        return;
    }
    const QString item = text(ln, line::ITEMNO);
    // The base price: the line's excise price list, or the item's default
    // price list (option ETAXPRCSRC); home currency, per stocking unit.
    if (flag(src_.options, opt::ETAXPRCSRC) == 0) {
        putValue(ln, line::USEEPLIST, 1);
        const QString currency = r ? r->homeCurrency : link_->homeCurrency();
        putFigure(ln, line::ETAXPRICE, homeUnitPrice(item, currency, text(ln, line::ETAXPLIST)));
    } else {
        putFigure(ln, line::ETAXPRICE, defaultListHomeUnitPrice(item));
        putValue(ln, line::USEEPLIST, 0);
    }
    const Exact total = store(ln, line::TOTALETAX, num(ln, line::EXCISE) * qty * num(ln, line::ETAXPRICE) / 100);
    putFigure(ln, line::EXCISEAMT, quotientOrZero(total, qty));
}

void LandedCost::computeLine(kv::ui::FieldHost* ln, Mode mode) {
    const Rates* r = ratesOf(text(ln, line::ITEMNO));
    if (mode == Mode::Default && r) settingsFromRates(ln, *r, true, true, true);
    putFigure(ln, line::EXTENDED, extendedCost(ln));
    duty(ln, r);  // first: insurance may include the duty
    insurance(ln, r);
    excise(ln, r);
}

void LandedCost::measuresFromRates(kv::ui::FieldHost* ln) {
    const QString item = text(ln, line::ITEMNO);
    const Rates* r = ratesOf(item);
    if (!r) return;  // no rates: the line keeps its measures
    // Per stocking unit: the rate's figure over the factor of its unit; an
    // item is measured by volume or by weight, whatever the bill's basis.
    const bool byVolume = r->applyVolume == 1;
    putFigure(ln, line::VOLUME, byVolume ? Exact(r->volume / unitFactor(item, r->volumeUnit)) : Exact(0));
    putFigure(ln, line::WEIGHT, byVolume ? Exact(0) : Exact(r->unitWeight / unitFactor(item, r->weightUnit)));
}

// ---- the current line, one charge at a time ----------------------------------

void LandedCost::CalcDuty(const QString& item, Mode mode) { calcCharge(item, mode, &LandedCost::duty, true, false, false); }
void LandedCost::CalcInsurance(const QString& item, Mode mode) {
    calcCharge(item, mode, &LandedCost::insurance, false, true, false);
}
void LandedCost::CalcExcise(const QString& item, Mode mode) { calcCharge(item, mode, &LandedCost::excise, false, false, true); }

void LandedCost::calcCharge(const QString& item, Mode mode, void (LandedCost::*charge)(kv::ui::FieldHost*, const Rates*),
                            bool duty, bool insurance, bool excise) {
    Run run(*this);
    EventsOff off(src_.lines);
    const Rates* r = ratesOf(item);
    if (mode == Mode::Default && r) settingsFromRates(src_.lines, *r, duty, insurance, excise);
    (this->*charge)(src_.lines, r);
}

}  // namespace kv::screen::calc
