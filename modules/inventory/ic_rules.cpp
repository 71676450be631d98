// The inventory rules shared by the inventory views (see ic_rules.h).
#include "ic_rules.h"

#include <cctype>
#include <cstring>

#include "ic_tables.h"
#include "kestav/decimal.h"
#include "module_records.h"

namespace ic {

using kv::modules::TableRecord;

std::string unformatted(std::string_view itemNumber) {
    std::string out;
    for (char c : itemNumber)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

KvStatus findItem(std::string_view unformattedNumber, TableRecord* found) {
    found->setText(item::UNFMTITEM, unformattedNumber);
    return found->read(3);
}

KvStatus locationExists(KvLink link, std::string_view itemNumber, std::string_view where) {
    TableRecord loc(link, location::kSchema);
    loc.setText(location::ITEMNO, itemNumber);
    loc.setText(location::LOCATION, where);
    return loc.exists(0);
}

namespace {

// One line's effect on its location cost record, written back at once.
KvStatus applyLine(TableRecord& ln, TableRecord& loc, int32_t date, ApplyProblem* problem) {
    using namespace location;
    problem->item = ln.text(line::ITEMNO);
    problem->location = ln.text(line::LOCATION);
    loc.clear();
    loc.setText(ITEMNO, problem->item);
    loc.setText(LOCATION, problem->location);
    KvStatus s = loc.read(0);
    if (s == KV_NOT_FOUND) problem->message = kMsgLocationMissing;
    if (s != 0) return s;

    const int16_t type = ln.int16(line::TRANSTYPE);
    unsigned char quantity[KV_DEC_MAX_SIZE], amount[KV_DEC_MAX_SIZE];
    std::memcpy(quantity, ln.at(line::QUANTITY), 10);
    std::memcpy(amount, ln.at(line::EXTCOST), 10);
    if (type == kQuantityDecrease) {
        if (decCompare(quantity, 10, 4, loc.at(QTYONHAND), 10, 4) > 0) {
            problem->message = kMsgQuantityShort;
            return 1140;
        }
        // Without an amount a decrease takes out the average cost of its
        // quantity, rounded half away from zero to the total's 3 decimals.
        if (decSign(amount, 10) == 0) decMultiply(amount, 10, 3, loc.at(AVGCOST), 10, 6, quantity, 10, 4);
        kv::modules::decNegate(quantity, 10);
        kv::modules::decNegate(amount, 10);
    } else if (type == kCostAdjustment) {
        decZero(quantity, 10);
    }
    s = decAdd(loc.at(QTYONHAND), quantity, 10);
    if (s == 0) s = decAdd(loc.at(TOTALCOST), amount, 10);
    if (s != 0) {
        problem->message = kMsgCostOverflow;
        return s;
    }
    // Average cost = total cost / quantity on hand, rounded half away from
    // zero to its 6 decimals; it stays as it was while nothing is on hand.
    if (decSign(loc.at(QTYONHAND), 10) > 0) {
        s = decDivide(loc.at(AVGCOST), 10, 6, loc.at(TOTALCOST), 10, 3, loc.at(QTYONHAND), 10, 4);
        if (s != 0) {
            problem->message = kMsgCostOverflow;
            return s;
        }
    }
    dateFromNumber(date, loc.at(DATELASTAD));
    return loc.update();
}

}  // namespace

KvStatus applyAdjustment(KvLink link, const void* sequenceNumber, bool apply, int32_t date, int64_t* lines,
                         void* total, ApplyProblem* problem) {
    TableRecord ln(link, line::kSchema);
    TableRecord loc(link, location::kSchema);
    *lines = 0;
    decZero(total, 10);
    if (ln.status() != 0) return ln.status();
    std::memcpy(ln.at(line::SEQUENCENO), sequenceNumber, ln.entry(line::SEQUENCENO).size);
    for (KvStatus s = ln.first(0, 1); s != KV_END_OF_RANGE && s != KV_NO_MORE_RECORDS; s = ln.next()) {
        if (s != 0) return s;
        ++*lines;
        s = decAdd(total, ln.at(line::EXTCOST), 10);
        if (s == 0 && apply) s = applyLine(ln, loc, date, problem);
        if (s != 0) return s;
    }
    return 0;
}

}  // namespace ic
