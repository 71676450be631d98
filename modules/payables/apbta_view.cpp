// AP0020, invoice batches (table APBTA): a numbered batch with its
// description, type, status (1 open, 7 ready to post, 3 posted) and the
// number and amount of its invoices.  Composed over AP0021, whose invoices
// take the batch's number.
//
// RecordGenerate gives the next batch number; with bit 0 of its mode word
// set (the caller's "insert" flag) the new batch is inserted at once.  The
// totals are derived from the stored invoices whenever a batch is read or
// fetched and are written with every insert and update of the batch.
#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::batch;
using kv::modules::currentOp;
using kv::modules::fieldInt16;
using kv::modules::fieldSign;
using kv::modules::sessionDate;
using kv::modules::textArg;

constexpr int32_t kGenerateInsert = 1;  // RecordGenerate mode bit: insert the new batch at once

// The next batch number; claimed as well for a batch about to be stored.  A
// batch is stored before its invoices, so a number another session claimed
// meanwhile is simply followed by the next one.
KvStatus assignNumber(Instance* inst, bool claim) {
    int64_t next = 0;
    const KvStatus s = claim ? kv::modules::takeDocumentNumber(inst->link, kSchema, 0, CNTBTCH, nullptr, &next)
                             : kv::modules::nextDocumentNumber(inst->link, kSchema, 0, CNTBTCH, nullptr, &next);
    if (next != 0) decFromScaled(fieldPtr(inst, CNTBTCH), kv::modules::fieldSize(inst, CNTBTCH), next);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

KvStatus refreshTotals(Instance* inst) {
    if (fieldSign(inst, CNTBTCH) == 0) return 0;
    int64_t count = 0;
    KvStatus s = ap::batchTotals(inst->link, fieldPtr(inst, CNTBTCH), &count, fieldPtr(inst, AMTENTR));
    if (s != 0) return s;
    decFromScaled(fieldPtr(inst, CNTINVCENT), kv::modules::fieldSize(inst, CNTINVCENT), count);
    return 0;
}

KvStatus defaults(Instance* inst) {
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATEBTCH));
    if (currentOp(inst) != KV_OP_RECORD_GENERATE) return 0;
    const bool insert = inst->call.block->number & kGenerateInsert;
    KvStatus s = assignNumber(inst, insert);
    if (s != 0 || !insert) return s;
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATELSTEDT));
    s = dbInsert(inst->link, inst->file, inst->record);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

KvStatus recalc(Instance* inst) {
    KvStatus s = refreshTotals(inst);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

KvStatus beforeWrite(Instance* inst) {
    if (currentOp(inst) == KV_OP_INSERT) {
        KvStatus s = fieldSign(inst, CNTBTCH) == 0
                         ? KvStatus{KV_DUPLICATE_KEY}
                         : kv::modules::claimDocumentNumber(inst->link, kSchema, 0, CNTBTCH, inst->record);
        if (s == KV_DUPLICATE_KEY) s = assignNumber(inst, true);
        else if (s != 0) s = raiseDbError(inst, s);
        if (s != 0) return s;
    }
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATELSTEDT));
    return recalc(inst);
}

// A posted batch is history: its invoices have reached the ledger.
KvStatus beforeDelete(Instance* inst) {
    if (fieldInt16(inst, BTCHSTTS) != ap::kBatchPosted) return 0;
    const std::string number = ap::numberText(fieldPtr(inst, CNTBTCH), kv::modules::fieldSize(inst, CNTBTCH));
    return raiseViewMessage(inst, ap::kMsgBatchPostedDelete, textArg(number), 0, 1140);
}

constexpr ComposeSlot kSlots[] = {{"AP0021", SlotKind::Child, 0}};

constexpr Hooks kHooks{.recalc = recalc,
                       .defaults = defaults,
                       .beforeInsert = beforeWrite,
                       .beforeUpdate = beforeWrite,
                       .beforeDelete = beforeDelete};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0020", false, Variant::Cascade, &kSchema, kOrders, 1, 20, 1510, kSlots, 1, 0, false,
    ap::kRights, 3, kHooks, "AP"};
