// PO0620, purchase order headers (table POPORH): order number, vendor,
// dates, type, hold and completion, currency and exchange rate.  Order 0 is
// the order key, given at insert; order 1 the order number.  The order's
// lines (PO0630) are its child: deleting an order deletes its lines.
// Completion and the last receipt are kept by receiving (po_receiving).
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;
using namespace po::porh;

KvStatus defaults(Instance* inst) {
    decFromText(fieldPtr(inst, RATE), 8, 7, "1");
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, PORTYPE)), 1, "1");
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, CURRENCY)), 3, inst->homeCurrency);
    return 0;
}

int recordCheck(Instance* inst) {
    if (textOf(inst, PONUMBER).empty()) return refuse(inst, kMsgOrderNumberBlank), 1;
    if (textOf(inst, VDCODE).empty()) return refuse(inst, kMsgVendorBlank), 1;
    if (signOf(inst, RATE) <= 0) return refuse(inst, kMsgRate), 1;
    return 0;
}

// A new order gets the next order key and, without a date, the session date.
KvStatus beforeInsert(Instance* inst) {
    Record r(kSchema, inst->record);
    if (r.whole(PORHSEQ) == 0) {
        int64_t key = 0;
        KvStatus s = takeKey(inst->link, kSchema, &key);
        if (kvStatusStops(s)) return reportDbFailure(inst->link, sessionOf(inst), kNamePO0620, s);
        decFromScaled(fieldPtr(inst, PORHSEQ), 10, key);
    }
    if (r.date(DATE) == 0 && sessionOf(inst)) dateFromNumber(sessionOf(inst)->sessionDate, fieldPtr(inst, DATE));
    return 0;
}

constexpr ComposeSlot kSlots[] = {{"", SlotKind::Related, 0}, {"PO0630", SlotKind::Child, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.recordCheck = recordCheck;
    h.beforeInsert = beforeInsert;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0620", false, Variant::Cascade, &kSchema, kOrders, 2, 1000, 17, kSlots, 2, 0, false,
    po::kRights, 3, kHooks, "PO"};
