// Internal API of the inventory module (see ic_data.h).
#include "ic_data.h"

#include <iterator>
#include <vector>

#include "ic_rules.h"
#include "ic_tables.h"
#include "kestav/decimal.h"
#include "module_records.h"

namespace ic {

using kv::modules::TableRecord;

namespace {

// Stores the reason in *problem only when the caller passed one, and returns the status unchanged,
// so a failing check can end its function in one line.
KvStatus fail(std::string* problem, KvStatus status, const std::string& why) {
    if (problem) *problem = why;
    return status;
}

// The item exists under its unformatted number.
KvStatus needItem(KvLink link, const std::string& number, std::string* problem) {
    TableRecord it(link, item::kSchema);
    // findItem reads through order 3, the unformatted number, so callers must pass the number
    // already stripped: "A-100" is not found, "A100" is.
    KvStatus s = findItem(number, &it);
    if (s == KV_NOT_FOUND) return fail(problem, s, "Item " + number + " does not exist. Create the item first.");
    // Any status other than not found comes back with the record's own error text; 0 means the
    // item exists.
    return s != 0 ? fail(problem, s, it.lastError()) : 0;
}

// Reads the record whose key is in r, or keeps the cleared key for an insert;
// then puts the values and writes the record.
KvStatus upsert(TableRecord& r, const Values& values, std::string* problem, void (*complete)(TableRecord&, bool)) {
    if (r.status() != 0) return fail(problem, r.status(), r.lastError());
    // The key fields the caller set are saved before the read and put back with assign when
    // nothing was found, so the insert goes under that key.
    std::vector<unsigned char> key(r.data(), r.data() + r.schema().header.recordLength);
    KvStatus s = r.read(0);
    // Not found leads to an insert; any other failing status ends the call here.
    const bool found = s == 0;
    if (s != 0 && s != KV_NOT_FOUND) return fail(problem, s, r.lastError());
    if (!found) r.assign(key.data());
    if (!kv::modules::putValues(r, values, problem)) return KV_INVALID_ARGUMENT;
    // The callback runs after the values are put and before the write; its flag is true only when
    // the caller gave no AVGCOST, so a given average is kept.
    if (complete) complete(r, values.count("AVGCOST") == 0);
    s = found ? r.update() : r.insert();
    return s != 0 ? fail(problem, s, r.lastError()) : 0;
}

}  // namespace

KvStatus createTables(KvLink link, std::string* problem) {
    // Tables go in the order of kAllTables; the count comes from the array itself, so adding a
    // schema there is enough.
    return kv::modules::createMissingTables(link, kAllTables, static_cast<int>(std::size(kAllTables)), problem);
}

KvStatus createItem(KvLink link, const Values& values, std::string* problem) {
    // The item and its stocking unit are inserted inside one inTransaction call.
    return kv::modules::inTransaction(link, [&]() -> KvStatus {
        TableRecord it(link, item::kSchema);
        if (it.status() != 0) return fail(problem, it.status(), it.lastError());
        // These defaults are set before the caller's values, so a given STOCKITEM or COSTMETHOD
        // replaces them.
        it.setInt16(item::STOCKITEM, 1);
        it.setInt16(item::COSTMETHOD, 1);
        if (!kv::modules::putValues(it, values, problem)) return KV_INVALID_ARGUMENT;
        // UNFMTITEM is derived after the values go in and replaces any given one; "A-100" becomes
        // "A100", and "--" strips to empty and is refused.
        const std::string number = unformatted(it.text(item::ITEMNO));
        if (number.empty() || it.text(item::STOCKUNIT).empty())
            return fail(problem, KV_INVALID_ARGUMENT, "An item needs an item number (ITEMNO) and a stocking unit (STOCKUNIT).");
        it.setText(item::UNFMTITEM, number);
        KvStatus s = it.insert();
        // The duplicate message shows ITEMNO as given, not the stripped number.
        if (s == KV_DUPLICATE_KEY)
            return fail(problem, s, "Item " + it.text(item::ITEMNO) + " exists already. Choose another item number.");
        if (s != 0) return fail(problem, s, it.lastError());
        TableRecord u(link, unit::kSchema);
        u.setText(unit::ITEMNO, number);
        u.setText(unit::UNIT, it.text(item::STOCKUNIT));
        u.setScaled(unit::CONVERSION, 1000000);  // 1 with 6 decimals
        s = u.insert();
        return s != 0 ? fail(problem, s, u.lastError()) : 0;
    });
}

KvStatus setUnit(KvLink link, const std::string& itemNumber, const std::string& unitName, const std::string& factor,
                 std::string* problem) {
    return kv::modules::inTransaction(link, [&]() -> KvStatus {
        // The item must exist before a unit, price or cost record names it.
        KvStatus s = needItem(link, itemNumber, problem);
        if (s != 0) return s;
        TableRecord u(link, unit::kSchema);
        u.setText(unit::ITEMNO, itemNumber);
        u.setText(unit::UNIT, unitName);
        s = upsert(u, {{"CONVERSION", factor}}, problem, nullptr);
        // The factor is checked only after upsert wrote the record; returning a failure from
        // inside the transaction call is what refuses "0" or "-2".
        if (s == 0 && u.sign(unit::CONVERSION) <= 0)
            return fail(problem, KV_INVALID_ARGUMENT, "The conversion factor of unit " + unitName + " must be greater than zero.");
        return s;
    });
}

KvStatus setPrice(KvLink link, const std::string& currency, const std::string& itemNumber, const std::string& priceList,
                  const Values& values, std::string* problem) {
    return kv::modules::inTransaction(link, [&]() -> KvStatus {
        KvStatus s = needItem(link, itemNumber, problem);
        if (s != 0) return s;
        TableRecord p(link, price::kSchema);
        // The three key fields of order 0 are set here so upsert can read or insert under them.
        p.setText(price::CURRENCY, currency);
        p.setText(price::ITEMNO, itemNumber);
        p.setText(price::PRICELIST, priceList);
        return upsert(p, values, problem, nullptr);
    });
}

KvStatus setLocationCost(KvLink link, const std::string& itemNumber, const std::string& where, const Values& values,
                         std::string* problem) {
    return kv::modules::inTransaction(link, [&]() -> KvStatus {
        KvStatus s = needItem(link, itemNumber, problem);
        if (s != 0) return s;
        TableRecord l(link, location::kSchema);
        l.setText(location::ITEMNO, itemNumber);
        l.setText(location::LOCATION, where);
        // Average cost = total cost / quantity on hand, rounded half away from
        // zero to 6 decimals, unless the caller gives it.
        return upsert(l, values, problem, [](TableRecord& r, bool deriveAverage) {
            // Skipped when nothing is on hand, so there is no division by zero; TOTALCOST 10.000
            // over QTYONHAND 3.0000 gives AVGCOST 3.333333.
            if (deriveAverage && r.sign(location::QTYONHAND) > 0)
                decDivide(r.at(location::AVGCOST), 10, 6, r.at(location::TOTALCOST), 10, 3, r.at(location::QTYONHAND),
                          10, 4);
        });
    });
}

}  // namespace ic
