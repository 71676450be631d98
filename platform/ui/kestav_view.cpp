// KestavView: a view instance for a UI's own reads and writes.
#include "kestav_view.h"

namespace kv::ui {

// Owning constructor. owned_ is declared before engine_, so it is built first and engine_ can take
// its pointer. The view is opened before the fields are rebuilt, so the field list is read from an
// open view.
KestavView::KestavView(KvSession* session, KvLink link, const QString& viewId, int32_t flags, QObject* parent)
    : QObject(parent), owned_(std::make_unique<ViewInstance>(session, link, viewId)), engine_(owned_.get()),
      fields_(new KestavFields(this, this)) {
    setObjectName(engine_->viewId());
    engine_->open(flags);
    fields_->rebuild();
}

// owned_ stays empty here, so destroying this object leaves the borrowed instance alone. No open
// call is made; the fields are rebuilt from the instance as the owner left it.
KestavView::KestavView(ViewInstance* borrowed, QObject* parent)
    : QObject(parent), engine_(borrowed), fields_(new KestavFields(this, this)) {
    setObjectName(engine_->viewId());
    fields_->rebuild();
}

KestavView::~KestavView() = default;

// Every operation without an output value goes through here: the status from op is passed to
// require together with the operation's name.
void KestavView::simple(int32_t op, const QString& what, int32_t number) {
    engine_->require(engine_->op(op, number), what);
}

// Only a value of exactly 1 counts as existing, whereas Dirty and RevisionExists treat any nonzero
// value as true.
bool KestavView::exists() {
    int32_t v = 0;
    engine_->require(engine_->op(KV_OP_EXISTS, 0, 0, &v), QStringLiteral("Exists"));
    return v == 1;
}

bool KestavView::dirty() {
    int32_t v = 0;
    engine_->require(engine_->op(KV_OP_DIRTY, 0, 0, &v), QStringLiteral("Dirty"));
    return v != 0;
}

void KestavView::Browse(const QString& filter, bool ascending) { engine_->browse(filter, ascending); }
void KestavView::Init() { simple(KV_OP_INIT, QStringLiteral("Init")); }
// Mode bit 0 set asks for a record prepared for an insert.
void KestavView::RecordGenerate(bool insert) { simple(KV_OP_RECORD_GENERATE, QStringLiteral("RecordGenerate"), insert ? 1 : 0); }
void KestavView::RecordClear() { simple(KV_OP_RECORD_CLEAR, QStringLiteral("RecordClear")); }
void KestavView::Insert() { simple(KV_OP_INSERT, QStringLiteral("Insert")); }
void KestavView::Update() { simple(KV_OP_UPDATE, QStringLiteral("Update")); }
void KestavView::Delete() { simple(KV_OP_DELETE, QStringLiteral("Delete")); }
void KestavView::Verify() { simple(KV_OP_VERIFY, QStringLiteral("Verify")); }
void KestavView::Post() { simple(KV_OP_POST, QStringLiteral("Post")); }
void KestavView::Cancel() { simple(KV_OP_CANCEL, QStringLiteral("Cancel")); }
void KestavView::Process() { simple(KV_OP_PROCESS, QStringLiteral("Process")); }

bool KestavView::RevisionExists(int level) {
    int32_t v = 0;
    engine_->require(engine_->op(KV_OP_REVISION_EXISTS, 0, level, &v), QStringLiteral("RevisionExists"));
    return v != 0;
}

// Example: a view with three composed IDs given the views {a, b} receives {a, b, null}. If more
// views are given than there are slots, all of them are still passed.
void KestavView::Compose(const QList<KestavView*>& views) {
    std::vector<KvComposePair> pairs;
    for (KestavView* v : views)
        pairs.push_back(v ? KvComposePair{v->engine()->routine(), v->engine()->instance()} : KvComposePair{nullptr, nullptr});
    // The view reads one pair per slot: pad to the number of its slots.
    const auto slotCount = static_cast<size_t>(engine_->composedViewIds().size());
    while (pairs.size() < slotCount) pairs.push_back({nullptr, nullptr});
    engine_->require(engine_->op(KV_OP_COMPOSE, 0, 0, pairs.data()), QStringLiteral("Compose"));
}

void KestavView::putFieldValue(int32_t number, const QVariant& value, bool verify) {
    engine_->put(number, value, verify);
}

}  // namespace kv::ui
