// Storing a receipt's lines into its purchase order (see po_receiving.h).
//
// Quantities are in order units with 4 decimals on both sides, so the
// received quantity of an order line grows by the receipt line's quantity
// exactly; the derived outstanding and stocking quantities follow
// deriveOrderLine.
#include "po_receiving.h"

#include <set>
#include <string>
#include <vector>

#include "kestav/decimal.h"
#include "po_messages.h"
#include "po_records.h"

namespace po {

namespace {

// One change-set entry held outside the set: its kind (KV_CS_INSERTED, KV_CS_DELETED or another)
// and an own copy of the receipt line's bytes, so the entry stays usable after csList has
// returned.
struct Entry {
    int32_t kind;
    Record record;
};

// Raises a PO message for view PO0710 with a2 as the second argument and a3 as the third (0 when
// a3 is empty), then answers kInvalid; the arguments are pointers into the caller's strings, so
// those must live until raiseMessage returns.
KvStatus refuse(KvSession* session, int32_t message, const std::string& a2, const std::string& a3 = "") {
    raiseMessage(session, kApp, message, kNamePO0710, reinterpret_cast<uintptr_t>(a2.c_str()),
                 a3.empty() ? 0 : reinterpret_cast<uintptr_t>(a3.c_str()));
    return kInvalid;
}

// Reads the order header whose key is the receipt line's PORHSEQ to name the order in a message;
// when the table cannot be opened or the read fails it answers the key instead, e.g. "key 42".
std::string orderNumberOf(KvLink link, const Record& line) {
    OpenTable orders(link, porh::kSchema);
    Record h(porh::kSchema);
    h.copyFrom(porh::PORHSEQ, line, rcpl::PORHSEQ);
    if (kvStatusStops(orders.status()) || dbRead(link, orders.file(), 0, h.data()) != 0)
        return "key " + std::to_string(line.whole(rcpl::PORHSEQ));
    return h.text(porh::PONUMBER);
}

// Compares the raw bytes of one field over a's field size; both records here share the receipt
// line schema, so the sizes match.
bool sameField(const Record& a, const Record& b, int field) {
    return memCompare(a.at(field), b.at(field), a.entry(field).size) == 0;
}

// A stored line may change its texts and costs, not what it did to the order.
KvStatus checkStoredLine(KvLink link, KvSession* session, const OpenTable& stored, const Entry& e) {
    // The receipt line's own number, used as the message argument for every refusal below.
    const std::string line = std::to_string(e.record.whole(rcpl::RCPLREV));
    if (e.kind == KV_CS_DELETED) return refuse(session, kMsgStoredLineChange, line);
    // before starts as a copy of the entry so that its key fields find the stored row; the read
    // then replaces all its bytes with the stored version.
    Record before(rcpl::kSchema, e.record.data());
    KvStatus s = dbRead(link, stored.file(), 0, before.data());
    if (kvStatusStops(s)) return reportDbFailure(link, session, kNamePO0710, s);
    // Only these four fields must equal the stored values: they are what the line already added to
    // its order line, so changing them would leave the order's received quantity wrong.
    for (int f : {rcpl::RQRECEIVED, rcpl::COMPLETION, rcpl::PORHSEQ, rcpl::PORLREV})
        if (!sameField(before, e.record, f)) return refuse(session, kMsgStoredLineChange, line);
    return 0;
}

// Reads the order line named by the receipt line's PORHSEQ and PORLREV, adds the received
// quantity, re-derives the line and writes it back.
KvStatus receiveLine(KvLink link, KvSession* session, const OpenTable& orderLines, const Entry& e) {
    Record ol(porl::kSchema);
    ol.copyFrom(porl::PORHSEQ, e.record, rcpl::PORHSEQ);
    ol.copyFrom(porl::PORLREV, e.record, rcpl::PORLREV);
    const std::string lineNo = std::to_string(e.record.whole(rcpl::PORLREV));
    KvStatus s = dbRead(link, orderLines.file(), 0, ol.data());
    if (s == KV_NOT_FOUND) return refuse(session, kMsgOrderLineMissing, lineNo, orderNumberOf(link, e.record));
    if (kvStatusStops(s)) return reportDbFailure(link, session, kNamePO0630, s);
    // A complete order line takes no more receipts, even when quantity is still outstanding.
    if (ol.int16(porl::COMPLETION) == 1)
        return refuse(session, kMsgOrderLineComplete, lineNo, orderNumberOf(link, e.record));
    // Both quantities have 4 decimals: the sum is exact.
    const KvFieldEntry &to = ol.entry(porl::OQRECEIVED), &by = e.record.entry(rcpl::RQRECEIVED);
    // Adds in place into the order line's field, e.g. received 3.0000 plus receipt 2.5000 gives
    // 5.5000.
    s = decAddSized(ol.at(porl::OQRECEIVED), static_cast<int16_t>(to.size), static_cast<int16_t>(to.decimals),
                    e.record.at(rcpl::RQRECEIVED), static_cast<int16_t>(by.size), static_cast<int16_t>(by.decimals));
    if (kvStatusStops(s)) return s;
    // Recomputes outstanding from the new received quantity, e.g. ordered 10, received 5.5 gives
    // outstanding 4.5, then its stocking quantity and the extended cost.
    deriveOrderLine(porl::kSchema, ol.data());
    const bool full = decCmp(porl::kSchema, ol.data(), porl::OQRECEIVED, porl::OQORDERED) >= 0;
    // Completion is set when the line is fully received or when the receipt line asks for it; it
    // is never reset to 0 here.
    if (full || e.record.int16(rcpl::COMPLETION) == 1) ol.setInt16(porl::COMPLETION, 1);
    return reportDbFailure(link, session, kNamePO0630, dbUpdate(link, orderLines.file(), ol.data()));
}

// The order's completion from its lines, and its last receipt when given.
KvStatus refreshOrderRecord(KvLink link, int64_t orderKey, const std::string& receiptNumber, int32_t receiptDate) {
    OpenTable lines(link, porl::kSchema), headers(link, porh::kSchema);
    if (kvStatusStops(lines.status())) return lines.status();
    if (kvStatusStops(headers.status())) return headers.status();
    Record line(porl::kSchema);
    line.setWhole(porl::PORHSEQ, orderKey);
    int count = 0;
    bool allComplete = true;
    // Counts the lines the browse yields until it answers a nonzero status; count and allComplete
    // stay 0 and true when the order has no lines.
    KvStatus s = dbBrowseStart(link, lines.file(), 0, line.data(), 1, KV_BROWSE_FIRST, nullptr);
    while (s == 0) {
        ++count;
        allComplete = allComplete && line.int16(porl::COMPLETION) == 1;
        s = dbBrowseNext(link, lines.file(), line.data());
    }
    dbBrowseEnd(link, lines.file());
    // The two end statuses are the normal end of the loop; any other stopping status fails the
    // refresh.
    if (s != KV_END_OF_RANGE && s != KV_NO_MORE_RECORDS && kvStatusStops(s)) return s;

    Record order(porh::kSchema);
    order.setWhole(porh::PORHSEQ, orderKey);
    s = dbRead(link, headers.file(), 0, order.data());
    if (kvStatusStops(s)) return s;
    // An order without lines is never complete, and an order with 3 lines of which 2 are complete
    // is set back to 0.
    order.setInt16(porh::ISCOMPLETE, count > 0 && allComplete ? 1 : 0);
    // An empty receipt number leaves the last receipt fields as stored.
    if (!receiptNumber.empty()) {
        order.setText(porh::LASTRCPNO, receiptNumber);
        order.setDate(porh::LASTRCPDT, receiptDate);
    }
    return dbUpdate(link, headers.file(), order.data());
}

}  // namespace

KvStatus receiveLines(KvLink link, KvSession* session, const KvChangeSet* lines) {
    // Nothing pending: nothing to apply, and no transaction is needed.
    if (!csHasChanges(lines)) return 0;
    int32_t depth = 0;
    KvStatus s = dbTransactionState(link, &depth);
    if (kvStatusStops(s)) return s;
    // Depth 0 means no transaction is open, so the order line updates could not be rolled back
    // together with the receipt; refused.
    if (depth == 0) {
        raiseMessage(session, kApp, kMsgLinesWithoutHeader, kNamePO0710, 0, 0);
        return kInvalid;
    }
    std::vector<Entry> entries;
    // The callback only copies each entry into entries; the table reads and updates below run
    // after csList has returned.
    s = csList(
        lines,
        [](void* user, int32_t kind, const void* record) -> KvStatus {
            static_cast<std::vector<Entry>*>(user)->push_back(
                {kind, Record(rcpl::kSchema, static_cast<const unsigned char*>(record))});
            return 0;
        },
        &entries);
    if (kvStatusStops(s)) return s;

    OpenTable orderLines(link, porl::kSchema), stored(link, rcpl::kSchema);
    if (kvStatusStops(orderLines.status())) return reportDbFailure(link, session, kNamePO0630, orderLines.status());
    if (kvStatusStops(stored.status())) return reportDbFailure(link, session, kNamePO0710, stored.status());
    std::set<int64_t> orders;
    for (const Entry& e : entries) {
        // Inserted lines change their order lines; every other entry (changed or deleted) is only
        // checked against its stored version.
        s = e.kind == KV_CS_INSERTED ? receiveLine(link, session, orderLines, e)
                                     : checkStoredLine(link, session, stored, e);
        if (kvStatusStops(s)) return s;
        // The set refreshes each order once, e.g. five new lines on two orders give two refreshes.
        if (e.kind == KV_CS_INSERTED) orders.insert(e.record.whole(rcpl::PORHSEQ));
    }
    for (int64_t key : orders) {
        // No receipt number: only the orders' completion is refreshed.
        s = refreshOrder(link, key, "", 0);
        if (kvStatusStops(s)) return s;
    }
    return 0;
}

KvStatus refreshOrder(KvLink link, int64_t orderKey, const std::string& receiptNumber, int32_t receiptDate) {
    KvSession* session = nullptr;
    void* native = nullptr;
    // The session comes from the link, so callers need not pass one; native is not used.
    dbLinkHandles(link, &session, &native);
    return reportDbFailure(link, session, kNamePO0620, refreshOrderRecord(link, orderKey, receiptNumber, receiptDate));
}

}  // namespace po
