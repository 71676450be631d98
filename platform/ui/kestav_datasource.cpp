// KestavDataSource (see kestav_datasource.h).
#include "kestav_datasource.h"

#include <QScopeGuard>

#include <QList>

#include "kestav/db.h"
#include "kestav_dblink.h"
#include "kestav_session.h"

namespace kv::ui {

namespace {

// Every active data source, so that partners on one link can be composed.
QList<KestavDataSource*>& activeSources() {
    // A single process-wide list shared by every data source; setActive adds and removes entries,
    // and composition, child following and GetComposedView search it.
    static QList<KestavDataSource*> list;
    return list;
}

// The source name passed with every UiError this file raises.
const QString kSource = QStringLiteral("KestavDataSource");

// Turns a QVariant of field IDs into a vector. A list such as QVariantList{3,5} gives {3,5}. A
// string or an int is taken as one ID, so QVariant(7) gives {7}.
std::vector<int32_t> idList(const QVariant& v) {
    std::vector<int32_t> out;
    // Strings and ints are excluded explicitly, so they fall to the single-value branch and are
    // converted with toInt.
    if (v.canConvert<QVariantList>() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Int) {
        for (const QVariant& x : v.toList()) out.push_back(x.toInt());
    } else {
        out.push_back(v.toInt());
    }
    return out;
}

}  // namespace

// The field collection is created once, with this object as its QObject parent, and lives as long
// as the data source. rebuild() refills it on each activation and deactivation.
KestavDataSource::KestavDataSource(QObject* parent) : QObject(parent), fields_(new KestavFields(this, this)) {}

KestavDataSource::~KestavDataSource() {
    try {
        // Deactivation can throw, for example while recomposing partners. A destructor must not
        // let that escape, so it is swallowed here.
        setActive(false);
    } catch (...) {
        // Closing never fails the owner; the instance is released either way.
    }
}

ViewInstance& KestavDataSource::requireActive(const char* what) const {
    // Called at the start of almost every operation, so an inactive data source fails with a
    // message naming the operation. The message uses the object name, or the view ID when the
    // object has no name.
    if (!active())
        throw UiError(KV_BAD_HANDLE, kSource,
                      QStringLiteral("%1 needs the data source %2 to be active; set its view ID and database link and activate it.")
                          .arg(QLatin1String(what), objectName().isEmpty() ? viewId_ : objectName()));
    return *engine_;
}

void KestavDataSource::setViewId(const QString& id) {
    // Changing the view while active would leave engine_ open on the old view.
    if (active())
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("The view ID of %1 cannot change while it is active; deactivate it first.").arg(objectName()));
    // Normalised, so " ar0024 " is stored as "AR0024". recompose and GetComposedView compare this
    // against compose IDs that are uppercased the same way.
    viewId_ = id.trimmed().toUpper();
}

void KestavDataSource::setComposeViewIds(const QString& ids) {
    composeIds_.clear();
    // "a,b,,c" gives A, B and C; SkipEmptyParts drops the empty piece. Unlike the view ID, this
    // may change while active, but it only takes effect the next time partners are recomposed.
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) composeIds_ << id.trimmed().toUpper();
}

void KestavDataSource::setDbLink(KestavDBLink* link) {
    // Setting the same link again while active is allowed; only a different link is refused.
    if (active() && link != link_)
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("The database link of %1 cannot change while it is active; deactivate it first.").arg(objectName()));
    link_ = link;
}

void KestavDataSource::setActive(bool on) {
    // Activating an active source, or deactivating an inactive one, does nothing and emits no
    // OnActivate.
    if (on == active()) return;
    if (on) {
        if (!link_ || !link_->isOpen())
            throw UiError(KV_BAD_HANDLE, kSource, QStringLiteral("The data source %1 has no open database link; give it the company link before activating it.").arg(objectName()));
        if (viewId_.isEmpty())
            throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("The data source %1 has no view ID.").arg(objectName()));
        // The instance is opened before being stored in engine_, so a failing open leaves the data
        // source inactive with nothing to undo.
        auto e = std::make_unique<ViewInstance>(link_->session(), link_->link(), viewId_);
        e->open(openFlags());
        engine_ = std::move(e);
        // Record numbers from any earlier activation no longer apply to the new instance.
        recordMarks_.clear();
        fields_->rebuild();
        // This source must be in the shared list before composing, so that partners can pick it as
        // a slot's view.
        activeSources().append(this);
        try {
            composeWithPartners();
            // A child takes its parent's key at once on activation, raising reason 13.
            followParent();
        } catch (...) {
            // Undoes the activation in reverse order. This source leaves the list, partners
            // recompose without it while its instance is still open, and then the instance is
            // closed. The exception then goes on to the caller.
            activeSources().removeAll(this);
            composeWithPartners();
            engine_.reset();
            fields_->rebuild();
            throw;
        }
    } else {
        // Removed from the shared list first, so the recompose calls below no longer pick this
        // source.
        activeSources().removeAll(this);
        // Dropping the lookups releases their own view instances, which are held only through this
        // hash.
        lookups_.clear();
        recordMarks_.clear();
        // The key list and the View object describe this instance only.
        delete keys_;
        keys_ = nullptr;
        delete view_;
        view_ = nullptr;
        // Partners must let go of this instance before it is closed.
        const KvLink link = engine_->link();
        for (KestavDataSource* ds : activeSources())
            if (ds->engine_->link() == link) recompose(ds);
        engine_.reset();
        fields_->rebuild();
    }
    emit OnActivate(on);
}

void KestavDataSource::composeWithPartners() {
    // With no engine the link is 0. Every active source on that link, this one included, then
    // composes again.
    const KvLink link = engine_ ? engine_->link() : 0;
    for (KestavDataSource* ds : activeSources())
        if (ds->engine_->link() == link) recompose(ds);
}

// One composition pair per slot of ds's view: for each slot's view ID named
// in ds's compose list, the parent data source when it shows that view, else
// a child of ds, else any active data source of that view on the same link.
void KestavDataSource::recompose(KestavDataSource* ds) {
    // A view without composed slots needs no compose call.
    const QStringList slotIds = ds->engine_->composedViewIds();
    if (slotIds.isEmpty()) return;
    // Every slot starts as a null pair. Slots not named in ds's compose list, or with no matching
    // source, stay null and the view is told they have no partner.
    std::vector<KvComposePair> pairs(static_cast<size_t>(slotIds.size()), KvComposePair{nullptr, nullptr});
    for (qsizetype i = 0; i < slotIds.size(); ++i) {
        const QString& id = slotIds[i];
        if (id.isEmpty() || !ds->composeIds_.contains(id)) continue;
        KestavDataSource* pick = nullptr;
        for (KestavDataSource* p : activeSources()) {
            if (p == ds || p->viewId_ != id || p->engine_->link() != ds->engine_->link()) continue;
            // Lower rank wins: 0 for ds's parent, 1 for a child of ds, 2 for any other source.
            // best is 3 while nothing is picked, so the first candidate is always taken. The
            // comparison is strict, so among equal ranks the first in the shared list stays.
            const int rank = p == ds->parent_ ? 0 : p->parent_ == ds ? 1 : 2;
            const int best = !pick ? 3 : pick == ds->parent_ ? 0 : pick->parent_ == ds ? 1 : 2;
            if (rank < best) pick = p;
        }
        // The pair is the partner instance's routine and instance, placed at the slot's own index.
        if (pick) pairs[static_cast<size_t>(i)] = {pick->engine_->routine(), pick->engine_->instance()};
    }
    // All slots go to the view in one compose call. A failing status goes through require.
    ds->engine_->require(ds->engine_->op(KV_OP_COMPOSE, 0, 0, pairs.data()), QStringLiteral("Compose"));
}

// Handlers run inside the events and may do anything a user can reach from
// there: a message box's nested loop may even close the UI, which
// deactivates this data source (freeing its view instance) or deletes it.
// So nothing of the instance is held across an emit: the instance is asked
// for again after the changing events, and after every emit the operation
// stops when this object is gone.
bool KestavDataSource::change(int reason, bool keyChange, KestavField* field, const char* what,
                              const std::function<bool(ViewInstance&)>& op) {
    // QPointer clears itself when the object is deleted, so each emit below is followed by a check
    // of self.
    const QPointer<KestavDataSource> self(this);
    const QPointer<KestavField> pField(field);
    // One status is shared by both changing events. A handler that sets it to 1 cancels the
    // operation before the view is touched.
    int status = 0;
    if (fireRecordChanging_) {
        emit OnRecordChanging(reason, &status, pField, fields_);
        // A cancelled operation, or a deleted object, returns false without raising any changed
        // event.
        if (!self || status == 1) return false;
    }
    if (keyChange && fireKeyChanging_) {
        emit OnKeyChanging(reason, &status, pField, fields_);
        if (!self || status == 1) return false;
    }
    // The instance is fetched again only now. If a handler deactivated the source, requireActive
    // throws with the operation's name. When op answers false, such as a read that found nothing,
    // no changed event fires and no child follows.
    if (!op(requireActive(what))) return false;
    // Records came or went: their numbers are counted again when asked.
    if (reason == ReasonInsert || reason == ReasonDelete || reason == ReasonPost) recordMarks_.clear();
    if (keyChange && fireKeyChanged_) {
        emit OnKeyChanged(reason, pField, fields_);
        if (!self) return true;
    }
    if (fireRecordChanged_) {
        emit OnRecordChanged(reason, pField, fields_);
        if (!self) return true;
    }
    // The shared list is copied because a child's handlers can activate or deactivate sources. The
    // contains check skips children that left the list during the loop.
    if (keyChange && active())
        for (KestavDataSource* child : QList<KestavDataSource*>(activeSources()))
            if (child->parent_ == this && activeSources().contains(child)) child->followParent();
    return true;
}

// The child takes the parent's key-0 values into its inherited key segments
// (the leading segments of its own key 0) and starts a new record under them.
void KestavDataSource::followParent() {
    // Returns quietly unless this source has a parent and both are active.
    if (!parent_ || !parent_->active() || !active()) return;
    {
        ViewInstance& p = *parent_->engine_;
        ViewInstance& c = *engine_;
        const std::vector<int32_t> parentKey = p.keyFields(0);
        const std::vector<int32_t> childKey = c.keyFields(0);
        // Segments are copied pairwise up to the shorter key. With parent key 0 on fields {1,2}
        // and child key 0 on {1,2,3}, child fields 1 and 2 get the parent's values. Only values
        // that differ are written.
        for (size_t i = 0; i < parentKey.size() && i < childKey.size(); ++i) {
            const QByteArray v = p.getBytes(parentKey[i]);
            if (c.getBytes(childKey[i]) != v) c.putBytes(childKey[i], v, false);
        }
        // After the key values are in place, the child's record is started anew with Init.
        c.require(c.op(KV_OP_INIT), QStringLiteral("Init"));
    }
    const QPointer<KestavDataSource> self(this);
    if (fireKeyChanged_) {
        emit OnKeyChanged(ReasonParentMoved, nullptr, fields_);
        if (!self) return;
    }
    if (fireRecordChanged_) {
        emit OnRecordChanged(ReasonParentMoved, nullptr, fields_);
        if (!self) return;
    }
    // A handler may have deactivated this source. Then its children are not moved.
    if (!active()) return;
    // Grandchildren follow recursively. The list is copied and membership is checked for the same
    // reason as in change.
    for (KestavDataSource* child : QList<KestavDataSource*>(activeSources()))
        if (child->parent_ == this && activeSources().contains(child)) child->followParent();
}

// ---- record operations ---------------------------------------------------------------------

namespace {
// Runs one view operation with a record number. Failure goes through require, so the caller only
// ever sees true.
template <typename E>
bool plain(E& e, int32_t op, const char* what, int32_t number = 0) {
    e.require(e.op(op, number), QString::fromLatin1(what));
    return true;
}
}  // namespace

void KestavDataSource::Init() {
    // Checked here as well as inside change, so an inactive source fails before any event is
    // raised.
    requireActive("Init");
    change(ReasonInit, true, nullptr, "Init", [&](ViewInstance& e) { return plain(e, KV_OP_INIT, "Init"); });
}

void KestavDataSource::RecordClear() {
    requireActive("RecordClear");
    change(ReasonInit, true, nullptr, "RecordClear", [&](ViewInstance& e) { return plain(e, KV_OP_RECORD_CLEAR, "RecordClear"); });
}

void KestavDataSource::RecordGenerate(bool insert) {
    requireActive("RecordGenerate");
    change(ReasonInit, true, nullptr, "RecordGenerate", [&](ViewInstance& e) { return plain(e, KV_OP_RECORD_GENERATE, "RecordGenerate", insert ? 1 : 0); });
}

bool KestavDataSource::Read() {
    requireActive("Read");
    return change(ReasonRead, true, nullptr, "Read", [&](ViewInstance& e) { return e.read(); });
}

void KestavDataSource::Insert() {
    requireActive("Insert");
    // The rights check runs before change, so a refused write raises no event at all.
    requireWritable("Insert", 1);
    // Insert, Update, Delete and Post are not key changes. Only the record events fire, and
    // children do not follow.
    change(ReasonInsert, false, nullptr, "Insert", [&](ViewInstance& e) { return plain(e, KV_OP_INSERT, "Insert"); });
}

void KestavDataSource::Update() {
    requireActive("Update");
    // Bit 2 is the update right.
    requireWritable("Update", 2);
    change(ReasonUpdate, false, nullptr, "Update", [&](ViewInstance& e) { return plain(e, KV_OP_UPDATE, "Update"); });
}

void KestavDataSource::Delete() {
    requireActive("Delete");
    // Bit 4 is the delete right.
    requireWritable("Delete", 4);
    change(ReasonDelete, false, nullptr, "Delete", [&](ViewInstance& e) { return plain(e, KV_OP_DELETE, "Delete"); });
}

void KestavDataSource::Post() {
    requireActive("Post");
    // Rights 0 asks for no bit, so only InstanceReadonly can refuse Post.
    requireWritable("Post", 0);
    change(ReasonPost, false, nullptr, "Post", [&](ViewInstance& e) { return plain(e, KV_OP_POST, "Post"); });
}

void KestavDataSource::Cancel() {
    requireActive("Cancel");
    change(ReasonInit, true, nullptr, "Cancel", [&](ViewInstance& e) { return plain(e, KV_OP_CANCEL, "Cancel"); });
}

void KestavDataSource::Verify() {
    // Verify raises no events and checks no rights.
    ViewInstance& e = requireActive("Verify");
    plain(e, KV_OP_VERIFY, "Verify");
}

void KestavDataSource::Process() {
    ViewInstance& e = requireActive("Process");
    // Needs all three rights (7). A session holding only insert and update (3) is refused, since 3
    // & 7 is 3, not 7.
    requireWritable("Process", 1 | 2 | 4);
    plain(e, KV_OP_PROCESS, "Process");
}

void KestavDataSource::Browse(const QString& filter, bool ascending) {
    requireActive("Browse").browse(filter, ascending);
    // A new browse changes which record has which number.
    recordMarks_.clear();
}

bool KestavDataSource::GoTop() {
    requireActive("GoTop");
    return change(ReasonGoTop, true, nullptr, "GoTop", [&](ViewInstance& e) { return e.goTop(); });
}

bool KestavDataSource::GoNext() {
    requireActive("GoNext");
    return change(ReasonGoNext, true, nullptr, "GoNext", [&](ViewInstance& e) { return e.goNext(); });
}

bool KestavDataSource::GoPrev() {
    requireActive("GoPrev");
    return change(ReasonGoPrev, true, nullptr, "GoPrev", [&](ViewInstance& e) { return e.goPrev(); });
}

bool KestavDataSource::GoBottom() {
    requireActive("GoBottom");
    return change(ReasonGoBottom, true, nullptr, "GoBottom", [&](ViewInstance& e) { return e.goBottom(); });
}

bool KestavDataSource::Fetch() {
    requireActive("Fetch");
    // Steps with the same goNext as GoNext; only the reason code handed to the events differs.
    return change(ReasonFetch, true, nullptr, "Fetch", [&](ViewInstance& e) { return e.goNext(); });
}

bool KestavDataSource::GoToBookMark(const QByteArray& mark) {
    requireActive("GoToBookMark");
    return change(ReasonBookmark, true, nullptr, "GoToBookMark", [&](ViewInstance& e) { return e.goToBookmark(mark); });
}

void KestavDataSource::SetFireEvents(bool fire) {
    fireRecordChanging_ = fireRecordChanged_ = fireKeyChanging_ = fireKeyChanged_ = fire;
}

bool KestavDataSource::exists() {
    int32_t v = 0;
    ViewInstance& e = requireActive("Exists");
    e.require(e.op(KV_OP_EXISTS, 0, 0, &v), QStringLiteral("Exists"));
    // The result must be exactly 1. dirty and unpostedRevisions accept any nonzero value.
    return v == 1;
}

bool KestavDataSource::dirty() {
    int32_t v = 0;
    ViewInstance& e = requireActive("Dirty");
    e.require(e.op(KV_OP_DIRTY, 0, 0, &v), QStringLiteral("Dirty"));
    return v != 0;
}

// Pending changes of level 1 (the only level the views keep).
bool KestavDataSource::unpostedRevisions() {
    int32_t v = 0;
    ViewInstance& e = requireActive("UnpostedRevisions");
    // Asks about level 1 through the record-number argument of op.
    e.require(e.op(KV_OP_REVISION_EXISTS, 0, 1, &v), QStringLiteral("UnpostedRevisions"));
    return v != 0;
}

int KestavDataSource::security() { return requireActive("Security").rights(); }

void KestavDataSource::setOrder(int key) {
    requireActive("Order").setOrder(key);
    // A new order renumbers the browse, so cached record numbers are dropped.
    recordMarks_.clear();
}

QByteArray KestavDataSource::recordBookMark() { return requireActive("RecordBookMark").bookmark(); }

QVariant KestavDataSource::fieldValue(int32_t number) { return requireActive("Reading a field").get(number); }

void KestavDataSource::putFieldValue(int32_t number, const QVariant& value, bool verify) {
    requireActive("Putting a field");
    KestavField* f = fields_->Item(number);
    // An unknown field number gives a null field. The put then counts as a non-key change and
    // raises only the record events.
    const bool key = f && f->isKey();
    // Told to the changing events, which may refuse the value.
    const QVariant before = beingPut_;
    beingPut_ = value;
    const auto restore = qScopeGuard([&] { beingPut_ = before; });
    // The result of change is ignored, so a put cancelled by a handler returns normally without
    // having changed anything.
    change(ReasonFieldPut, key, f, "Putting a field", [&](ViewInstance& e) {
        e.put(number, value, verify);
        return true;
    });
}

void KestavDataSource::restorePosition(const QByteArray& mark, bool hadRecord) {
    ViewInstance& e = *engine_;
    // Used by silently: goes back to the record that was current before, or to a new empty record
    // when there was none.
    if (hadRecord) e.goToBookmark(mark);
    else e.op(KV_OP_INIT);
}

// A write is checked against the session's rights on the view before any
// event runs, whoever calls: a button hidden from a user is no right.
void KestavDataSource::requireWritable(const char* what, int32_t rights) const {
    const QString name = objectName().isEmpty() ? viewId_ : objectName();
    // InstanceReadonly refuses every write, even one asking for no rights.
    if (instReadonly_)
        throw UiError(KV_NO_RIGHT, kSource,
                      QStringLiteral("%1 is refused: the data source %2 is read-only (InstanceReadonly).")
                          .arg(QLatin1String(what), name));
    // Every asked bit must be held. Update asks for 2; with view rights 5 (1|4), 5 & 2 is 0, so it
    // is refused.
    if (rights == 0 || (engine_->rights() & rights) == rights) return;
    // The message names the session's user and company when the link has a session.
    KvSession* s = link_ ? link_->session() : nullptr;
    throw UiError(KV_NO_RIGHT, kSource,
                  QStringLiteral("%1 is refused: %2 has no right to change %3 (view %4) in company %5. Nothing was "
                                 "changed. Ask your system administrator for the right.")
                      .arg(QLatin1String(what), s ? QString::fromLatin1(s->user) : QStringLiteral("the user"),
                           displayName(), viewId_, s ? QString::fromLatin1(s->company) : QString()));
}

int32_t KestavDataSource::openFlags() const {
    // -1 asks for a plain open when nothing is set.
    if (!instUnvalidated_ && !instUnrevisioned_ && instPrefetch_ <= 0) return -1;
    // Prefetch keeps its low six bits. 10 stays 10, and 70 becomes 6. With unvalidated also set,
    // 10 gives 10 | 256 = 266.
    int32_t flags = instPrefetch_ > 0 ? (instPrefetch_ & 0x3F) : 0;
    if (instUnrevisioned_) flags |= 1 << 7;
    if (instUnvalidated_) flags |= 1 << 8;
    return flags;
}

// Null when there is no link, or when the link's parent is not a KestavSession.
KestavSession* KestavDataSource::dsSession() const { return link_ ? qobject_cast<KestavSession*>(link_->parent()) : nullptr; }

QStringList KestavDataSource::compositeNames() {
    // An inactive source answers an empty list instead of throwing.
    return active() ? engine_->composedViewIds() : QStringList();
}

KestavDSKeys* KestavDataSource::keys() {
    ViewInstance& e = requireActive("Keys");
    // Built once, on first access, from the instance's key count and key fields. Deactivation
    // deletes it, so the next activation builds it again.
    if (!keys_) {
        keys_ = new KestavDSKeys(this);
        const int32_t n = e.keyCount();
        for (int32_t k = 0; k < n; ++k) {
            QVariantList ids;
            for (int32_t f : e.keyFields(k)) ids << f;
            keys_->add(new KestavDSKey(k, e.keyName(k), ids, keys_));
        }
    }
    return keys_;
}

KestavView* KestavDataSource::view() {
    ViewInstance& e = requireActive("View");
    // Created lazily and cached until deactivation, like the key list.
    if (!view_) view_ = new KestavView(&e, this);
    return view_;
}

// 1: a view over tables; 0: a process view (no fields to keep records in).
int KestavDataSource::viewType() const { return engine_ && !engine_->fields().empty() ? 1 : 0; }

bool KestavDataSource::ReadLock() {
    requireActive("ReadLock");
    return change(ReasonRead, true, nullptr, "ReadLock", [&](ViewInstance& e) {
        const KvStatus st = e.op(KV_OP_READ_LOCK);
        // A missing record answers false. Other non-success statuses go to require.
        if (st == KV_NOT_FOUND) return false;
        e.require(st, QStringLiteral("ReadLock"));
        return true;
    });
}

bool KestavDataSource::FetchLock() {
    requireActive("FetchLock");
    return change(ReasonFetch, true, nullptr, "FetchLock", [&](ViewInstance& e) {
        const KvStatus st = e.op(KV_OP_FETCH_LOCK);
        // Reaching the end of the range answers false, not an error.
        if (ViewInstance::isEndOfRange(st)) return false;
        e.require(st, QStringLiteral("FetchLock"));
        return true;
    });
}

void KestavDataSource::UnLockView() {
    ViewInstance& e = requireActive("UnLockView");
    e.require(e.op(KV_OP_UNLOCK), QStringLiteral("UnLockView"));
}

// Every record of the view's tables goes; the view asks for the delete right.
void KestavDataSource::TableEmpty() {
    requireActive("TableEmpty");
    // Needs the delete right.
    requireWritable("TableEmpty", 4);
    change(ReasonInit, true, nullptr, "TableEmpty", [&](ViewInstance& e) {
        e.require(e.op(KV_OP_TABLE_EMPTY), QStringLiteral("TableEmpty"));
        // After emptying, the current record is a new empty one.
        e.require(e.op(KV_OP_INIT), QStringLiteral("Init"));
        // Cleared here because change keeps record numbers for ReasonInit.
        recordMarks_.clear();
        return true;
    });
}

// A new record whose key-0 fields hold the bookmark's values.
void KestavDataSource::InitPrimaryKeyFields(const QByteArray& bookmark) {
    // An unusable bookmark is refused before any event fires.
    requireActive("InitPrimaryKeyFields").requireBookmark(bookmark);  // refused before any event
    change(ReasonInit, true, nullptr, "InitPrimaryKeyFields", [&](ViewInstance& e) {
        e.require(e.op(KV_OP_INIT), QStringLiteral("Init"));
        e.putBookmark(bookmark);
        return true;
    });
}

QVariantList KestavDataSource::BlkGet(const QVariant& fieldIds) {
    ViewInstance& e = requireActive("BlkGet");
    QVariantList out;
    // Reads each value directly, with no events.
    for (int32_t id : idList(fieldIds)) out << e.get(id);
    return out;
}

QObjectList KestavDataSource::BlkGetFields(const QVariant& fieldIds) {
    requireActive("BlkGetFields");
    QObjectList out;
    for (int32_t id : idList(fieldIds)) {
        KestavField* f = fields_->Item(id);
        // One unknown ID fails the whole call, before any field is returned.
        if (!f) throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("The view %1 has no field %2.").arg(viewId_).arg(id));
        out << f;
    }
    return out;
}

void KestavDataSource::BlkPut(const QVariant& fieldIds, const QVariant& values, bool verify) {
    requireActive("BlkPut");
    const std::vector<int32_t> ids = idList(fieldIds);
    // A list or string list gives one value per element; anything else is one value.
    const QVariantList vals = values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList
                                  ? values.toList()
                                  : QVariantList{values};
    // With IDs {1,2} and the single value "x", the sizes are 1 and 2 and the call throws before
    // anything is put.
    if (vals.size() != static_cast<qsizetype>(ids.size()))
        throw UiError(KV_INVALID_ARGUMENT, kSource,
                      QStringLiteral("BlkPut was given %1 field IDs but %2 values; give one value per field.")
                          .arg(ids.size()).arg(vals.size()));
    // Each value goes through putFieldValue, so each put raises its own events. A put cancelled by
    // a handler does not stop the later ones.
    for (size_t i = 0; i < ids.size(); ++i) putFieldValue(ids[i], vals[static_cast<qsizetype>(i)], verify);
}

KestavDataSource* KestavDataSource::CloneEx(bool activate) {
    // The clone is a QObject child of this data source and is deleted with it. Its parent, compose
    // list and lookups are left empty.
    auto* c = new KestavDataSource(this);
    c->setObjectName(objectName());
    c->viewId_ = viewId_;
    c->link_ = link_;
    c->fireRecordChanging_ = fireRecordChanging_;
    c->fireRecordChanged_ = fireRecordChanged_;
    c->fireKeyChanging_ = fireKeyChanging_;
    c->fireKeyChanged_ = fireKeyChanged_;
    c->instReadonly_ = instReadonly_;
    c->instUnvalidated_ = instUnvalidated_;
    c->instUnrevisioned_ = instUnrevisioned_;
    c->instPrefetch_ = instPrefetch_;
    c->description_ = description_;
    c->programName_ = programName_;
    c->propertyFilter_ = propertyFilter_;
    // Without activation the clone only carries the settings copied above.
    if (!activate) return c;
    try {
        c->setActive(true);
        if (active()) {
            // Order 0 is left as it is; any other order is copied before browsing with this
            // source's filter and direction.
            if (engine_->order() != 0) c->engine_->setOrder(engine_->order());
            c->engine_->browse(engine_->browseFilter(), engine_->browseAscending());
            // The clone moves to this source's current record only when there is one.
            if (exists()) c->engine_->goToBookmark(recordBookMark());
        }
    } catch (...) {
        // A clone that failed to activate is deleted before the exception goes on to the caller.
        delete c;
        throw;
    }
    return c;
}

KestavView* KestavDataSource::GetComposedView(const QString& name) {
    ViewInstance& e = requireActive("GetComposedView");
    const QString id = name.trimmed().toUpper();
    // Only views named in the compose list are searched.
    if (!composeIds_.contains(id)) return nullptr;
    // Takes the first match on the same link. Unlike recompose, it does not prefer the parent or a
    // child.
    for (KestavDataSource* ds : activeSources())
        if (ds != this && ds->viewId_ == id && ds->engine_->link() == e.link()) return ds->view();
    return nullptr;
}

void KestavDataSource::RevisionCancel(int level) {
    requireActive("RevisionCancel");
    // Dropping pending changes needs no rights and is not a key change.
    change(ReasonRevisionCancel, false, nullptr, "RevisionCancel", [&](ViewInstance& e) {
        e.require(e.op(KV_OP_REVISION_CANCEL, 0, level), QStringLiteral("RevisionCancel"));
        return true;
    });
}

void KestavDataSource::RevisionPost(int level) {
    requireActive("RevisionPost");
    // Only the read-only setting can refuse this; no rights bit is asked.
    requireWritable("RevisionPost", 0);
    change(ReasonPost, false, nullptr, "RevisionPost", [&](ViewInstance& e) {
        e.require(e.op(KV_OP_REVISION_POST, 0, level), QStringLiteral("RevisionPost"));
        return true;
    });
}

bool KestavDataSource::RevisionExists(int level) {
    int32_t v = 0;
    ViewInstance& e = requireActive("RevisionExists");
    e.require(e.op(KV_OP_REVISION_EXISTS, 0, level, &v), QStringLiteral("RevisionExists"));
    return v != 0;
}

// Whether changes of the level are pending and not yet posted.
bool KestavDataSource::RevisionUnposted(int level) {
    int32_t count = 0;
    ViewInstance& e = requireActive("RevisionUnposted");
    // requireActive has already run, so an inactive source throws even here. Any level other than
    // 1 answers false without asking the view.
    if (level != 1) return false;  // the views keep one level of pending changes
    e.require(e.op(KV_OP_REVISION_UNPOSTED, 0, 0, nullptr, &count), QStringLiteral("RevisionUnposted"));
    return count > 0;
}

// ---- lookups -------------------------------------------------------------------------------

int KestavDataSource::RegisterLookup(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                                     int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId) {
    return registerLookup(sourceFieldIds, targetViewId, targetOrder, targetDBLinkType, targetFieldIds,
                          targetLookupFieldId, -1);
}

int KestavDataSource::RegisterLookupInstance(const QVariant& sourceFieldIds, const QString& targetViewId,
                                             int targetOrder, int targetDBLinkType, const QVariant& targetFieldIds,
                                             int targetLookupFieldId, const QVariant& /*readOnly*/,
                                             const QVariant& unvalidated, const QVariant& unrevisioned,
                                             const QVariant& /*nonheritable*/, const QVariant& prefetch,
                                             const QVariant& /*rawPut*/, const QVariant& /*noncascading*/,
                                             const QVariant& /*extra*/) {
    // A lookup only reads, so ReadOnly holds anyway; the other options
    // without a switch in the view's open change nothing for a lookup.
    int32_t flags = 0;
    // The same bit layout as openFlags. Prefetch 3 with unvalidated gives 3 | 256 = 259.
    if (prefetch.isValid() && prefetch.toInt() > 0) flags |= prefetch.toInt() & 0x3F;
    if (unrevisioned.isValid() && unrevisioned.toBool()) flags |= 1 << 7;
    if (unvalidated.isValid() && unvalidated.toBool()) flags |= 1 << 8;
    // No option set gives 0, which becomes -1, a plain open.
    return registerLookup(sourceFieldIds, targetViewId, targetOrder, targetDBLinkType, targetFieldIds,
                          targetLookupFieldId, flags == 0 ? -1 : flags);
}

int KestavDataSource::registerLookup(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                                     int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId,
                                     int32_t flags) {
    requireActive("RegisterLookup");
    // Only link type 1 is accepted.
    if (targetDBLinkType != 1)
        throw UiError(KV_NOT_SUPPORTED, kSource, QStringLiteral("Lookups reach views on the company link (type 1) only."));
    auto l = std::make_shared<Lookup>();
    l->source = idList(sourceFieldIds);
    l->target = idList(targetFieldIds);
    l->lookupField = targetLookupFieldId;
    l->order = targetOrder;
    // The size check runs before the target view is opened, so a refused lookup opens nothing.
    if (l->source.size() != l->target.size())
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("A lookup needs as many source fields as target fields."));
    // The lookup has its own instance on this source's link, separate from engine_.
    l->view = std::make_unique<ViewInstance>(link_->session(), link_->link(), targetViewId);
    l->view->open(flags);
    if (targetOrder != 0) l->view->setOrder(targetOrder);
    // Cookies start at 1 and only grow. A lookup that failed to open uses up no cookie.
    const int cookie = nextCookie_++;
    lookups_.insert(cookie, l);
    return cookie;
}

QVariant KestavDataSource::GetLookupValue(int cookie) {
    ViewInstance& e = requireActive("GetLookupValue");
    // QHash::value gives a null pointer for an unknown cookie.
    auto l = lookups_.value(cookie);
    if (!l) throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("No lookup is registered under cookie %1.").arg(cookie));
    l->view->op(KV_OP_INIT);
    // Pairs source and target by position. With source {4} and target {1}, this record's field 4
    // becomes the target's field 1 before the read.
    for (size_t i = 0; i < l->source.size(); ++i) l->view->put(l->target[i], e.get(l->source[i]), false);
    // When no target record is found, the answer is an invalid QVariant.
    if (!l->view->read()) return {};
    return l->view->get(l->lookupField);
}

// An unknown cookie is ignored. Removing the entry drops the hash's owning pointer, so the lookup
// is freed once nothing else holds it.
void KestavDataSource::UnregisterLookup(int cookie) { lookups_.remove(cookie); }

}  // namespace kv::ui
