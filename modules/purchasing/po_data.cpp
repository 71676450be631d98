// Tables and purchase orders written directly on a link (see po_data.h).
#include "po_data.h"

#include "kestav/decimal.h"
#include "kestav/session.h"
#include "po_messages.h"
#include "po_records.h"

namespace po {

namespace {

// The native handle is fetched but dropped; session stays null when the link has none, and callers
// allow for that.
KvSession* sessionOfLink(KvLink link) {
    KvSession* session = nullptr;
    void* native = nullptr;
    dbLinkHandles(link, &session, &native);
    return session;
}

// An empty argument is passed as 0 instead of a pointer. The given status is returned so callers
// can write return refuse(...).
KvStatus refuse(KvSession* session, int32_t message, uint16_t view, KvStatus status, const std::string& a2 = "",
                const std::string& a3 = "") {
    raiseMessage(session, kApp, message, view, a2.empty() ? 0 : reinterpret_cast<uintptr_t>(a2.c_str()),
                 a3.empty() ? 0 : reinterpret_cast<uintptr_t>(a3.c_str()));
    return status;
}

// The text as the field's decimal, refused when it is no number or has more
// decimals than the field keeps (it would have to be rounded).
KvStatus putDecimal(KvSession* session, uint16_t view, Record& r, int field, const std::string& text,
                    const std::string& what) {
    // The text is parsed twice, at the widest precision and at the field's own. When the two
    // differ, the field lost digits: "1.255" in a two-decimal field fails to compare equal to its
    // full form and is refused. The field already holds the parsed value when refused.
    const KvFieldEntry& e = r.entry(field);
    unsigned char full[KV_DEC_MAX_SIZE];
    KvStatus a = decFromText(full, KV_DEC_MAX_SIZE, KV_DEC_MAX_DECIMALS, text.c_str());
    KvStatus b = decFromText(r.at(field), static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals), text.c_str());
    if (a != 0 || b != 0 ||
        decCompare(full, KV_DEC_MAX_SIZE, KV_DEC_MAX_DECIMALS, r.at(field), static_cast<int16_t>(e.size),
                   static_cast<int16_t>(e.decimals)) != 0)
        return refuse(session, kMsgBadNumber, view, kInvalid, what, text);
    return 0;
}

// Keys are set before the item check, but a refused line is never inserted. Decimals are parsed in
// order and the first failure stops the rest.
KvStatus insertLine(KvSession* session, const OpenTable& t, int64_t key, int number, const OrderLineValues& v) {
    Record l(porl::kSchema);
    l.setWhole(porl::PORHSEQ, key);
    l.setWhole(porl::PORLREV, number);
    if (v.item.empty()) return refuse(session, kMsgItemBlank, kNamePO0630, kInvalid);
    l.setText(porl::ITEMNO, v.item);
    l.setText(porl::LOCATION, v.location);
    l.setText(porl::ITEMDESC, v.description);
    l.setText(porl::VENDITEMNO, v.vendorItem);
    l.setText(porl::ORDERUNIT, v.unit);
    KvStatus s = putDecimal(session, kNamePO0630, l, porl::CONVERSION, v.conversion, "conversion factor");
    if (s == 0) s = putDecimal(session, kNamePO0630, l, porl::OQORDERED, v.quantity, "quantity ordered");
    if (s == 0) s = putDecimal(session, kNamePO0630, l, porl::UNITCOST, v.unitCost, "unit cost");
    if (kvStatusStops(s)) return s;
    // The conversion factor must be above zero; quantity and cost may be zero but not negative.
    if (decSgn(porl::kSchema, l.data(), porl::CONVERSION) <= 0)
        return refuse(session, kMsgConversion, kNamePO0630, kInvalid);
    if (decSgn(porl::kSchema, l.data(), porl::OQORDERED) < 0)
        return refuse(session, kMsgNegative, kNamePO0630, kInvalid, "quantity ordered");
    if (decSgn(porl::kSchema, l.data(), porl::UNITCOST) < 0)
        return refuse(session, kMsgNegative, kNamePO0630, kInvalid, "unit cost");
    // Derived fields are filled only after every check passes, just before the insert.
    deriveOrderLine(porl::kSchema, l.data());
    return reportDbFailure(t.link(), session, kNamePO0630, dbInsert(t.link(), t.file(), l.data()));
}

}  // namespace

// Any nonzero info status counts as the table being absent, and creation is attempted. Any
// stopping status rolls back the whole set.
KvStatus createPurchasingTables(KvLink link) {
    return inTransaction(link, [&]() -> KvStatus {
        for (const Schema* s : kAllTables) {
            KvTableInfo info{};
            if (dbTableInfo(link, &s->header, &info) == 0) continue;  // the company has it already
            KvStatus st = dbCreateTable(link, &s->header, s->fields.data(), s->keyWords.data());
            if (kvStatusStops(st)) return st;
        }
        return 0;
    });
}

KvStatus createOrder(KvLink link, const OrderHeaderValues& v, const std::vector<OrderLineValues>& lines,
                     int64_t* orderKey) {
    KvSession* session = sessionOfLink(link);
    Record h(porh::kSchema);
    // All checks and field parsing happen before the transaction, so a refused order opens no
    // table.
    if (v.number.empty()) return refuse(session, kMsgOrderNumberBlank, kNamePO0620, kInvalid);
    if (v.vendor.empty()) return refuse(session, kMsgVendorBlank, kNamePO0620, kInvalid);
    if (lines.empty()) return refuse(session, kMsgOrderWithoutLines, kNamePO0620, kInvalid, v.number);
    if (v.rateOperation != 1 && v.rateOperation != 2)
        return refuse(session, kMsgBadNumber, kNamePO0620, kInvalid, "rate operation (1 or 2)",
                      std::to_string(v.rateOperation));
    KvStatus s = putDecimal(session, kNamePO0620, h, porh::RATE, v.rate, "exchange rate");
    if (kvStatusStops(s)) return s;
    if (decSgn(porh::kSchema, h.data(), porh::RATE) <= 0) return refuse(session, kMsgRate, kNamePO0620, kInvalid);
    h.setText(porh::PONUMBER, v.number);
    h.setText(porh::VDCODE, v.vendor);
    h.setText(porh::VDNAME, v.vendorName);
    h.setText(porh::DESC, v.description);
    // An empty type defaults to "1"; otherwise only its first character is kept.
    h.setText(porh::PORTYPE, v.type.empty() ? "1" : v.type.substr(0, 1));
    h.setInt16(porh::ONHOLD, v.onHold ? 1 : 0);
    h.setInt16(porh::RATEOPER, v.rateOperation);
    // A zero date falls back to the session date, or 0 when the link has no session.
    h.setDate(porh::DATE, v.date ? v.date : (session ? session->sessionDate : 0));
    KvLinkInfo info{};
    dbLinkInfo(link, &info);
    h.setText(porh::CURRENCY, v.currency.empty() ? info.homeCurrency : v.currency);

    int64_t key = 0;
    // The header and all lines are written in one transaction. A stopping status from any step
    // ends the loop and is returned, so nothing of the order stays.
    s = inTransaction(link, [&]() -> KvStatus {
        OpenTable headers(link, porh::kSchema), lineTable(link, porl::kSchema);
        if (kvStatusStops(headers.status())) return reportDbFailure(link, session, kNamePO0620, headers.status());
        if (kvStatusStops(lineTable.status())) return reportDbFailure(link, session, kNamePO0630, lineTable.status());
        // The existence check on key 1 uses the header buffer as filled above, before the sequence
        // key is set.
        if (dbExists(link, headers.file(), 1, h.data()) == 0)
            return refuse(session, kMsgOrderExists, kNamePO0620, KV_DUPLICATE_KEY, v.number);
        KvStatus st = takeKey(link, porh::kSchema, &key);
        if (kvStatusStops(st)) return st;
        h.setWhole(porh::PORHSEQ, key);
        st = reportDbFailure(link, session, kNamePO0620, dbInsert(link, headers.file(), h.data()));
        // Lines are numbered from 1 in the order given.
        for (std::size_t i = 0; i < lines.size() && !kvStatusStops(st); ++i)
            st = insertLine(session, lineTable, key, static_cast<int>(i + 1), lines[i]);
        return st;
    });
    if (kvStatusStops(s)) return s;
    // orderKey is written only after the transaction succeeds.
    if (orderKey) *orderKey = key;
    return 0;
}

}  // namespace po
