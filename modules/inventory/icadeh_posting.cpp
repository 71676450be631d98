// Hooks of IC0120, the adjustment header: numbering of a new adjustment, the
// checks before a write, and posting: the effect of the lines on the
// location costs (ic_rules.cpp), applied inside the header's Insert or by
// Process.
//
// How Insert applies the lines in the same transaction as it writes them:
// the template writes the pending lines of the composed IC0110 (its Post)
// and then the header, inside one transaction of the header.  Before that,
// the header registers itself as an observer of IC0110; when IC0110 reports
// its Post done (event 20), the lines are in the table and the transaction
// is still open, so the header sums the lines (and, when posting at once,
// applies them) there.  A failure answers a stopping status to that Post,
// which rolls the whole Insert back.  The observer removes itself on event
// 20 or 21 (a failed Post, or the Cancel that every new header sends its
// lines), so a stale registration never outlives the next Init.
#include <cstdio>
#include <string>

#include "ic_rules.h"
#include "ic_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

using kv::vt::Instance;

namespace icadeh {

namespace {
using namespace ic::adjustment;
using namespace kv::modules;
using kv::vt::fieldPtr;
using kv::vt::raiseViewMessage;

std::string documentOf(Instance* inst) { return fieldText(inst, DOCNUM); }

bool postsAtOnce(Instance* inst) { return *fieldPtr(inst, POSTNOW) == '1'; }

// The adjustment number of a sequence number: "AD" and six digits at least.
void assignDocument(Instance* inst) {
    int64_t seq = fieldScaled(inst, SEQUENCENO);
    char text[32];
    std::snprintf(text, sizeof text, "AD%06lld", static_cast<long long>(seq));
    setFieldText(inst, DOCNUM, text);
}

// Sums the stored lines into the header and, with apply, posts them.
KvStatus summarize(Instance* inst, bool apply) {
    int64_t lines = 0;
    ic::ApplyProblem problem;
    const int32_t today = sessionDate(inst);
    KvStatus s = ic::applyAdjustment(inst->link, fieldPtr(inst, SEQUENCENO), apply, today, &lines,
                                     fieldPtr(inst, TOTALCOST), &problem);
    if (s != 0) {
        if (problem.message == 0) return kv::vt::raiseDbError(inst, s);
        return raiseViewMessage(inst, problem.message, textArg(problem.item), textArg(problem.location),
                                s == KV_NOT_FOUND ? KV_NOT_FOUND : 1140);
    }
    decFromScaled(fieldPtr(inst, CNTLINES), fieldSize(inst, CNTLINES), lines);
    if (apply) {
        setFieldInt16(inst, STATUS, ic::kPosted);
        dateFromNumber(today, fieldPtr(inst, POSTDATE));
    }
    return 0;
}

int16_t onLinesPosted(void* user, int32_t event, int32_t, intptr_t, intptr_t, void*, void*);

void watchLines(Instance* inst, bool on) {
    kv::vt::childCall(inst, KV_OP_NOTIFY, on ? 0 : 1, 0, reinterpret_cast<void*>(&onLinesPosted), inst);
}

int16_t onLinesPosted(void* user, int32_t event, int32_t, intptr_t, intptr_t, void*, void*) {
    if (event != 20 && event != 21) return 0;
    auto* inst = static_cast<Instance*>(user);
    watchLines(inst, false);
    const int32_t op = currentOp(inst);
    if (event != 20 || (op != KV_OP_INSERT && op != KV_OP_UPDATE)) return 0;
    return summarize(inst, op == KV_OP_INSERT && postsAtOnce(inst));
}

// The stored header of the key in the buffer: 0 with its status, or 119.
KvStatus storedStatus(Instance* inst, int16_t* status) {
    TableRecord stored(inst->link, kSchema);
    stored.assign(inst->record);
    KvStatus s = stored.read(0);
    if (s == 0) *status = stored.int16(STATUS);
    return s;
}

KvStatus refusePosted(Instance* inst) {
    int16_t status = 0;
    KvStatus s = storedStatus(inst, &status);
    if (s == KV_NOT_FOUND || (s == 0 && status != ic::kPosted)) return 0;
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    return raiseViewMessage(inst, ic::kMsgPosted, textArg(documentOf(inst)), 0, 1140);
}

bool linesPending(Instance* inst) {
    int32_t pending = 0;
    if (kv::vt::childSlot(inst) >= 0) kv::vt::childCall(inst, KV_OP_REVISION_EXISTS, 0, 1, &pending);
    return pending != 0;
}

}  // namespace

// "0" + Init, or RecordGenerate, starts a new adjustment with the next
// sequence number and its adjustment number.
KvStatus defaults(Instance* inst) {
    dateFromNumber(sessionDate(inst), fieldPtr(inst, TRANSDATE));
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATEBUS));
    const int32_t op = currentOp(inst);
    if (op != KV_OP_INIT && op != KV_OP_RECORD_GENERATE) return 0;
    int64_t next = 0;
    KvStatus s = nextDocumentNumber(inst->link, kSchema, 0, SEQUENCENO, nullptr, &next);
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    decFromScaled(fieldPtr(inst, SEQUENCENO), fieldSize(inst, SEQUENCENO), next);
    assignDocument(inst);
    return 0;
}

int recordCheck(Instance* inst) {
    if (fieldSign(inst, SEQUENCENO) > 0) return 0;
    raiseViewMessage(inst, ic::kMsgNoNumber, 0, 0, 1140);
    return 1;
}

KvStatus beforeInsert(Instance* inst) {
    if (fieldText(inst, DOCNUM).empty()) assignDocument(inst);
    TableRecord byNumber(inst->link, kSchema);
    byNumber.assign(inst->record);
    KvStatus s = byNumber.exists(1);
    if (s == 0) return raiseViewMessage(inst, ic::kMsgDocumentDuplicate, textArg(documentOf(inst)), 0, KV_DUPLICATE_KEY);
    if (s != KV_NOT_FOUND) return kv::vt::raiseDbError(inst, s);
    if (!linesPending(inst)) return raiseViewMessage(inst, ic::kMsgNoLines, textArg(documentOf(inst)), 0, 1140);
    // The sequence number its lines carry becomes this adjustment's; 104 when
    // another session claimed it meanwhile (the adjustment is then made again).
    s = claimDocumentNumber(inst->link, kSchema, 0, SEQUENCENO, inst->record);
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    setFieldInt16(inst, STATUS, ic::kEntered);
    dateFromNumber(0, fieldPtr(inst, POSTDATE));
    watchLines(inst, false);
    watchLines(inst, true);
    return 0;
}

// A posted adjustment is history; an entered one takes more lines.
KvStatus beforeUpdate(Instance* inst) {
    KvStatus s = refusePosted(inst);
    if (kv::vt::stops(s)) return s;
    watchLines(inst, false);
    if (linesPending(inst)) watchLines(inst, true);
    return 0;
}

KvStatus beforeDelete(Instance* inst) { return refusePosted(inst); }

// Process posts the stored, entered adjustment whose key is in the record.
KvStatus process(Instance* inst) {
    TableRecord stored(inst->link, kSchema);
    stored.assign(inst->record);
    KvStatus s = stored.read(0);
    if (s == KV_NOT_FOUND) return raiseViewMessage(inst, ic::kMsgNotStored, 0, 0, 1140);
    if (s != 0) return kv::vt::raiseDbError(inst, s);
    std::memcpy(inst->record, stored.data(), kSchema.header.recordLength);
    if (fieldInt16(inst, STATUS) == ic::kPosted)
        return raiseViewMessage(inst, ic::kMsgPosted, textArg(documentOf(inst)), 0, 1140);
    s = kv::vt::txPush(inst);
    if (s != 0) return s;
    s = summarize(inst, true);
    if (s == 0) {
        s = dbUpdate(inst->link, inst->file, inst->record);
        if (s != 0) s = kv::vt::raiseDbError(inst, s);
    }
    KvStatus end = kv::vt::txPop(inst, s == 0);
    if (s == 0) s = end;
    if (s != 0) {
        // The stored record is as it was: show it again.
        std::memcpy(inst->record, stored.data(), kSchema.header.recordLength);
        return s;
    }
    inst->recordRead = inst->positioned = true;
    return 0;
}

}  // namespace icadeh
