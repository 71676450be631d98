// View field numbers of LX0302 used by its own hooks.
#pragma once

namespace lxfbd {
enum Field : int {
    QTY = 9, SQTY = 10, FACTOR = 12, COST = 14, RATEOPER = 17, WEIGHT = 19, TOTALWGT = 20,
    VOLUME = 21, TOTALVOL = 22, APPLYDUTY = 23, DUTY = 24, DUTYAMT = 28, APPLYETAX = 30,
    EXCISE = 31, EXCISEAMT = 35, FREIGHT = 37, TOTALFRGHT = 38, ADDEXTNCST = 39, ADDCST = 40,
    NEWCOST = 41, EXCHRATE = 42, MARKUP = 46, BASEPRICE = 48, APPLYINSUR = 49, INSUR = 50,
    INSURAMT = 51
};
}  // namespace lxfbd
