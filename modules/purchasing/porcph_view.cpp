// PO0700, receipt headers (table PORCPH): one receipt of goods against a
// purchase order.  Init gives a new receipt the next receipt key, so that
// its lines (PO0710, the child, with pending changes) can be gathered under
// it before it is stored.  Insert stores the header and posts the pending
// lines in one transaction; posting the lines raises the order's received
// quantities (PO0710 and po_receiving).  A stored receipt is not deleted.
#include <cstdio>

#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;
using namespace po::rcph;

KvStatus defaults(Instance* inst) {
    int64_t key = 0;
    // Without a key (the table cannot be read) the receipt gets one at insert.
    if (nextKey(inst->link, kSchema, &key) == 0) decFromScaled(fieldPtr(inst, RCPHSEQ), 10, key);
    if (KvSession* s = sessionOf(inst)) dateFromNumber(s->sessionDate, fieldPtr(inst, DATE));
    decFromText(fieldPtr(inst, RATE), 8, 7, "1");
    return 0;
}

// The receipt takes its order's key, vendor, currency and rate; it needs
// pending lines, a receipt number ("RC" and the key) and a date.
KvStatus beforeInsert(Instance* inst) {
    KvSession* session = sessionOf(inst);
    Record r(kSchema, inst->record);
    const std::string number = r.text(PONUMBER);
    if (number.empty()) return refuse(inst, kMsgOrderNumberBlank);
    OpenTable orders(inst->link, porh::kSchema);
    if (kvStatusStops(orders.status())) return reportDbFailure(inst->link, session, kNamePO0700, orders.status());
    Record order(porh::kSchema);
    order.setText(porh::PONUMBER, number);
    KvStatus s = dbRead(inst->link, orders.file(), 1, order.data());
    if (s == KV_NOT_FOUND) return refuse(inst, kMsgOrderMissing, textArg(number), 0, KV_NOT_FOUND);
    if (kvStatusStops(s)) return reportDbFailure(inst->link, session, kNamePO0700, s);
    if (order.int16(porh::ONHOLD) == 1) return refuse(inst, kMsgOrderOnHold, textArg(number));
    const std::string vendor = r.text(VDCODE), orderVendor = order.text(porh::VDCODE);
    if (!vendor.empty() && vendor != orderVendor)
        return refuse(inst, kMsgVendorMismatch, textArg(vendor), textArg(orderVendor));

    int32_t pending = 0;
    s = childCall(inst, KV_OP_REVISION_UNPOSTED, 0, 0, nullptr, &pending);
    if (kvStatusStops(s)) return s;
    if (pending == 0) return refuse(inst, kMsgReceiptWithoutLines);

    r.copyFrom(VDCODE, order, porh::VDCODE);
    r.copyFrom(PORHSEQ, order, porh::PORHSEQ);
    if (r.text(CURRENCY).empty()) {
        r.copyFrom(CURRENCY, order, porh::CURRENCY);
        r.copyFrom(RATE, order, porh::RATE);
        r.copyFrom(RATEOPER, order, porh::RATEOPER);
    }
    // The key read when the receipt began (its lines carry it) becomes this
    // receipt's; when another session claimed it meanwhile the receipt is
    // refused with 104, and the caller starts it again with the next key.
    if (r.whole(RCPHSEQ) == 0) {
        int64_t key = 0;
        s = takeKey(inst->link, kSchema, &key);
        if (kvStatusStops(s)) return reportDbFailure(inst->link, session, kNamePO0700, s);
        r.setWhole(RCPHSEQ, key);
    } else if (kvStatusStops(s = claimKey(inst->link, kSchema, r.whole(RCPHSEQ)))) {
        return reportDbFailure(inst->link, session, kNamePO0700, s);
    }
    if (r.text(RCPNUMBER).empty()) {
        char text[24];
        std::snprintf(text, sizeof text, "RC%08lld", static_cast<long long>(r.whole(RCPHSEQ)));
        r.setText(RCPNUMBER, text);
    }
    if (r.date(DATE) == 0 && session) r.setDate(DATE, session->sessionDate);
    std::memcpy(inst->record, r.data(), r.size());
    return 0;
}

KvStatus beforeDelete(Instance* inst) {
    const std::string number = textOf(inst, PONUMBER);
    return refuse(inst, kMsgReceiptDelete, textArg(number));
}

// Slots past the fourth are listed for the callers' compositions; they hold
// no key relation.
constexpr ComposeSlot kSlots[] = {
    {"PO0695", SlotKind::Related, 0}, {"PO0710", SlotKind::Child, 0},   {"PO0718", SlotKind::Related, 0},
    {"PO0714", SlotKind::Related, 0}, {"PO0699", SlotKind::Related, 0}, {"PO0705", SlotKind::Related, 0},
    {"PO0703", SlotKind::Related, 0}, {"PO0696", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = beforeInsert;
    h.beforeDelete = beforeDelete;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0700", false, Variant::Cascade, &kSchema, kOrders, 1, 3000, 49, kSlots, 8, 0, true,
    po::kRights, 3, kHooks, "PO"};
