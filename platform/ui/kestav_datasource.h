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
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

#include "kestav_fields.h"
#include "kestav_dblink.h"
#include "view_instance.h"

namespace kv::ui {

class KestavSession;
Q_MOC_INCLUDE("kestav_session.h")

// The keys of a data source's view: Count, and Item(n) for key n (0-based
// as the view numbers them) with its name and field IDs.
class KestavDSKey : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER id_ CONSTANT)
    Q_PROPERTY(QString Name MEMBER name_ CONSTANT)
    Q_PROPERTY(QVariantList FieldIDs MEMBER fieldIds_ CONSTANT)
public:
    KestavDSKey(int id, QString name, QVariantList fieldIds, QObject* parent)
        : QObject(parent), id_(id), name_(std::move(name)), fieldIds_(std::move(fieldIds)) {}

private:
    int id_;
    QString name_;
    QVariantList fieldIds_;
};

class KestavDSKeys : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ count)
public:
    using QObject::QObject;
    int count() const { return static_cast<int>(keys_.size()); }
    // Null when there is no such key.
    Q_INVOKABLE kv::ui::KestavDSKey* Item(int key) const {
        return key >= 0 && key < count() ? keys_[static_cast<size_t>(key)] : nullptr;
    }
    void add(KestavDSKey* k) { keys_.push_back(k); }

private:
    std::vector<KestavDSKey*> keys_;
};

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
    // Settings of the instance the data source opens (see openFlags()).
    Q_PROPERTY(bool InstanceReadonly MEMBER instReadonly_)
    Q_PROPERTY(bool InstanceUnvalidated MEMBER instUnvalidated_)
    Q_PROPERTY(bool InstanceUnrevisioned MEMBER instUnrevisioned_)
    Q_PROPERTY(bool InstanceNonheritable MEMBER instNonheritable_)
    Q_PROPERTY(bool InstanceNotify MEMBER instNotify_)
    Q_PROPERTY(int InstancePrefetch MEMBER instPrefetch_)
    Q_PROPERTY(QVariant InstanceExtra MEMBER instExtra_)
    Q_PROPERTY(int InstanceSecurity READ security)
    // Descriptive settings, kept for the host and shown in error texts.
    Q_PROPERTY(QString Description MEMBER description_)
    Q_PROPERTY(QString DisplayName READ displayName)
    Q_PROPERTY(QString ProgramName MEMBER programName_)
    Q_PROPERTY(QString ParentName READ parentName)
    Q_PROPERTY(QString PropertyFilter MEMBER propertyFilter_)
    Q_PROPERTY(int ReferentialIntegrity MEMBER referentialIntegrity_)
    Q_PROPERTY(int SystemAccess MEMBER systemAccess_)
    Q_PROPERTY(bool UseOpenViewInstance MEMBER useOpenViewInstance_)
    Q_PROPERTY(bool UseProcessServer MEMBER useProcessServer_)
    Q_PROPERTY(bool UseRecordNumbering MEMBER useRecordNumbering_)
    Q_PROPERTY(int RecordNumber READ recordNumber)
    Q_PROPERTY(QStringList ComposeViewIDsArray READ composeViewIdList)
    Q_PROPERTY(QStringList CompositeNames READ compositeNames)
    Q_PROPERTY(int DBLinkType READ dbLinkType)
    Q_PROPERTY(int DBLinkFlag READ dbLinkFlag)
    Q_PROPERTY(kv::ui::KestavSession* DSSession READ dsSession)
    Q_PROPERTY(kv::ui::KestavDSKeys* Keys READ keys)
    Q_PROPERTY(kv::ui::KestavView* View READ view)
    Q_PROPERTY(int ViewType READ viewType)
    Q_PROPERTY(QDate TemplateDate READ templateDate)
    Q_PROPERTY(QString TemplateVersion READ templateVersion)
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
        ReasonPost = 15,         // Post stored the pending changes
        ReasonRecordNumber = 16, // GoToRecordNumber
        ReasonRevisionCancel = 17  // RevisionCancel dropped the pending changes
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
    QString displayName() const { return description_.isEmpty() ? name() : description_; }
    QString parentName() const { return parent_ ? parent_->name() : QString(); }
    QStringList composeViewIdList() const { return composeIds_; }
    QStringList compositeNames();
    int dbLinkType() const { return link_ ? 1 : 0; }  // the company link is the only kind
    int dbLinkFlag() const { return 0; }
    KestavSession* dsSession() const;
    KestavDSKeys* keys();
    KestavView* view();
    int viewType() const;
    QDate templateDate() const { return engine_ ? engine_->templateDate() : QDate(); }
    QString templateVersion() const { return engine_ ? engine_->templateVersion() : QString(); }
    int recordNumber();
    // The flags the view is opened with: prefetch (bits 0..5), unrevisioned
    // (bit 7), unvalidated (bit 8); -1 (a plain open) when none is set.
    int32_t openFlags() const;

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
    // While OnRecordChanging runs for a field put: the value being put
    // (the field still holds the old one).  Invalid otherwise.
    QVariant valueBeingPut() const { return beingPut_; }
    Q_INVOKABLE bool ReadLock();
    Q_INVOKABLE bool FetchLock();
    Q_INVOKABLE void UnLockView();
    Q_INVOKABLE void TableEmpty();
    Q_INVOKABLE void InitPrimaryKeyFields(const QByteArray& bookmark);

    // Several fields at once: values in the order of the IDs.  BlkPut puts
    // each value as a single Put would (events included).
    Q_INVOKABLE QVariantList BlkGet(const QVariant& fieldIds);
    Q_INVOKABLE QObjectList BlkGetFields(const QVariant& fieldIds);
    Q_INVOKABLE void BlkPut(const QVariant& fieldIds, const QVariant& values, bool verify);

    // A new data source over the same view and link with this one's order,
    // browse and instance settings but no parent or composition (its own
    // cursor); active when asked, and then on this one's current record.
    // The clone is parented to this data source.
    Q_INVOKABLE kv::ui::KestavDataSource* Clone() { return CloneEx(active()); }
    Q_INVOKABLE kv::ui::KestavDataSource* CloneEx(bool activate);

    // Filter operations: FilterSelect sets order and browse in one step
    // (origin 0: a selection that FilterFetch steps through; any other
    // origin: a plain browse), FilterFetch steps through it, FilterDelete
    // deletes every record the filter selects (strictness is passed to the
    // view, which keeps it for the platform's enumeration).
    Q_INVOKABLE void FilterSelect(const QString& filter, bool ascending, int order, int origin);
    Q_INVOKABLE bool FilterFetch(bool lock);
    Q_INVOKABLE void FilterDelete(const QString& filter, int strictness);
    // Browses again with PropertyFilter; true when a record was reached.
    Q_INVOKABLE bool ReloadPropertyFilter();

    // Record numbers: the 1-based position of a record in the current
    // browse, counted from its start; ResetRecordNumbers forgets the count
    // (after the records changed underneath).
    Q_INVOKABLE bool GoToRecordNumber(int number);
    Q_INVOKABLE void ResetRecordNumbers() { recordMarks_.clear(); }

    // Pending changes of a level (1 is the only level the views keep).
    Q_INVOKABLE void RevisionCancel(int level);
    Q_INVOKABLE void RevisionPost(int level);
    Q_INVOKABLE bool RevisionExists(int level);
    Q_INVOKABLE bool RevisionUnposted(int level);

    // The View object of the active data source on this link that shows the
    // composed view named (its view ID); none when there is none.
    Q_INVOKABLE kv::ui::KestavView* GetComposedView(const QString& name);

    // Lookups: the value of targetLookupField of the target view's record
    // whose key (in targetOrder) is made of this record's source fields.
    Q_INVOKABLE int RegisterLookup(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                                   int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId);
    // The same with the settings of the lookup's own instance; options the
    // platform has no switch for (ReadOnly, Nonheritable, RawPut,
    // Noncascading, extra) are accepted and kept.  A missing option
    // (an invalid QVariant) keeps its default.
    Q_INVOKABLE int RegisterLookupInstance(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                                           int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId,
                                           const QVariant& readOnly = {}, const QVariant& unvalidated = {},
                                           const QVariant& unrevisioned = {}, const QVariant& nonheritable = {},
                                           const QVariant& prefetch = {}, const QVariant& rawPut = {},
                                           const QVariant& noncascading = {}, const QVariant& extra = {});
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
    QVariant beingPut_;
    struct Lookup {
        std::vector<int32_t> source;
        std::vector<int32_t> target;
        int32_t lookupField = 0;
        int32_t order = 0;
        std::unique_ptr<ViewInstance> view;
    };
    ViewInstance& requireActive(const char* what) const;
    // Refuses (UiError KV_NO_RIGHT) a read-only data source, and a session
    // that lacks the view's rights bits (1 insert, 2 update, 4 delete; 0: none asked).
    void requireWritable(const char* what, int32_t rights) const;
    int registerLookup(const QVariant& sourceFieldIds, const QString& targetViewId, int targetOrder,
                       int targetDBLinkType, const QVariant& targetFieldIds, int targetLookupFieldId, int32_t flags);
    // Record numbering: bookmarks of the browse's records, from its start,
    // filled as far as asked (silently).
    bool fillRecordMarks(int upTo, const QByteArray& stopAt = {});
    // Raises the changing events, runs op unless cancelled, raises the changed
    // events and lets the children follow.  Answers false when cancelled or
    // when op answered false.  op gets the instance as it is after the
    // changing events; a handler that deactivated the data source makes the
    // operation fail (UiError naming what) instead of running on a freed
    // instance.
    bool change(int reason, bool keyChange, KestavField* field, const char* what,
                const std::function<bool(ViewInstance&)>& op);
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
    bool instReadonly_ = false, instUnvalidated_ = false, instUnrevisioned_ = false;
    bool instNonheritable_ = false, instNotify_ = false;
    int instPrefetch_ = 0;
    QVariant instExtra_;
    QString description_, programName_, propertyFilter_;
    int referentialIntegrity_ = 0, systemAccess_ = 0;
    bool useOpenViewInstance_ = false, useProcessServer_ = false, useRecordNumbering_ = false;
    std::vector<QByteArray> recordMarks_;
    bool recordMarksComplete_ = false;
    KestavDSKeys* keys_ = nullptr;
    KestavView* view_ = nullptr;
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
