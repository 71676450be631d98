// The steps of the receipt process view PO0699, chosen by PROCESSCMD:
//   4   load the open lines of order PONUMBER into the receipt as pending
//       lines (replacing pending ones), each receiving the quantity still
//       outstanding; the receipt header takes the order's number, key,
//       vendor, currency and rate;
//   10  total the receipt: its header receives the number of lines, the
//       quantity, the extended cost, the additional cost and their sum;
//   2   with FUNCTION 17010, after the receipt is stored: the order records
//       it as its last receipt and its completion is set again from its
//       lines.
// Anything else is refused.
#include <vector>

#include "po_receiving.h"
#include "po_view_support.h"

using kv::vt::Instance;

namespace {
using namespace po;

constexpr int kHeaderSlot = 0, kLinesSlot = 2;
constexpr int16_t kLoadOrder = 4, kTotal = 10, kAfterReceipt = 2;
constexpr int16_t kUpdateOrder = 17010;

struct Composed {
    KvComposePair header, lines;
};

bool composed(Instance* inst, Composed* c) {
    c->header = inst->slots[kHeaderSlot].pair;
    c->lines = inst->slots[kLinesSlot].pair;
    return c->header.instance && c->lines.instance;
}

// Put a field of r into field `to` of a composed view, without verification.
KvStatus putInto(const KvComposePair& v, int to, Record& r, int field) {
    return callComposed(v, KV_OP_PUT, to, r.entry(field).size, r.at(field), nullptr, 0);
}

KvStatus getFrom(const KvComposePair& v, int from, Record& r, int field) {
    return callComposed(v, KV_OP_GET, from, r.entry(field).size, r.at(field));
}

KvStatus loadOrder(Instance* inst, const Composed& c) {
    Record self(rcpg::kSchema, inst->record);
    const std::string number = self.text(rcpg::PONUMBER);
    if (number.empty()) return refuse(inst, kMsgOrderNumberBlank);
    KvSession* session = kv::vt::sessionOf(inst);
    OpenTable orders(inst->link, porh::kSchema), lineTable(inst->link, porl::kSchema);
    if (kvStatusStops(orders.status())) return reportDbFailure(inst->link, session, kNamePO0699, orders.status());
    if (kvStatusStops(lineTable.status())) return reportDbFailure(inst->link, session, kNamePO0699, lineTable.status());
    Record order(porh::kSchema);
    order.setText(porh::PONUMBER, number);
    KvStatus s = dbRead(inst->link, orders.file(), 1, order.data());
    if (s == KV_NOT_FOUND) return refuse(inst, kMsgOrderMissing, textArg(number), 0, KV_NOT_FOUND);
    if (kvStatusStops(s)) return reportDbFailure(inst->link, session, kNamePO0699, s);
    if (order.int16(porh::ONHOLD) == 1) return refuse(inst, kMsgOrderOnHold, textArg(number));
    if (order.int16(porh::ISCOMPLETE) == 1) return refuse(inst, kMsgOrderComplete, textArg(number));

    std::vector<Record> open;
    Record line(porl::kSchema);
    line.copyFrom(porl::PORHSEQ, order, porh::PORHSEQ);
    s = dbBrowseStart(inst->link, lineTable.file(), 0, line.data(), 1, KV_BROWSE_FIRST, nullptr);
    for (; s == 0; s = dbBrowseNext(inst->link, lineTable.file(), line.data()))
        if (line.int16(porl::COMPLETION) != 1) open.push_back(line);
    dbBrowseEnd(inst->link, lineTable.file());
    if (s != KV_END_OF_RANGE && s != KV_NO_MORE_RECORDS) return reportDbFailure(inst->link, session, kNamePO0699, s);
    if (open.empty()) return refuse(inst, kMsgNoOpenLines, textArg(number));

    // The header: what the receipt takes from its order.
    s = 0;
    const std::pair<int, int> fromOrder[] = {{rcph::PONUMBER, porh::PONUMBER}, {rcph::PORHSEQ, porh::PORHSEQ},
                                             {rcph::VDCODE, porh::VDCODE},     {rcph::CURRENCY, porh::CURRENCY},
                                             {rcph::RATE, porh::RATE},         {rcph::RATEOPER, porh::RATEOPER}};
    for (auto [to, from] : fromOrder)
        if (!kvStatusStops(s)) s = putInto(c.header, to, order, from);
    if (kvStatusStops(s)) return s;

    // The lines: the pending ones are replaced.
    s = callComposed(c.lines, KV_OP_CANCEL);
    if (kvStatusStops(s)) return s;
    int64_t n = 0;
    for (Record& ol : open) {
        Record rl(rcpl::kSchema);
        rl.setWhole(rcpl::RCPLREV, ++n);
        rl.copyFrom(rcpl::PORHSEQ, ol, porl::PORHSEQ);
        rl.copyFrom(rcpl::PORLREV, ol, porl::PORLREV);
        rl.copyFrom(rcpl::ITEMNO, ol, porl::ITEMNO);
        rl.copyFrom(rcpl::LOCATION, ol, porl::LOCATION);
        rl.copyFrom(rcpl::ITEMDESC, ol, porl::ITEMDESC);
        rl.copyFrom(rcpl::VENDITEMNO, ol, porl::VENDITEMNO);
        rl.copyFrom(rcpl::RCPUNIT, ol, porl::ORDERUNIT);
        rl.copyFrom(rcpl::CONVERSION, ol, porl::CONVERSION);
        rl.copyFrom(rcpl::OQOUTSTAND, ol, porl::OQOUTSTAND);
        rl.copyFrom(rcpl::RQRECEIVED, ol, porl::OQOUTSTAND);
        rl.copyFrom(rcpl::UNITCOST, ol, porl::UNITCOST);
        s = callComposed(c.lines, KV_OP_INIT);
        constexpr int kCopied[] = {rcpl::RCPLREV,    rcpl::PORHSEQ,    rcpl::PORLREV,    rcpl::ITEMNO,
                                   rcpl::LOCATION,   rcpl::ITEMDESC,   rcpl::VENDITEMNO, rcpl::RCPUNIT,
                                   rcpl::CONVERSION, rcpl::OQOUTSTAND, rcpl::RQRECEIVED, rcpl::UNITCOST};
        for (int f : kCopied)
            if (!kvStatusStops(s)) s = putInto(c.lines, f, rl, f);
        if (!kvStatusStops(s)) s = callComposed(c.lines, KV_OP_INSERT);
        if (kvStatusStops(s)) {
            callComposed(c.lines, KV_OP_CANCEL);  // no half-loaded receipt
            return s;
        }
    }
    self.copyFrom(rcpg::PORHSEQ, order, porh::PORHSEQ);
    self.setWhole(rcpg::LINES, n);
    getFrom(c.header, rcph::RCPHSEQ, self, rcpg::RCPHSEQ);
    std::memcpy(inst->record, self.data(), self.size());
    return 0;
}

// Sums over the receipt's lines, pending or stored, into the header.
KvStatus total(Instance*, const Composed& c) {
    Record sums(rcph::kSchema), line(rcpl::kSchema);
    // Init first: a browse of pending lines starts at the record's own key.
    KvStatus s = callComposed(c.lines, KV_OP_INIT);
    if (!kvStatusStops(s)) s = callComposed(c.lines, KV_OP_BROWSE, 0, 0, const_cast<char*>(""), nullptr, 1);
    if (kvStatusStops(s)) return s;
    int64_t lines = 0;
    for (;;) {
        s = callComposed(c.lines, KV_OP_FETCH);
        if (s == KV_BROWSE_END || s == KV_VIEW_STOPPED || s == KV_BROWSE_RESTART) break;
        if (kvStatusStops(s)) return s;
        ++lines;
        for (int f : {rcpl::RQRECEIVED, rcpl::EXTENDED, rcpl::EXTADDCOST})
            if (!kvStatusStops(s)) s = getFrom(c.lines, f, line, f);
        if (kvStatusStops(s)) return s;
        // Same sizes and decimals on both sides: the sums are exact.
        decAdd(sums.at(rcph::QTYRECVD), line.at(rcpl::RQRECEIVED), 10);
        decAdd(sums.at(rcph::EXTCOST), line.at(rcpl::EXTENDED), 10);
        decAdd(sums.at(rcph::ADDCOST), line.at(rcpl::EXTADDCOST), 10);
    }
    sums.setWhole(rcph::LINES, lines);
    decAdd(sums.at(rcph::TOTCOST), sums.at(rcph::EXTCOST), 10);
    decAdd(sums.at(rcph::TOTCOST), sums.at(rcph::ADDCOST), 10);
    s = 0;
    for (int f : {rcph::LINES, rcph::QTYRECVD, rcph::EXTCOST, rcph::ADDCOST, rcph::TOTCOST})
        if (!kvStatusStops(s)) s = putInto(c.header, f, sums, f);
    return s;
}

KvStatus afterReceipt(Instance* inst, const Composed& c) {
    Record self(rcpg::kSchema, inst->record);
    const int16_t function = self.int16(rcpg::FUNCTION);
    if (function != kUpdateOrder) return refuse(inst, kMsgUnknownFunction, textArg(std::to_string(function)));
    Record receipt(rcph::kSchema);
    KvStatus s = 0;
    for (int f : {rcph::RCPHSEQ, rcph::RCPNUMBER, rcph::DATE, rcph::PORHSEQ})
        if (!kvStatusStops(s)) s = getFrom(c.header, f, receipt, f);
    if (kvStatusStops(s)) return s;
    KvSession* session = kv::vt::sessionOf(inst);
    OpenTable receipts(inst->link, rcph::kSchema);
    if (kvStatusStops(receipts.status())) return reportDbFailure(inst->link, session, kNamePO0699, receipts.status());
    s = dbExists(inst->link, receipts.file(), 0, receipt.data());
    if (s == KV_NOT_FOUND)
        return refuse(inst, kMsgReceiptNotStored, textArg(std::to_string(receipt.whole(rcph::RCPHSEQ))));
    if (kvStatusStops(s)) return reportDbFailure(inst->link, session, kNamePO0699, s);
    s = inTransaction(inst->link, [&] {
        return refreshOrder(inst->link, receipt.whole(rcph::PORHSEQ), receipt.text(rcph::RCPNUMBER),
                            receipt.date(rcph::DATE));
    });
    return s;  // refreshOrder reported its own failure
}

}  // namespace

KvStatus porcpgProcess(Instance* inst) {
    const int16_t code = int16Of(inst, rcpg::PROCESSCMD);
    if (code != kLoadOrder && code != kTotal && code != kAfterReceipt)
        return refuse(inst, kMsgUnknownProcess, textArg(std::to_string(code)));
    Composed c;
    if (!composed(inst, &c)) return refuse(inst, kMsgNotComposed);
    switch (code) {
        case kLoadOrder: return loadOrder(inst, c);
        case kTotal: return total(inst, c);
        default: return afterReceipt(inst, c);
    }
}
