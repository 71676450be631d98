// View field numbers the landed-cost calculations read and write.  The
// module's own views are addressed by the numbers of their definition
// tables, the purchasing and inventory views by the numbers their modules
// publish (docs/modules/).
#pragma once

#include <cstdint>

namespace kv::screen::calc {

// LX0150, the options record.
namespace opt {
constexpr int32_t DISTTYPE = 12, DUTYPRCSRC = 27, ETAXPRCSRC = 28, EXACTSPRD = 29;
}

// LX0300, the freight bill.
namespace bill {
constexpr int32_t FREIGHTNO = 1, POSTED = 2, FREIGHTDT = 4, FREIGHTAMT = 12, EXTRAAMT = 13, DISTTYPE = 14, TOTWGT = 15,
                  TOTVOL = 16, DELIVAMT = 19, ALLPOAMT = 25, ALLPOVOL = 26, ALLPOWGT = 27, WARFAMT = 28;
}

// LX0301, the bill's purchase orders.
namespace order {
constexpr int32_t FREIGHTNO = 1, PONUMBER = 2, PODATE = 4, POVOLUME = 5, POWEIGHT = 6, POVENDNAME = 7,
                  POCHARGES = 8, PODUTY = 9, POINSUR = 10, POEXCISE = 11, POAMOUNT = 12, POFREIGHT = 13;
}

// LX0302, the bill's lines.
namespace line {
constexpr int32_t FREIGHTNO = 1, PONUMBER = 2, LINENO = 3, ITEMNO = 4, ITEMDESC = 5, VENDITEMNO = 6,
                  LOCATION = 7, COMPLETION = 8, QTY = 9, SQTY = 10, STOCKUNIT = 11, FACTOR = 12, ORDERUNIT = 13,
                  COST = 14, EXTENDED = 15, RATEOPER = 17, FGNCOST = 18, WEIGHT = 19, TOTALWGT = 20, VOLUME = 21,
                  TOTALVOL = 22, APPLYDUTY = 23, DUTY = 24, USEDPLIST = 25, DUTYPLIST = 26, DUTYPRICE = 27,
                  DUTYAMT = 28, TOTALDUTY = 29, APPLYETAX = 30, EXCISE = 31, USEEPLIST = 32, ETAXPLIST = 33,
                  ETAXPRICE = 34, EXCISEAMT = 35, TOTALETAX = 36, FREIGHT = 37, TOTALFRGHT = 38,
                  ADDEXTNCST = 39, EXCHRATE = 42, PRICELIST = 44, OLDSPRICE = 45, MARKUP = 46,
                  APPLYINSUR = 49, INSUR = 50, INSURAMT = 51, TOTALINSUR = 52;
}

// LX0200, the item's landed-cost rates (order 1 is by FMTITEMNO).
namespace rates {
constexpr int32_t FMTITEMNO = 1, ITEMNO = 2, HOMECURR = 4, APPLYVOL = 5, UNITWGT = 6, WGTUOM = 7, VOLUME = 8,
                  VOLUOM = 9, DUTY = 10, DUTYBASE = 11, DUTYBSFRT = 12, DUTYBSWRF = 13, DUTYBSDEL = 14,
                  DUTYBSMSC = 15, DPRICLIST = 16, DUTYAMT = 17, DUTYUOM = 18, APPLYETAX = 19, EXCISEITEM = 20, EXCISE = 21,
                  EXCISEAMT = 22, EPRICLIST = 23, APPLYDUTY = 24, APPLYINSUR = 25, INSUR = 26, INSURBSDTY = 27,
                  INSURBSFRT = 28, INSURBSWRF = 29, INSURBSDEL = 30, INSURBSMSC = 31, INSURBSCST = 32,
                  INSURAMT = 33;
constexpr int32_t kByFormattedItem = 1;
}

// LX0303, the item's price lists.
namespace plist {
constexpr int32_t ITEMNO = 1, PRICELIST = 2, CURRENCY = 3, FMTITEMNO = 5, DEFPRLST = 6, UPDATED = 7;
}

// IC0480 prices, IC0310 items (order 3 by the unformatted number), IC0750 units.
namespace icpric {
constexpr int32_t CURRENCY = 1, ITEMNO = 2, PRICELIST = 3, MARKUP = 30, UNITPRICE = 60, PRICEUNIT = 61;
}
namespace icitem {
constexpr int32_t ITEMNO = 1, UNFMTITEM = 7, STOCKUNIT = 11;
constexpr int32_t kByUnformatted = 3;
}
namespace icunit {
constexpr int32_t ITEMNO = 1, UNIT = 2, CONVERSION = 3;
}

// PO0620 order headers (order 1 by number), PO0630 order lines.
namespace poh {
constexpr int32_t ORDERKEY = 1, ONHOLD = 12, DATE = 15, PONUMBER = 16, VDNAME = 21, PORTYPE = 35, ISCOMPLETE = 36, RATE = 58,
                  RATEOPER = 63;
constexpr int32_t kByNumber = 1;
}
namespace pol {
constexpr int32_t ORDERKEY = 1, LINENO = 2, ITEMNO = 16, LOCATION = 17, ITEMDESC = 18, VENDITEMNO = 20, ORDERUNIT = 22,
                  CONVERSION = 23, OUTSTANDING = 30, SOUTSTANDING = 36, UNITCOST = 43, COMPLETION = 158;
}

}  // namespace kv::screen::calc
