// Record operations of the view template: open and close, table creation,
// rights, Init, Read, Exists, Dirty, Verify, Insert, Update, Delete, Unlock,
// Process and the instance's transaction stack.
//
// Choices made here:
//   - A Read that finds no record answers 119 without raising a message: the
//     callers use Read to ask whether a record exists.  Update and Delete of a
//     missing record are refusals of a write and say so once.
//   - A header posts its child's pending changes inside its own transaction;
//     when its write fails and the transaction rolls back, the change set
//     takes the posted changes back, so nothing the clerk entered is lost.
//   - Insert, Update and Delete of a header that cascades to a child run in a
//     transaction of their own, so that a failing child leaves neither the
//     header nor the child half written.
//   - Update and Delete of a record that was not read look it up with Exists,
//     which keeps the caller's field values in the buffer.
#include <cstdio>
#include <cstring>
#include <new>

#include "instance.h"
#include "kestav/decimal.h"

namespace kv::vt {

namespace {

// Open flag bits.
constexpr int32_t kFlagDbFilter = 1 << 6;
// Bits 7 and 8 are consulted only when the database-filter mode is off; in that mode change sets
// and unvalidated access stay off whatever the flags say.
constexpr int32_t kFlagNoRevisions = 1 << 7;
constexpr int32_t kFlagUnvalidated = 1 << 8;

// Operation name strings of message 31008.
constexpr uint16_t kStrRead = 31034, kStrInsert = 31035, kStrUpdate = 31036, kStrDelete = 31037;
constexpr uint16_t kStrCreateTables = 31054, kStrDropTables = 31055, kStrProcess = 31046;

// Frees everything an instance owns: observers, then the change set and filters, then the table's
// browse and the table, then the buffers. It accepts a partly built instance from opOpen, because
// buffers not yet allocated are still null and delete[] of null does nothing. The table is ended
// and closed only when tableOpen was set.
void freeInstance(Instance* inst) {
    if (!inst) return;
    removeObservers(inst);
    // The change set was created over this instance's table file, so it is released while that
    // table is still open.
    if (inst->changeSet) csRelease(inst->changeSet);
    releaseFilters(inst);
    if (inst->tableOpen) {
        // Any browse under way is ended before the table closes.
        dbBrowseEnd(inst->link, inst->file);
        dbCloseTable(inst->link, inst->file);
    }
    delete[] inst->prefetch;
    delete[] inst->record;
    delete[] inst->saved;
    delete[] inst->before;
    delete[] inst->attributes;
    delete[] inst->savedAttributes;
    delete[] inst->extra;
    delete inst;
}

// A view's resources are those of its application (def.app).  Every view
// carries a rights list: one without would grant everything to everybody.
KvStatus evaluateRights(const ViewDefinition& def, KvSession* session, KvLink link, int32_t* mask) {
    *mask = 31;
    // With security off, or for the exempt user, all five rights bits (31) are granted and no
    // resource is checked.
    if (!securityActive(link) || securityExempt(link)) return 0;
    if (!def.rights || def.rightsCount == 0) {
        *mask = securityHasAppResource(session, link, def.app, "**ADMIN**") ? 31 : 8;
        return 0;
    }
    int32_t result = 0;
    // Each entry of the rights list is a chain of links. A chain starts at 31 and is ANDed with
    // each link's mask when the link names no resource or the session holds it; a link whose
    // resource is missing zeroes the chain. The result ORs all chains. Example: chain {X:8,
    // none:15} with X held gives 31&8&15 = 8; chain {Y:7} without Y gives 0; the mask is 8.
    for (int c = 0; c < def.rightsCount; ++c) {
        int32_t bits = 31;
        for (const RightsLink* l = def.rights[c]; l; l = l->next) {
            if (!l->resource || securityHasAppResource(session, link, def.app, l->resource)) bits &= l->mask;
            else bits = 0;
        }
        result |= bits;
    }
    *mask = result;
    return 0;
}

// childSlot answers a negative slot when the view has no composed child.
bool hasChild(const Instance* inst) { return childSlot(inst) >= 0; }

// The record's key exists (change set or table): 0, or 119, or a failure.
KvStatus lookUp(Instance* inst) {
    // The key is taken from the current record buffer by the current order. With change sets the
    // change set answers, so pending inserts and deletes count; otherwise the table answers.
    if (inst->revisions && inst->changeSet) return csExists(inst->changeSet, static_cast<int16_t>(inst->order), inst->record);
    return dbExists(inst->link, inst->file, static_cast<int16_t>(inst->order), inst->record);
}

}  // namespace

// ---- messages ----------------------------------------------------------------------------------

KvStatus raiseViewMessage(Instance* inst, int32_t number, uintptr_t arg2, uintptr_t arg3, KvStatus status) {
    // Once a stopping error is pending in this call, nothing more is raised and that first error
    // is returned instead. Without an instance (open, create, drop) the static definition supplies
    // the application and no call state is recorded.
    if (inst && stops(inst->call.pendingError)) return inst->call.pendingError;
    const ViewDefinition& def = inst ? *inst->def : kViewDefinition;
    raiseMessage(sessionOf(inst), def.app, number, static_cast<uintptr_t>(def.descriptionString + 1), arg2, arg3);
    if (inst) {
        inst->call.messageRaised = status;
        if (stops(status)) inst->call.pendingError = status;
    }
    return status;
}

// Needs a real instance: apart from the first check it reads the link and definition through inst.
// The error record is sized before the call and filled from the link's last error.
KvStatus raiseDbError(Instance* inst, KvStatus status) {
    if (inst && stops(inst->call.pendingError)) return inst->call.pendingError;
    KvDbError e{};
    e.size = sizeof e;
    dbLastError(inst->link, &e);
    raiseError(sessionOf(inst), inst->def->app, inst->def->descriptionString + 1, e.category, e.code, status, &e);
    inst->call.messageRaised = status;
    if (stops(status)) inst->call.pendingError = status;
    return status;
}

// Same as raiseDbError, but the error record comes from the instance's change set, which must
// exist.
KvStatus raiseChangeSetError(Instance* inst, KvStatus status) {
    if (stops(inst->call.pendingError)) return inst->call.pendingError;
    KvDbError e{};
    e.size = sizeof e;
    csLastError(inst->changeSet, &e);
    raiseError(sessionOf(inst), inst->def->app, inst->def->descriptionString + 1, e.category, e.code, status, &e);
    inst->call.messageRaised = status;
    if (stops(status)) inst->call.pendingError = status;
    return status;
}

// Raised with category 0, the caller's code and no error record.
KvStatus raisePlatformError(Instance* inst, int32_t code, KvStatus status) {
    if (inst && stops(inst->call.pendingError)) return inst->call.pendingError;
    const ViewDefinition& def = inst ? *inst->def : kViewDefinition;
    raiseError(sessionOf(inst), def.app, def.descriptionString + 1, 0, code, status, nullptr);
    if (inst) {
        inst->call.messageRaised = status;
        if (stops(status)) inst->call.pendingError = status;
    }
    return status;
}

// ---- open and close -----------------------------------------------------------------------------

KvStatus opOpen(KvCallBlock* b, int32_t size, bool withFlags) {
    const ViewDefinition& def = kViewDefinition;
    // Allocation failure is raised without an instance, so no call state records it.
    auto* inst = new (std::nothrow) Instance;
    if (!inst) return raiseViewMessage(nullptr, 31003, 31020, 0, KV_MEMORY);
    inst->def = &def;
    inst->sessionHandle = b->handle;
    // Only the low 16 bits of the block's link word are the link.
    inst->link = static_cast<KvLink>(b->link & 0xFFFF);
    // A call with flags carries the session in data and the flags in number; without flags the
    // session is in context and the flags are 0.
    inst->session = static_cast<KvSession*>(withFlags ? b->data : b->context);
    inst->openFlags = withFlags ? b->number : 0;
    const int32_t flags = inst->openFlags;
    // The low six bits give the prefetch count, and 0 means 8. Example: flags 0x45 gives a count
    // of 5 and sets bit 6, the database-filter mode.
    inst->prefetchCount = (flags & 0x3F) ? (flags & 0x3F) : 8;
    inst->switch9 = flags & (1 << 9);
    inst->switch10 = flags & (1 << 10);
    inst->switch11 = flags & (1 << 11);

    // Every failure after allocation goes through here, so the partly built instance is freed and
    // the status is passed through unchanged.
    auto fail = [&](KvStatus s) {
        freeInstance(inst);
        return s;
    };

    inst->viewToken = viewRegister(def.viewId);
    // Bytes of the call block beyond sizeof(KvCallBlock) are the caller's extra open data, copied
    // into an owned buffer. Example: size sizeof(KvCallBlock)+12 gives extraSize 12.
    if (withFlags && size > static_cast<int32_t>(sizeof(KvCallBlock))) {
        inst->extraSize = size - static_cast<int32_t>(sizeof(KvCallBlock));
        inst->extra = new (std::nothrow) unsigned char[static_cast<size_t>(inst->extraSize)];
        if (!inst->extra) return fail(raiseViewMessage(nullptr, 31003, 31020, 0, KV_MEMORY));
        std::memcpy(inst->extra, reinterpret_cast<unsigned char*>(b) + sizeof(KvCallBlock),
                    static_cast<size_t>(inst->extraSize));
    }

    KvStatus s = 0;
    // Without a schema linkInfo stays zeroed, so its capabilities are 0 and only flag bit 6 can
    // turn on the database-filter mode.
    if (def.schema) {
        s = dbLinkInfo(inst->link, &inst->linkInfo);
        if (stops(s)) return fail(raisePlatformError(nullptr, 1, s));
        textCopy(inst->homeCurrency, sizeof inst->homeCurrency, inst->linkInfo.homeCurrency);
    }
    inst->dbFilterMode = (inst->linkInfo.capabilities & KV_LINK_DB_FILTER) || (flags & kFlagDbFilter);
    if (!inst->dbFilterMode) {
        inst->unvalidated = flags & kFlagUnvalidated;
        inst->revisions = def.variant == Variant::Revisions && !(flags & kFlagNoRevisions);
    }

    const int n = def.schema ? def.schema->viewFieldCount : 0;
    // A Process view opens no table; its record length is the definition's own.
    if (def.schema && def.variant != Variant::Process) {
        const KvTableHeader& h = def.schema->header;
        s = dbOpenTable(inst->link, &h, inst->dbFilterMode ? 1 : 0, &inst->file);
        // The open failure is raised with the link's error record for the session given at open,
        // without going through the instance's call state.
        if (stops(s)) {
            inst->session = static_cast<KvSession*>(withFlags ? b->data : b->context);
            KvDbError e{};
            e.size = sizeof e;
            dbLastError(inst->link, &e);
            raiseError(inst->session, def.app, def.descriptionString + 1, e.category, e.code, s, &e);
            return fail(s);
        }
        inst->tableOpen = true;
        KvTableInfo info{};
        s = dbTableInfo(inst->link, &h, &info);
        // The header's name is eight characters with no terminator, so it is copied, terminated
        // and trimmed before it is compared.
        char name[9];
        std::memcpy(name, h.name, 8);
        name[8] = 0;
        textTrim(name);
        // The stored table may be larger than the definition (longer records, more fields or keys)
        // but not smaller, and its segment count must match exactly; a failed info call counts as
        // a mismatch too.
        if (stops(s) || std::strcmp(info.name, name) != 0 || info.recordLength < h.recordLength ||
            info.fieldCount < h.fieldCount || info.keyCount < h.keyCount ||
            info.segmentCount != h.segmentCount) {
            raiseError(inst->session, def.app, def.descriptionString + 1, 5, 1, KV_DEFINITION_MISMATCH, nullptr);
            return fail(KV_DEFINITION_MISMATCH);
        }
        // The buffers take the stored length, which can exceed the definition's, so a whole stored
        // record fits.
        inst->recordLength = info.recordLength;
    } else if (def.schema) {
        inst->recordLength = def.schema->header.recordLength;
    }
    // The record, saved and before buffers are zero-filled and exist only when there is a record
    // length.
    if (inst->recordLength) {
        inst->record = new (std::nothrow) unsigned char[inst->recordLength]();
        inst->saved = new (std::nothrow) unsigned char[inst->recordLength]();
        inst->before = new (std::nothrow) unsigned char[inst->recordLength]();
    }
    // One attribute word per view field plus entry 0, allocated even when there are no fields.
    inst->attributes = new (std::nothrow) uint32_t[static_cast<size_t>(n) + 1]();
    inst->savedAttributes = new (std::nothrow) uint32_t[static_cast<size_t>(n) + 1]();
    // All allocations are checked together; fail frees whichever of them succeeded.
    if ((inst->recordLength && (!inst->record || !inst->saved || !inst->before)) || !inst->attributes ||
        !inst->savedAttributes)
        return fail(raiseViewMessage(nullptr, 31003, 31020, 0, KV_MEMORY));

    if (def.schema) setInitialAttributes(inst);
    inst->keyCount = def.schema ? def.schema->header.keyCount : 0;
    if (def.hooks.open) {
        // The view's open hook runs once buffers and attributes exist but before the change set
        // and the initial values; a stopping status abandons the open.
        s = def.hooks.open(inst);
        if (stops(s)) return fail(s);
    }
    if (inst->revisions) {
        s = csCreate(inst->link, inst->file, &def.schema->header, def.schema->fields.data(),
                     def.schema->keyWords.data(), &inst->changeSet);
        if (stops(s)) return fail(raisePlatformError(nullptr, 1, s));
    }
    // The first record is built the way Init builds one (values, defaults, recalculation), without
    // events or a child cascade.
    initFieldValues(inst);
    if (def.hooks.defaults) def.hooks.defaults(inst);
    if (def.hooks.recalc) def.hooks.recalc(inst);
    inst->order = 0;
    // Marks key 0's fields, with -1 meaning there was no previous order.
    if (def.orderCount > 0) markKeyAttributes(inst, -1, 0);
    inst->ascending = true;
    inst->mustRestart = true;
    int32_t depth = 0;
    if (inst->tableOpen) dbTransactionState(inst->link, &depth);
    if (inst->dbFilterMode && inst->recordLength) {
        // Room for prefetchCount whole records. Example: 8 records of 200 bytes take 1600 bytes.
        inst->prefetch = new (std::nothrow) unsigned char[static_cast<size_t>(inst->prefetchCount) * inst->recordLength];
        if (!inst->prefetch) return fail(raiseViewMessage(nullptr, 31003, 31020, 0, KV_MEMORY));
    }
    // The instance reaches the caller only when every step succeeded.
    b->instance = inst;
    return 0;
}

KvStatus opClose(Instance* inst) {
    // Observers hear event 13 while the instance still exists; its status is ignored and Close
    // always answers 0.
    raiseEvent(inst, 13, 0, 0);
    freeInstance(inst);
    return 0;
}

// ---- create and drop ------------------------------------------------------------------------------

namespace {
// A failed create or drop: raised with the link's error record, for the session of the call.
KvStatus raiseTableError(KvLink link, KvStatus s) {
    // No instance exists for create or drop, so the static definition and the session of the call
    // are used.
    const ViewDefinition& def = kViewDefinition;
    KvDbError e{};
    e.size = sizeof e;
    dbLastError(link, &e);
    raiseError(sessionOf(nullptr), def.app, def.descriptionString + 1, e.category, e.code, s, &e);
    return s;
}
}  // namespace

// Creating or dropping a view's table can wipe out a whole company's data:
// it needs the view's maintain right, all of its rights list (31), or the
// administrator's resource; a view without a rights list grants it only to
// the administrator.  Security off and the exempt user pass, as everywhere.
KvStatus needTableRight(KvLink link, uint16_t opString) {
    const ViewDefinition& def = kViewDefinition;
    if (!securityActive(link) || securityExempt(link)) return 0;
    KvSession* session = sessionOf(nullptr);
    if (securityHasResource(session, link, "**ADMIN**")) return 0;
    // The mask stays 0 for a view without a rights list, so such a view is refused here unless the
    // administrator check above passed.
    int32_t mask = 0;
    if (def.rights && def.rightsCount > 0) {
        KvStatus s = evaluateRights(def, session, link, &mask);
        if (stops(s)) return s;
    }
    if (mask == 31) return 0;
    return raiseViewMessage(nullptr, 31008, opString, 0, 1060);
}

KvStatus opCreateTables(KvCallBlock* b) {
    const ViewDefinition& def = kViewDefinition;
    // Views without a schema, and Process views, answer 0 before any rights check.
    if (!def.schema || def.variant == Variant::Process) return 0;
    const KvLink link = static_cast<KvLink>(b->link & 0xFFFF);
    if (KvStatus r = needTableRight(link, kStrCreateTables); stops(r)) return r;
    KvStatus s = dbCreateTable(link, &def.schema->header, def.schema->fields.data(), def.schema->keyWords.data());
    // Nonstopping statuses from the database pass through without a message.
    return stops(s) ? raiseTableError(link, s) : s;
}

KvStatus opDropTables(KvCallBlock* b) {
    const ViewDefinition& def = kViewDefinition;
    if (!def.schema || def.variant == Variant::Process) return 0;
    const KvLink link = static_cast<KvLink>(b->link & 0xFFFF);
    if (KvStatus r = needTableRight(link, kStrDropTables); stops(r)) return r;
    KvStatus s = dbDropTable(link, &def.schema->header);
    return stops(s) ? raiseTableError(link, s) : s;
}

// ---- rights ---------------------------------------------------------------------------------------

KvStatus opRightsStatic(KvCallBlock* b) {
    int32_t mask = 0;
    KvStatus s = evaluateRights(kViewDefinition, sessionOf(nullptr), static_cast<KvLink>(b->link & 0xFFFF), &mask);
    // The mask is written only when the caller gave a place for it; the status is returned either
    // way.
    if (b->data) *static_cast<int32_t*>(b->data) = mask;
    return s;
}

KvStatus rightsMask(Instance* inst, int32_t* mask) {
    return evaluateRights(*inst->def, inst->session, inst->link, mask);
}

KvStatus opInstanceRights(Instance* inst, KvCallBlock* b) {
    int32_t mask = 0;
    KvStatus s = rightsMask(inst, &mask);
    if (b->data) *static_cast<int32_t*>(b->data) = mask;
    return s;
}

KvStatus needRight(Instance* inst, int32_t bit, uint16_t opString) {
    int32_t mask = 0;
    KvStatus s = rightsMask(inst, &mask);
    if (stops(s)) return s;
    // Every bit asked for must be granted: opProcess asks for 1|2|4 = 7, and a mask of 5 gives 5 &
    // 7 = 5, which is not 7, so it is refused with message 31008 and status 1060.
    if ((mask & bit) != bit) return raiseViewMessage(inst, 31008, opString, 0, 1060);
    return 0;
}

// ---- Init -----------------------------------------------------------------------------------------

KvStatus opInit(Instance* inst, int32_t op) {
    KvStatus status = 0;
    initFieldValues(inst);
    // Hook statuses are mapped by operation and merged, so the first stopping status is kept while
    // the later steps still run.
    if (inst->def->hooks.defaults) merge(status, statusByOp(op, inst->def->hooks.defaults(inst)));
    if (inst->def->hooks.recalc) merge(status, statusByOp(op, inst->def->hooks.recalc(inst)));
    merge(status, raiseEvent(inst, 30, op, 0));
    if (hasChild(inst)) merge(status, cascadeInitToChild(inst));
    // The changed bits left by defaults, recalculation, observers and the child cascade are
    // cleared, and the record counts as new and unread; the next browse restarts at the first
    // record of the range.
    clearChangedBits(inst);
    inst->dirty = false;
    inst->positioned = false;
    inst->recordRead = false;
    inst->verified = false;
    inst->mustRestart = true;
    inst->restartMode = 0;
    return status;
}

// ---- Read, Exists, Dirty, Verify -----------------------------------------------------------------------

KvStatus afterRecordRead(Instance* inst, int32_t op, bool recalculated) {
    KvStatus status = 0;
    inst->recordRead = true;
    // The recalculation is skipped when a fetch did it already. Statuses are merged by the weak
    // rule, so the first nonzero one (other than KV_NOTHING_FURTHER) is kept.
    if (inst->def->hooks.recalc && !recalculated) mergeWeak(status, statusByOp(op, inst->def->hooks.recalc(inst)));
    if (inst->def->hooks.afterRead)
        for (int f = 1; f <= fieldCount(inst); ++f) mergeWeak(status, inst->def->hooks.afterRead(inst, f));
    mergeWeak(status, raiseEvent(inst, 31, op, 0));
    clearChangedBits(inst);
    inst->verified = false;
    inst->dirty = false;
    inst->positioned = true;
    return status;
}

KvStatus opRead(Instance* inst, bool lock) {
    // The read right is checked first, even for a Process view, which then reads nothing and
    // answers 0.
    KvStatus s = needRight(inst, 8, kStrRead);
    if (stops(s)) return s;
    if (inst->def->variant == Variant::Process) return 0;
    // The change set, when in use, answers every read and the lock argument does not apply to it.
    if (inst->revisions && inst->changeSet) s = csRead(inst->changeSet, static_cast<int16_t>(inst->order), inst->record);
    else if (lock) s = dbReadLock(inst->link, inst->file, static_cast<int16_t>(inst->order), inst->record);
    else s = dbRead(inst->link, inst->file, static_cast<int16_t>(inst->order), inst->record);
    // Found or not, a read makes the next browse restart after the current key.
    inst->mustRestart = true;
    inst->restartMode = 2;
    if (s == KV_NOT_FOUND) {
        inst->recordRead = false;
        return s;
    }
    if (stops(s)) {
        inst->recordRead = false;
        return inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
    }
    // The operation code passed on tells observers and hooks whether the read locked.
    KvStatus status = afterRecordRead(inst, lock ? KV_OP_READ_LOCK : KV_OP_READ);
    // A header whose child keeps change sets discards the child's pending lines.
    if (hasChild(inst) && inst->def->childRevisions) merge(status, childCall(inst, KV_OP_CANCEL));
    return status;
}

KvStatus opExists(Instance* inst, KvCallBlock* b) {
    // A Process view has no table and always answers that no record exists.
    if (inst->def->variant == Variant::Process) {
        if (b->data) *static_cast<int32_t*>(b->data) = 0;
        return 0;
    }
    KvStatus s = lookUp(inst);
    inst->mustRestart = true;
    inst->restartMode = 2;
    // Found and not found both answer 0, with 1 or 0 written to data. recordRead follows the
    // answer but positioned is left as it was, and no read right is checked.
    if (s == 0 || s == KV_NOT_FOUND) {
        if (b->data) *static_cast<int32_t*>(b->data) = s == 0 ? 1 : 0;
        inst->recordRead = s == 0;
        return 0;
    }
    return inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
}

KvStatus opDirty(Instance* inst, KvCallBlock* b) {
    if (b->data) *static_cast<int32_t*>(b->data) = inst->dirty ? 1 : 0;
    return 0;
}

KvStatus opVerify(Instance* inst) { return verifyRecord(inst); }

// ---- Insert, Update, Delete ------------------------------------------------------------------------------

namespace {

// Run body inside a transaction of the instance when the view cascades to a
// composed child, so that header and child are written together or not at all.
template <typename Body>
KvStatus withCascadeTransaction(Instance* inst, Body body) {
    // With no child or no open table the body runs bare. Otherwise it commits only when the body
    // did not stop, and a commit or rollback status is merged only when the body succeeded, so the
    // body's own error is the one returned.
    if (!hasChild(inst) || !inst->tableOpen) return body();
    KvStatus s = txPush(inst);
    if (stops(s)) return s;
    KvStatus status = body();
    KvStatus end = txPop(inst, !stops(status));
    if (!stops(status)) merge(status, end);
    return status;
}

}  // namespace

KvStatus opInsert(Instance* inst) {
    KvStatus status = needRight(inst, 1, kStrInsert);
    if (stops(status)) return status;
    if (inst->def->variant == Variant::Process) return 0;
    merge(status, verifyRecord(inst));
    if (stops(status)) return status;
    if (inst->def->hooks.beforeInsert) merge(status, statusByOp(KV_OP_INSERT, inst->def->hooks.beforeInsert(inst)));
    if (stops(status)) return status;
    // These browse and filter flags are set before the write, so a failed insert also makes the
    // next browse restart.
    inst->mustRestart = true;
    inst->restartMode = 2;
    inst->filterSelect = false;
    KvStatus s = withCascadeTransaction(inst, [&]() -> KvStatus {
        KvStatus r = 0;
        // The child's pending change set is posted first, inside the same transaction as the
        // header's write.
        if (hasChild(inst) && inst->def->childRevisions) merge(r, childCall(inst, KV_OP_POST));
        if (stops(r)) return r;
        KvStatus w = inst->revisions ? csInsert(inst->changeSet, inst->record)
                                     : dbInsert(inst->link, inst->file, inst->record);
        if (stops(w)) return inst->revisions ? raiseChangeSetError(inst, w) : raiseDbError(inst, w);
        merge(r, w);
        return r;
    });
    merge(status, s);
    if (stops(status)) return status;
    // Observers hear event 32 only after a successful write; the inserted record then counts as
    // read and positioned.
    merge(status, raiseEvent(inst, 32, KV_OP_INSERT, 0));
    inst->recordRead = true;
    inst->positioned = true;
    inst->dirty = false;
    clearChangedBits(inst);
    return status;
}

KvStatus opUpdate(Instance* inst) {
    KvStatus status = needRight(inst, 2, kStrUpdate);
    if (stops(status)) return status;
    if (inst->def->variant == Variant::Process) return 0;
    merge(status, verifyRecord(inst));
    if (stops(status)) return status;
    if (inst->def->hooks.beforeUpdate) merge(status, statusByOp(KV_OP_UPDATE, inst->def->hooks.beforeUpdate(inst)));
    if (stops(status)) return status;
    // Without a read and positioned record the key is looked up first. KV_NOT_FOUND stops here and
    // is raised, unlike in Read.
    if (!(inst->recordRead && inst->positioned)) {
        KvStatus found = lookUp(inst);
        if (stops(found)) return inst->revisions ? raiseChangeSetError(inst, found) : raiseDbError(inst, found);
    }
    KvStatus s = withCascadeTransaction(inst, [&]() -> KvStatus {
        KvStatus r = 0;
        if (hasChild(inst) && inst->def->childRevisions) merge(r, childCall(inst, KV_OP_POST));
        if (stops(r)) return r;
        KvStatus w = inst->revisions ? csUpdate(inst->changeSet, inst->record)
                                     : dbUpdate(inst->link, inst->file, inst->record);
        if (w == KV_CHANGED_BY_OTHER && !inst->revisions) {
            // Another session changed the record since it was read: merge and
            // write again, once.  In a transaction of their own, so that the
            // record stays locked from the merge to the write (a row lock, or
            // the database's write lock where there are no row locks).
            w = txPush(inst);
            // When there is a child this transaction nests inside the cascade's, and txDepth
            // counts both.
            if (stops(w)) return w;
            w = dbReconcile(inst->link, inst->file, -1, inst->record);
            if (!stops(w)) w = dbUpdate(inst->link, inst->file, inst->record);
            if (stops(w)) {
                // The error is raised before the rollback, so the link's last error is still that
                // of the failed reconcile or update.
                KvStatus failed = raiseDbError(inst, w);
                txPop(inst, false);
                return failed;
            }
            KvStatus end = txPop(inst, true);
            if (stops(end)) return end;
        }
        if (stops(w)) return inst->revisions ? raiseChangeSetError(inst, w) : raiseDbError(inst, w);
        merge(r, w);
        return r;
    });
    merge(status, s);
    if (stops(status)) return status;
    merge(status, raiseEvent(inst, 32, KV_OP_UPDATE, 0));
    // Unlike Insert, the restart flags are set only after a successful update.
    inst->mustRestart = true;
    inst->restartMode = 2;
    inst->dirty = false;
    inst->recordRead = true;
    clearChangedBits(inst);
    return status;
}

KvStatus opDelete(Instance* inst) {
    KvStatus status = needRight(inst, 4, kStrDelete);
    if (stops(status)) return status;
    if (inst->def->variant == Variant::Process) return 0;
    if (inst->def->hooks.beforeDelete) merge(status, statusByOp(KV_OP_DELETE, inst->def->hooks.beforeDelete(inst)));
    if (stops(status)) return status;
    // Observers hear event 33 before anything is written, and a stopping status from them cancels
    // the delete.
    merge(status, raiseEvent(inst, 33, KV_OP_DELETE, 0));
    if (stops(status)) return status;
    KvStatus s = withCascadeTransaction(inst, [&]() -> KvStatus {
        KvStatus r = 0;
        if (!(inst->recordRead && inst->positioned)) {
            KvStatus found = lookUp(inst);
            if (stops(found)) return inst->revisions ? raiseChangeSetError(inst, found) : raiseDbError(inst, found);
        }
        if (inst->def->hooks.onDelete) merge(r, statusByOp(KV_OP_DELETE, inst->def->hooks.onDelete(inst)));
        if (stops(r)) return r;
        // Children are deleted before the header, inside the same transaction, so a failing header
        // delete takes the child deletions back.
        if (hasChild(inst)) merge(r, cascadeDeleteChildren(inst));
        if (stops(r)) return r;
        KvStatus w = inst->revisions ? csDelete(inst->changeSet, inst->record)
                                     : dbDelete(inst->link, inst->file, inst->record);
        if (stops(w)) return inst->revisions ? raiseChangeSetError(inst, w) : raiseDbError(inst, w);
        return r;
    });
    merge(status, s);
    if (stops(status)) return status;
    merge(status, raiseEvent(inst, 34, KV_OP_DELETE, 0));
    // Observers hear event 34 after the delete; the record no longer counts as read and the next
    // browse restarts after its key.
    inst->recordRead = false;
    inst->verified = false;
    inst->dirty = false;
    inst->mustRestart = true;
    inst->restartMode = 2;
    clearChangedBits(inst);
    return status;
}

KvStatus opUnlock(Instance* inst) {
    // Instances with change sets and instances without a table hold no row locks here and answer
    // 0.
    if (inst->revisions || !inst->tableOpen) return 0;
    // The lock released is the one on the key in the current record buffer.
    KvStatus s = dbUnlock(inst->link, inst->file, inst->record);
    return stops(s) ? raiseDbError(inst, s) : s;
}

// A view's process writes (it posts, or creates tables): it needs the
// view's insert, update and delete rights.
KvStatus opProcess(Instance* inst) {
    // A view without a process hook answers 0 without any rights check.
    if (!inst->def->hooks.process) return 0;
    if (KvStatus s = needRight(inst, 1 | 2 | 4, kStrProcess); stops(s)) return s;
    return inst->def->hooks.process(inst);
}

KvStatus opTableHandles(Instance* inst, KvCallBlock* b) {
    // The table's file handle is written into the first element only when b->handle is at least 1,
    // data is given and the table is open; otherwise data is left untouched.
    if (b->handle >= 1 && b->data && inst->tableOpen) static_cast<int16_t*>(b->data)[0] = inst->file;
    return 0;
}

// ---- transactions ------------------------------------------------------------------------------------------

KvStatus txPush(Instance* inst) {
    // At most kMaxTransactions nest. The depth is checked before a transaction is begun, and the
    // handle is stored and the depth raised only after txBegin succeeds. Example: at depth 10
    // KV_TX_TOO_DEEP is raised and nothing begins.
    if (inst->txDepth >= kMaxTransactions) return raisePlatformError(inst, KV_TX_TOO_DEEP, KV_TX_TOO_DEEP);
    int32_t handle = 0;
    KvStatus s = txBegin(inst->link, &handle);
    if (stops(s)) return raiseDbError(inst, s);
    inst->txHandles[static_cast<size_t>(inst->txDepth++)] = handle;
    return 0;
}

KvStatus txPop(Instance* inst, bool commit) {
    if (inst->txDepth == 0) return raisePlatformError(inst, KV_NO_TRANSACTION, KV_NO_TRANSACTION);
    // Transactions end last in, first out. The depth drops before the commit or rollback, so an
    // entry is removed even when ending it fails.
    const int32_t handle = inst->txHandles[static_cast<size_t>(--inst->txDepth)];
    KvStatus s = commit ? txCommit(inst->link, handle) : txRollback(inst->link, handle);
    return stops(s) ? raiseDbError(inst, s) : s;
}

}  // namespace kv::vt
