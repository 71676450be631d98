// KestavDataSource: the non-visual data source control over one view
// instance.  It opens and composes the view when it becomes Active, moves
// over the records, puts and gets field values and raises the change events
// around every operation that changes the current record or its key.
//
// Events (Qt signals, direct connections):
//   OnRecordChanging(reason, int* pStatus, field, fields)  before; *pStatus = 1 cancels
//   OnKeyChanging(reason, int* pStatus, field, fields)     before a key change; likewise
//   OnKeyChanged(reason, field, fields)                    after a key change
//   OnRecordChanged(reason, field, fields)                 after a change
//   OnActivate(active)
// A cancelled operation does not reach the view and raises no "changed"
// event.  Reason codes: see the Reason enum and docs/ui-components.md.
//
// Parent and composition: a data source whose ParentDataSource is set takes
// the parent's key: when the parent's current record or key changes, the
// child puts the parent's key-0 values into its inherited key segments,
// clears its record and raises reason 13.  ComposeViewIDs names the views
// (of other active data sources on the same link) that its view composes
// with; every activation and deactivation composes the partners again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "kestav_fields.h"
#include "kestav_dblink.h"
#include "view_instance.h"

namespace kv::ui {

class KestavDataSource : public QObject, public FieldHost {
    Q_OBJECT
    Q_PROPERTY(QString ViewID READ viewId WRITE setViewId)
    Q_PROPERTY(kv::ui::KestavDataSource* ParentDataSource READ parentDataSource WRITE setParentDataSource)
    Q_PROPERTY(QString ComposeViewIDs READ composeViewIds WRITE setComposeViewIds)
    Q_PROPERTY(kv::ui::KestavDBLink* DBLink READ dbLink WRITE setDbLink)
    Q_PROPERTY(bool Active READ active WRITE setActive)
    Q_PROPERTY(kv::ui::KestavFields* Fields READ fields CONSTANT)
    Q_PROPERTY(bool Exists READ exists)
    Q_PROPERTY(bool Dirty READ dirty)
    Q_PROPERTY(bool UnpostedRevisions READ unpostedRevisions)
    Q_PROPERTY(int Security READ security)
    Q_PROPERTY(int Order READ order WRITE setOrder)
    Q_PROPERTY(QString BrowseFilter READ browseFilter)
    Q_PROPERTY(bool BrowseAscending READ browseAscending)
    Q_PROPERTY(QByteArray RecordBookMark READ recordBookMark)
    Q_PROPERTY(int LastReturnCode READ lastReturnCode)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(bool FireOnRecordChanging MEMBER fireRecordChanging_)
    Q_PROPERTY(bool FireOnRecordChanged MEMBER fireRecordChanged_)
    Q_PROPERTY(bool FireOnKeyChanging MEMBER fireKeyChanging_)
    Q_PROPERTY(bool FireOnKeyChanged MEMBER fireKeyChanged_)
public:
    enum Reason {
        ReasonInit = 0,          // Init, RecordClear, RecordGenerate, Cancel: a new, empty record
        ReasonInsert = 1,        // Insert stored the record
        ReasonDelete = 2,        // Delete
        ReasonRead = 3,          // Read found the record
        ReasonGoTop = 5,
        ReasonGoNext = 6,
        ReasonFieldPut = 7,      // one field's value put (pField)
        ReasonGoPrev = 8,
        ReasonGoBottom = 9,
        ReasonBookmark = 10,     // GoToBookMark: a record reached by its key
        ReasonFetch = 11,
        ReasonParentMoved = 13,  // the parent's key changed; this record follows it
        ReasonUpdate = 14,       // Update stored the record
        ReasonPost = 15          // Post stored the pending changes
    };
    Q_ENUM(Reason)

    explicit KestavDataSource(QObject* parent = nullptr);
    ~KestavDataSource() override;

    QString viewId() const { return viewId_; }
    void setViewId(const QString& id);
    KestavDataSource* parentDataSource() const { return parent_; }
    void setParentDataSource(KestavDataSource* p) { parent_ = p; }
    QString composeViewIds() const { return composeIds_.join(QLatin1Char(',')); }
    void setComposeViewIds(const QString& ids);
    KestavDBLink* dbLink() const { return link_; }
    void setDbLink(KestavDBLink* link);
    bool active() const { return engine_ && engine_->isOpen(); }
    // true opens and composes the view; false closes it.  Throws UiError.
    void setActive(bool on);
    KestavFields* fields() const { return fields_; }
    bool exists();
    bool dirty();
    bool unpostedRevisions();
    int security();
    int order() const { return engine_ ? engine_->order() : 0; }
    void setOrder(int key);
    QString browseFilter() const { return engine_ ? engine_->browseFilter() : QString(); }
    bool browseAscending() const { return engine_ ? engine_->browseAscending() : true; }
    QByteArray recordBookMark();
    int lastReturnCode() const { return engine_ ? engine_->lastStatus() : 0; }
    QString name() const { return objectName(); }

    Q_INVOKABLE void Init();
    Q_INVOKABLE void RecordClear();
    Q_INVOKABLE void RecordGenerate(bool insert);
    Q_INVOKABLE bool Read();
    Q_INVOKABLE void Insert();
    Q_INVOKABLE void Update();
    Q_INVOKABLE void Delete();
    Q_INVOKABLE void Post();
    Q_INVOKABLE void Cancel();
    Q_INVOKABLE void Verify();
    Q_INVOKABLE void Process();
    Q_INVOKABLE void Browse(const QString& filter, bool ascending);
    Q_INVOKABLE bool GoTop();
    Q_INVOKABLE bool GoNext();
    Q_INVOKABLE bool GoPrev();
    Q_INVOKABLE bool GoBottom();
    Q_INVOKABLE bool Fetch();
    Q_INVOKABLE bool GoToBookMark(const QByteArray& mark);
    Q_INVOKABLE void SetFireEvents(bool fire);

    // Lookups: the value of targetLookupField of the target view's record
    // whose key (in targetOrder) is made of this record's source fields.
    Q_INVOKABLE int RegisterLookup(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                                   int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId);
    Q_INVOKABLE QVariant GetLookupValue(int cookie);
    Q_INVOKABLE void UnregisterLookup(int cookie);

    // FieldHost
    ViewInstance* engine() const override { return engine_.get(); }
    QVariant fieldValue(int32_t number) override;
    void putFieldValue(int32_t number, const QVariant& value, bool verify) override;

    // Reading rows for a grid without raising events: runs body with the
    // events off and puts the current record back afterwards.
    template <typename F>
    void silently(F&& body);
    void restorePosition(const QByteArray& mark, bool hadRecord);

signals:
    void OnRecordChanging(int eReason, int* pStatus, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnRecordChanged(int eReason, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnKeyChanging(int eReason, int* pStatus, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnKeyChanged(int eReason, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnActivate(bool bActive);

private:
    struct Lookup {
        std::vector<int32_t> source;
        std::vector<int32_t> target;
        int32_t lookupField = 0;
        int32_t order = 0;
        std::unique_ptr<ViewInstance> view;
    };
    ViewInstance& requireActive(const char* what) const;
    // Raises the changing events, runs op unless cancelled, raises the changed
    // events and lets the children follow.  Answers false when cancelled or
    // when op answered false.
    template <typename Op>
    bool change(int reason, bool keyChange, KestavField* field, Op&& op);
    void followParent();
    void composeWithPartners();
    static void recompose(KestavDataSource* ds);

    QString viewId_;
    QPointer<KestavDataSource> parent_;
    QStringList composeIds_;
    QPointer<KestavDBLink> link_;
    std::unique_ptr<ViewInstance> engine_;
    KestavFields* fields_;
    bool fireRecordChanging_ = true;
    bool fireRecordChanged_ = true;
    bool fireKeyChanging_ = true;
    bool fireKeyChanged_ = true;
    QHash<int, std::shared_ptr<Lookup>> lookups_;
    int nextCookie_ = 1;
};

template <typename F>
void KestavDataSource::silently(F&& body) {
    ViewInstance& e = requireActive("Reading rows");
    int32_t exists = 0;
    const bool hadRecord = e.op(KV_OP_EXISTS, 0, 0, &exists) == 0 && exists == 1;
    const QByteArray mark = hadRecord ? e.bookmark() : QByteArray();
    try {
        body(e);
    } catch (...) {
        restorePosition(mark, hadRecord);
        throw;
    }
    restorePosition(mark, hadRecord);
}

}  // namespace kv::ui
