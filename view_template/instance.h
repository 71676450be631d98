// The view instance: everything one open of a view holds, and the routines
// the template's operation files share.
//
// The instance is allocated by the open operations and freed by Close.  Its
// per-call state (CallState) is saved when an operation on the instance begins
// and restored when it ends, so that an observer or a composed view may call
// back into the same instance while an operation runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kestav/changeset.h"
#include "kestav/db.h"
#include "kestav/filter.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav/view.h"
#include "view_def.h"

namespace kv::vt {

struct ObserverNode {
    ObserverNode* next;
    KvObserver callback;
    void* user;
    int32_t flags;          // registration flags with the low two bits cleared
    Instance* owner;
};

// Per-call state, saved and restored around every operation with an instance.
struct CallState {
    int32_t dirtyWord = 0;
    bool valueChanged = false;       // the Put of this call changed a stored value
    int32_t compositionWord = 0;
    KvStatus messageRaised = 0;      // a message was raised in this call (its status)
    KvStatus pendingError = 0;       // a stopping field error of this call
    KvCallBlock* block = nullptr;    // the current call block
    int32_t blockSize = 0;
    int32_t browseWord = 0;
    int32_t further = 0;
};

// Composition slot of an instance.
struct SlotState {
    KvComposePair pair{};            // routine and instance of the composed view
    bool placeholder = false;        // the composed view answered "ZV-GENSTUB"
    bool related = false;            // a key relation was recorded
    // parent slot: the parent's key-0 segments
    int16_t parentSegments = 0;
    std::array<int32_t, 10> parentFields{};
    std::array<int16_t, 10> parentType{}, parentSize{}, parentDecimals{};
    // child slot: for each key-0 segment of this view, the child's field number
    std::array<int32_t, 10> childFields{};
    int16_t childSegments = 0;
};

constexpr int kMaxSlots = 8;
constexpr int kMaxTransactions = 10;

struct Instance {
    const ViewDefinition* def = nullptr;
    // given at open
    intptr_t sessionHandle = 0;
    KvLink link = 0;
    KvSession* session = nullptr;
    int32_t openFlags = 0;
    int prefetchCount = 8;
    bool unvalidated = false;
    bool revisions = false;
    bool dbFilterMode = false;
    bool switch9 = false, switch10 = false, switch11 = false;
    int32_t viewToken = 0;
    KvLinkInfo linkInfo{};

    // table
    KvFile file = -1;
    bool tableOpen = false;
    uint16_t recordLength = 0;       // as stored
    int order = 0;
    int keyCount = 0;
    unsigned char* record = nullptr;     // current record
    unsigned char* saved = nullptr;      // saved copy (restored when a fetch fails)
    unsigned char* before = nullptr;     // before-image for change notification
    uint32_t* attributes = nullptr;      // [0..fieldCount]
    uint32_t* savedAttributes = nullptr;

    // record and browse state
    bool recordRead = false;
    bool positioned = false;
    bool dirty = false;
    bool verified = false;
    bool mustRestart = true;
    KvStatus browseFailed = 0;           // the last Browse's failure, answered by Fetch until the next Browse
    int restartMode = 0;                 // where a restarted browse begins: 0 at the first
                                         // record of the range, 1 at the current key,
                                         // 2 after the current key
    bool filterSelect = false;
    bool filterFetchMode = false;
    bool ascending = true;
    char* filterText = nullptr;          // as given to Browse (owned copy)
    KvFilter* filter = nullptr;
    char* dbFilterPart = nullptr;        // database-filter instance: derived texts
    char* residualPart = nullptr;
    int16_t rangeSegments = 0;           // key segments fixed by the browse range
    bool browseActive = false;           // the table has a browse under way
    // database-filter prefetch
    unsigned char* prefetch = nullptr;
    int16_t prefetchLoaded = 0;
    int16_t prefetchPos = 0;
    bool prefetchLast = false;

    // composition
    std::array<SlotState, kMaxSlots> slots{};
    int inherited = 0;                   // inherited key segments in force

    // observers
    ObserverNode* observersHead = nullptr;
    ObserverNode* observersTail = nullptr;

    CallState call{};

    unsigned char* extra = nullptr;      // caller's extra open data
    int32_t extraSize = 0;

    KvChangeSet* changeSet = nullptr;

    int txDepth = 0;
    std::array<int32_t, kMaxTransactions> txHandles{};

    // instance options behind the special field numbers
    int32_t optionA = 0;
    int16_t optionB = 0;
    int16_t optionC = 0;

    // view-specific data (the view's open hook may use it)
    char homeCurrency[4] = {0, 0, 0, 0};
    void* viewData = nullptr;
};

// ---- status merging -----------------------------------------------------------------

inline bool stops(KvStatus s) { return s > 0 && s != KV_WARNING && s != KV_NOTHING_FURTHER; }

// Merge a new status into the kept one: a nonzero status replaces a kept 0,
// negative, 10 or 32766; a stopping one is never replaced.
inline void merge(KvStatus& kept, KvStatus fresh) {
    if (fresh == 0) return;
    if (kept == 0 || kept < 0 || kept == KV_WARNING || kept == KV_NOTHING_FURTHER) kept = fresh;
}
// The second rule (open, fetch loops, read): replace only a kept 0 or 32766.
inline void mergeWeak(KvStatus& kept, KvStatus fresh) {
    if (fresh == 0) return;
    if (kept == 0 || kept == KV_NOTHING_FURTHER) kept = fresh;
}

// ---- shared routines of the operation files ---------------------------------------------

const Schema& schema(const Instance* inst);
int fieldCount(const Instance* inst);
const KvFieldEntry& tableField(const Instance* inst, int32_t field);
bool isViewField(const Instance* inst, int32_t field);
unsigned char* fieldPtr(Instance* inst, int32_t field);

// Messages: raise once per call; view name is string D + 1.
KvStatus raiseViewMessage(Instance* inst, int32_t number, uintptr_t arg2, uintptr_t arg3,
                          KvStatus status);
KvStatus raiseDbError(Instance* inst, KvStatus status);
KvStatus raiseChangeSetError(Instance* inst, KvStatus status);
KvStatus raisePlatformError(Instance* inst, int32_t code, KvStatus status);
KvSession* sessionOf(Instance* inst);

// Field operations (fields.cpp).
KvStatus opFieldCount(Instance* inst, KvCallBlock* b);
KvStatus opFieldByPosition(Instance* inst, KvCallBlock* b);
KvStatus opFieldAttributes(Instance* inst, KvCallBlock* b);
KvStatus opFieldType(Instance* inst, KvCallBlock* b);
KvStatus opGet(Instance* inst, KvCallBlock* b);
KvStatus opPut(Instance* inst, KvCallBlock* b);
KvStatus opGetList(Instance* inst, KvCallBlock* b);
KvStatus opPutList(Instance* inst, KvCallBlock* b);
KvStatus opKeyCount(Instance* inst, KvCallBlock* b);
KvStatus opKeyDescription(Instance* inst, KvCallBlock* b);
KvStatus opFieldDescription(Instance* inst, KvCallBlock* b);
KvStatus opPresentation(Instance* inst, KvCallBlock* b);
KvStatus opFieldExists(Instance* inst, KvCallBlock* b);
KvStatus opFieldExistsDesc(Instance* inst, KvCallBlock* b);
KvStatus getField(Instance* inst, int32_t field, void* buf, int32_t size);
KvStatus putField(Instance* inst, int32_t field, const void* value, int32_t size, bool verify);
KvStatus verifyRecord(Instance* inst);
void initFieldValues(Instance* inst);
void setInitialAttributes(Instance* inst);
void markKeyAttributes(Instance* inst, int oldOrder, int newOrder);
void clearChangedBits(Instance* inst);

// Record operations (records.cpp).
// After a record was read or fetched; a fetch has recalculated it already.
KvStatus afterRecordRead(Instance* inst, int32_t op, bool recalculated = false);
KvStatus opOpen(KvCallBlock* b, int32_t size, bool withFlags);
KvStatus opClose(Instance* inst);
KvStatus opCreateTables(KvCallBlock* b);
KvStatus opDropTables(KvCallBlock* b);
KvStatus opRightsStatic(KvCallBlock* b);
KvStatus opInstanceRights(Instance* inst, KvCallBlock* b);
KvStatus rightsMask(Instance* inst, int32_t* mask);
KvStatus needRight(Instance* inst, int32_t bit, uint16_t opString);
KvStatus opInit(Instance* inst, int32_t op);
KvStatus opRead(Instance* inst, bool lock);
KvStatus opExists(Instance* inst, KvCallBlock* b);
KvStatus opDirty(Instance* inst, KvCallBlock* b);
KvStatus opVerify(Instance* inst);
KvStatus opInsert(Instance* inst);
KvStatus opUpdate(Instance* inst);
KvStatus opDelete(Instance* inst);
KvStatus opUnlock(Instance* inst);
KvStatus opProcess(Instance* inst);
KvStatus opTableHandles(Instance* inst, KvCallBlock* b);
KvStatus txPush(Instance* inst);
KvStatus txPop(Instance* inst, bool commit);

// Browse and fetch (browse.cpp).
KvStatus opBrowse(Instance* inst, const char* filter, bool ascending, bool fromSelect);
KvStatus opFetch(Instance* inst, bool lock, bool filterFetch);
KvStatus opOrder(Instance* inst, int32_t key);
KvStatus opFilterSelect(Instance* inst, KvCallBlock* b);
KvStatus opFilterCount(Instance* inst, KvCallBlock* b);
KvStatus opFilterDelete(Instance* inst, KvCallBlock* b);
KvStatus opTableEmpty(Instance* inst);
void releaseFilters(Instance* inst);
// A field's value in the current record as a filter-language literal (quoted
// and escaped for characters).
std::string fieldLiteral(Instance* inst, int32_t field);
void endBrowse(Instance* inst);

// Change sets (revisions.cpp).
KvStatus opPost(Instance* inst, int32_t level);
KvStatus opCancel(Instance* inst, int32_t level, int32_t op);
KvStatus opRevisionExists(Instance* inst, KvCallBlock* b);
KvStatus opRevisionUnposted(Instance* inst, KvCallBlock* b);
void setRevisions(Instance* inst, bool on);

// Composition (compose.cpp).
KvStatus opComposedIds(KvCallBlock* b);
KvStatus opCompose(Instance* inst, KvCallBlock* b);
KvStatus opClassChain(Instance* inst, KvCallBlock* b);
KvStatus copyInheritedSegments(Instance* inst);
void updateInheritedCount(Instance* inst);
KvStatus childCall(Instance* inst, int32_t op, int32_t number = 0, intptr_t handle = 0,
                   void* data = nullptr, void* data2 = nullptr, uint32_t link = 0);
// The child's field that corresponds to this view's key-0 segment i, or 0.
int32_t childKeyField(const Instance* inst, int segment);
int childSlot(const Instance* inst);
KvStatus cascadeInitToChild(Instance* inst);
KvStatus cascadeDeleteChildren(Instance* inst);
KvStatus keyFieldHook(Instance* inst, int32_t field);

// Observers (entry.cpp).
KvStatus raiseEvent(Instance* inst, int32_t event, intptr_t arg1, intptr_t arg2);
KvStatus opNotify(Instance* inst, KvCallBlock* b);
void removeObservers(Instance* inst);

}  // namespace kv::vt
