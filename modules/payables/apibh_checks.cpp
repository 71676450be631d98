// Hooks of AP0021, the invoice header: defaults of a new invoice (the batch
// of the composed AP0020 and the next entry number in it), the vendor check
// on Put and on Verify, and the checks before a write: the batch is open,
// the document number is the vendor's only one, and the invoice brings its
// distribution lines.
#include <string>

#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

using kv::vt::Instance;

namespace apibh {

namespace {
using namespace ap::invoice;
using namespace kv::modules;
using kv::vt::fieldPtr;
using kv::vt::raiseViewMessage;

// Raises the refusal for a vendor that cannot take invoices; true when it can.
bool vendorUsable(Instance* inst, const std::string& id) {
    switch (ap::vendorState(inst->link, id)) {
        case ap::VendorState::Active: return true;
        case ap::VendorState::Inactive: raiseViewMessage(inst, ap::kMsgVendorInactive, textArg(id), 0, 1140); return false;
        case ap::VendorState::Missing: raiseViewMessage(inst, ap::kMsgVendorMissing, textArg(id), 0, 1140); return false;
        case ap::VendorState::Blank: raiseViewMessage(inst, ap::kMsgVendorBlank, 0, 0, 1140); return false;
    }
    return false;
}

std::string batchText(Instance* inst) { return ap::numberText(fieldPtr(inst, CNTBTCH), fieldSize(inst, CNTBTCH)); }

// A batch that takes new or changed invoices: it exists and is not posted.
bool batchOpen(Instance* inst) {
    int16_t status = 0;
    const KvStatus s = ap::batchStatus(inst->link, fieldPtr(inst, CNTBTCH), &status);
    if (s == KV_NOT_FOUND) {
        raiseViewMessage(inst, ap::kMsgBatchMissing, textArg(batchText(inst)), 0, 1140);
        return false;
    }
    if (s != 0) {
        kv::vt::raiseDbError(inst, s);
        return false;
    }
    if (status == ap::kBatchPosted) {
        raiseViewMessage(inst, ap::kMsgBatchPosted, textArg(batchText(inst)), 0, 1140);
        return false;
    }
    return true;
}

// Another invoice of the same vendor carries the document number: its key.
KvStatus findDocument(Instance* inst, bool* other) {
    TableRecord r(inst->link, kSchema);
    if (r.status() != 0) return r.status();
    r.assign(inst->record);
    KvStatus s = r.read(1);
    *other = false;
    if (s == KV_NOT_FOUND) return 0;
    if (s != 0) return s;
    *other = std::memcmp(r.at(CNTBTCH), fieldPtr(inst, CNTBTCH), fieldSize(inst, CNTBTCH)) != 0 ||
             std::memcmp(r.at(CNTITEM), fieldPtr(inst, CNTITEM), fieldSize(inst, CNTITEM)) != 0;
    return 0;
}

KvStatus refuseDuplicate(Instance* inst) {
    bool other = false;
    KvStatus s = findDocument(inst, &other);
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    if (!other) return 0;
    const std::string doc = fieldText(inst, IDINVC), vendorId = fieldText(inst, IDVEND);
    return raiseViewMessage(inst, ap::kMsgDocumentDuplicate, textArg(doc), textArg(vendorId), KV_DUPLICATE_KEY);
}

}  // namespace

// A new invoice belongs to the current batch of the composed AP0020 and gets
// the next entry number in it; dates default to the session date.
KvStatus defaults(Instance* inst) {
    KvStatus status = kv::vt::copyInheritedSegments(inst);
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATEINVC));
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATEBUS));
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, CODECURN)), 3, inst->homeCurrency);
    if (fieldSign(inst, CNTBTCH) == 0) return status;
    int64_t next = 0;
    KvStatus s = nextDocumentNumber(inst->link, kSchema, 1, CNTITEM, inst->record, &next);
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    decFromScaled(fieldPtr(inst, CNTITEM), fieldSize(inst, CNTITEM), next);
    return status;
}

KvStatus beforePut(Instance* inst, int32_t field, const void* value, int16_t size, int validate) {
    if (field != IDVEND || !validate) return 0;
    std::string id(static_cast<const char*>(value), static_cast<size_t>(size));
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return vendorUsable(inst, id) ? 0 : 1140;
}

// The vendor brings its group, terms and currency.
KvStatus afterPut(Instance* inst, int32_t field, const void*, int16_t) {
    if (field != IDVEND || !inst->call.valueChanged) return 0;
    TableRecord v(inst->link, ap::vendor::kSchema);
    v.setText(ap::vendor::VENDORID, fieldText(inst, IDVEND));
    if (v.read(0) != 0) return 0;
    setFieldText(inst, IDGRP, v.text(ap::vendor::IDGRP));
    setFieldText(inst, TERMSCODE, v.text(ap::vendor::TERMSCODE));
    if (!v.text(ap::vendor::CURNCODE).empty()) setFieldText(inst, CODECURN, v.text(ap::vendor::CURNCODE));
    return 0;
}

int recordCheck(Instance* inst) {
    int failed = 0;
    if (!vendorUsable(inst, fieldText(inst, IDVEND))) ++failed;
    if (fieldText(inst, IDINVC).empty()) {
        raiseViewMessage(inst, ap::kMsgDocumentBlank, 0, 0, 1140);
        ++failed;
    }
    if (fieldSign(inst, AMTGROSDOC) < 0 || fieldSign(inst, AMTDISC) < 0) {
        raiseViewMessage(inst, ap::kMsgAmountNegative, 0, 0, 1140);
        ++failed;
    }
    if (fieldSign(inst, CNTITEM) == 0) {
        raiseViewMessage(inst, ap::kMsgInvoiceNoEntry, 0, 0, 1140);
        ++failed;
    } else if (!batchOpen(inst)) {
        ++failed;
    }
    return failed;
}

// An invoice is stored with its distribution: the pending lines of the
// composed AP0022, which the template writes together with the header.
KvStatus beforeInsert(Instance* inst) {
    KvStatus s = refuseDuplicate(inst);
    if (kv::vt::stops(s)) return s;
    int32_t pending = 0;
    if (kv::vt::childSlot(inst) >= 0) {
        s = kv::vt::childCall(inst, KV_OP_REVISION_EXISTS, 0, 1, &pending);
        if (kv::vt::stops(s)) return s;
    }
    if (!pending) {
        const std::string doc = fieldText(inst, IDINVC);
        return raiseViewMessage(inst, ap::kMsgInvoiceNoLines, textArg(doc), 0, 1140);
    }
    // The entry number its lines carry becomes this invoice's; 104 when
    // another session claimed it meanwhile (the entry is then made again).
    s = claimDocumentNumber(inst->link, kSchema, 1, CNTITEM, inst->record);
    return s != 0 ? kv::vt::raiseDbError(inst, s) : 0;
}

KvStatus beforeUpdate(Instance* inst) { return refuseDuplicate(inst); }

KvStatus beforeDelete(Instance* inst) { return batchOpen(inst) ? 0 : 1140; }

}  // namespace apibh
