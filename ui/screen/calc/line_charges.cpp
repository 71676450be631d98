// The current line's duty, insurance and excise, from the item's rates
// record (default mode) or from the line's own settings (own-settings mode).
// Formulas and examples: docs/landed-cost.md.  Every figure is stored by the
// decimal rule with its field's decimals; a per-unit figure is the line's
// stored total divided by QTY (0 for QTY 0).
#include "calc_fields.h"
#include "landed_cost_internal.h"
#include "record_access.h"

namespace kv::screen::calc {

namespace {
// The bill's wharfage, delivery and miscellaneous charges that the flags
// name, spread by volume (TOTALVOL / TOTVOL) whatever the bill's basis: the
// line's part of them; 0 when the bill has no volume.
double chargesByVolume(kv::ui::FieldHost* bill, kv::ui::FieldHost* ln, bool wharfage, bool delivery, bool misc) {
    const double totalVolume = num(bill, bill::TOTVOL);
    if (totalVolume <= 0) return 0;
    const double lineVolume = num(ln, line::TOTALVOL);
    double s = 0;
    if (wharfage) s += lineVolume * num(bill, bill::WARFAMT) / totalVolume;
    if (delivery) s += lineVolume * num(bill, bill::DELIVAMT) / totalVolume;
    if (misc) s += lineVolume * num(bill, bill::EXTRAAMT) / totalVolume;
    return s;
}
}  // namespace

void LandedCost::CalcDuty(const QString& item, Mode mode) {
    Run run(*this);
    if (const Rates* r = ratesOf(item)) duty(*r, mode);
}

void LandedCost::CalcInsurance(const QString& item, Mode mode) {
    Run run(*this);
    if (const Rates* r = ratesOf(item)) insurance(*r, mode);
}

void LandedCost::CalcExcise(const QString& item, Mode mode) {
    Run run(*this);
    if (const Rates* r = ratesOf(item)) excise(*r, mode);
}

void LandedCost::duty(const Rates& r, Mode mode) {
    kv::ui::FieldHost* ln = src_.lines;
    EventsOff off(src_.lines);
    const QString item = text(ln, line::ITEMNO);
    const double qty = num(ln, line::QTY);
    // Where the base price comes from: the rate's duty price list, or the
    // item's default price list (option DUTYPRCSRC).
    auto basePrice = [&] {
        if (flag(src_.options, opt::DUTYPRCSRC) == 0) {
            if (r.dutyBase == 1) {
                putValue(ln, line::USEDPLIST, 1);
                putValue(ln, line::DUTYPLIST, r.dutyPriceList);
                putFigure(ln, line::DUTYPRICE, GetItemPrice(item, r.homeCurrency, r.dutyPriceList));
            } else {
                putValue(ln, line::USEDPLIST, 0);
            }
        } else {
            defaultPriceList(item);
            putFigure(ln, line::DUTYPRICE, num(ln, line::OLDSPRICE));
            putValue(ln, line::USEDPLIST, 0);
        }
    };
    // TOTALDUTY = DUTY x (QTY x base) / 100 on the cost or a selling price,
    // plus the charges per unit that the rate's base includes.
    auto percentage = [&](double chargesPerUnit) {
        double base = 0;
        if (r.dutyBase == 1) base = flag(ln, line::USEDPLIST) == 1 ? num(ln, line::DUTYPRICE) : num(ln, line::OLDSPRICE);
        else if (r.dutyBase == 0) base = num(ln, line::COST);
        else return;  // no base the module knows: the duty stays as it is
        base += chargesPerUnit;
        putFigure(ln, line::TOTALDUTY, num(ln, line::DUTY) * (qty * base) / 100);
        putFigure(ln, line::DUTYAMT, qty != 0 ? num(ln, line::TOTALDUTY) / qty : 0);
    };
    auto fixedAmount = [&] { putFigure(ln, line::TOTALDUTY, qty * num(ln, line::DUTYAMT)); };

    if (mode == Mode::Default) {
        // The line shows the rate's kind of duty (percentage or amount)
        // whichever it is, so that a later edit of the line keeps it.
        putValue(ln, line::APPLYDUTY, r.applyDuty);
        if (r.applyDuty == 1) {
            basePrice();
            putFigure(ln, line::DUTY, r.duty);
            // Each charge whose flag is set is part of the base (freight
            // included when DUTYBSFRT is 1, wharfage when DUTYBSWRF is 1, ...).
            double charges = r.dutyOnFreight == 1 ? num(ln, line::TOTALFRGHT) : 0;
            charges += chargesByVolume(src_.bills, ln, r.dutyOnWharfage == 1, r.dutyOnDelivery == 1, r.dutyOnMisc == 1);
            percentage(qty != 0 ? charges / qty : 0);
        } else {
            putFigure(ln, line::DUTYAMT, r.dutyAmount);
            fixedAmount();
        }
    } else if (flag(ln, line::APPLYDUTY) == 1) {
        // The clerk's own percentage on the base, without the charges.
        basePrice();
        percentage(0);
    } else {
        fixedAmount();
    }
}

void LandedCost::insurance(const Rates& r, Mode mode) {
    kv::ui::FieldHost* ln = src_.lines;
    EventsOff off(src_.lines);
    const double qty = num(ln, line::QTY);
    // The base per unit: the parts the rate's flags name.  The wharfage,
    // delivery and miscellaneous parts are taken in default mode only.
    auto base = [&](bool withCharges) {
        double b = 0;
        if (r.insurOnDuty == 1) b += num(ln, line::DUTYAMT);
        if (r.insurOnFreight == 1) b += num(ln, line::FREIGHT);
        if (withCharges && qty != 0)
            b += chargesByVolume(src_.bills, ln, r.insurOnWharfage == 1, r.insurOnDelivery == 1, r.insurOnMisc == 1) /
                 qty;
        if (r.insurOnCost == 1) b += num(ln, line::COST);
        return b;
    };
    auto percentage = [&](bool withCharges) {
        const double perUnit = num(ln, line::INSUR) * base(withCharges) / 100;
        putFigure(ln, line::TOTALINSUR, qty * perUnit);
        putFigure(ln, line::INSURAMT, qty != 0 ? num(ln, line::TOTALINSUR) / qty : 0);
    };
    auto fixedAmount = [&] { putFigure(ln, line::TOTALINSUR, qty * num(ln, line::INSURAMT)); };

    if (mode == Mode::Default) {
        putValue(ln, line::APPLYINSUR, r.applyInsurance);
        if (r.applyInsurance == 1) {
            putFigure(ln, line::INSUR, r.insurance);
            percentage(true);
        } else {
            putFigure(ln, line::INSURAMT, r.insuranceAmount);
            fixedAmount();
        }
    } else if (flag(ln, line::APPLYINSUR) == 1) {
        percentage(false);
    } else {
        fixedAmount();
    }
}

void LandedCost::excise(const Rates& r, Mode mode) {
    kv::ui::FieldHost* ln = src_.lines;
    // Own-settings mode runs from the line's change handler: with the events
    // on, its own puts would call it again without end.
    EventsOff off(src_.lines);
    const QString item = text(ln, line::ITEMNO);
    const double qty = num(ln, line::QTY);
    // The base price: the excise price list given, or the item's default
    // price list (option ETAXPRCSRC).
    auto basePrice = [&](const QString& priceList) {
        if (flag(src_.options, opt::ETAXPRCSRC) == 0) {
            putValue(ln, line::USEEPLIST, 1);
            putValue(ln, line::ETAXPLIST, priceList);
            putFigure(ln, line::ETAXPRICE, GetItemPrice(item, r.homeCurrency, priceList));
        } else {
            defaultPriceList(item);
            putFigure(ln, line::ETAXPRICE, num(ln, line::OLDSPRICE));
            putValue(ln, line::USEEPLIST, 0);
        }
    };
    auto percentage = [&] {
        const double price = flag(ln, line::USEEPLIST) == 1 ? num(ln, line::ETAXPRICE) : num(ln, line::OLDSPRICE);
        putFigure(ln, line::TOTALETAX, num(ln, line::EXCISE) * (qty * price) / 100);
        putFigure(ln, line::EXCISEAMT, qty != 0 ? num(ln, line::TOTALETAX) / qty : 0);
    };
    auto fixedAmount = [&] { putFigure(ln, line::TOTALETAX, qty * num(ln, line::EXCISEAMT)); };

    if (mode == Mode::Default) {
        if (r.exciseItem == 0) return;  // not excisable: the line keeps what it has
        putValue(ln, line::APPLYETAX, r.applyExcise);
        if (r.applyExcise == 1) {
            basePrice(r.excisePriceList);
            putFigure(ln, line::EXCISE, r.excise);
            percentage();
        } else {
            putFigure(ln, line::EXCISEAMT, r.exciseAmount);
            fixedAmount();
        }
    } else if (flag(ln, line::APPLYETAX) == 1) {
        basePrice(text(ln, line::ETAXPLIST));
        percentage();
    } else {
        fixedAmount();
    }
}

}  // namespace kv::screen::calc
