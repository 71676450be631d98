// KESTAVDSControl: the automation wrapper of one data source of the UI,
// published to hosts and macros through UIDSControls.  Every member forwards
// to the same-named member of the wrapped KestavDataSource; the wrapper adds
// three things:
//   - unattached, every member does nothing and answers a neutral value
//     (false, 0, empty text, empty variant, no object), reporting nothing;
//   - a failure leaves as UiError whose description names the data source,
//     the member and its arguments (dsKestavErrorHandler, after the session's
//     pending errors were shown);
//   - the data source's five events are raised again under the same names
//     with the same arguments; pStatus stays a pointer, so a handler of the
//     wrapper's OnRecordChanging or OnKeyChanging that sets it to 1 cancels
//     the operation as a direct handler would.
#ifndef KV_TMPL_KESTAV_DSCONTROL_H
#define KV_TMPL_KESTAV_DSCONTROL_H

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "kestav_datasource.h"

namespace kv::tmpl {

// Publishes the wrapper to the meta-object system under the interface name _KESTAVDSControl; every
// property is read-only except seven with WRITE setters: the four Fire flags, Order,
// ReferentialIntegrity and SystemAccess.
class KESTAVDSControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVDSControl")
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(bool Active READ Active)
    Q_PROPERTY(bool BrowseAscending READ BrowseAscending)
    Q_PROPERTY(QString BrowseFilter READ BrowseFilter)
    Q_PROPERTY(QString ComposeViewIDs READ ComposeViewIDs)
    Q_PROPERTY(QVariant ComposeViewIDsArray READ ComposeViewIDsArray)
    Q_PROPERTY(QVariant CompositeNames READ CompositeNames)
    Q_PROPERTY(QObject* DBLink READ DBLink)
    Q_PROPERTY(int DBLinkFlag READ DBLinkFlag)
    Q_PROPERTY(int DBLinkType READ DBLinkType)
    Q_PROPERTY(QString Description READ Description)
    Q_PROPERTY(bool Dirty READ Dirty)
    Q_PROPERTY(QString DisplayName READ DisplayName)
    Q_PROPERTY(QObject* DSSession READ DSSession)
    Q_PROPERTY(bool Exists READ Exists)
    Q_PROPERTY(QObject* Fields READ Fields)
    Q_PROPERTY(bool FireOnKeyChanged READ FireOnKeyChanged WRITE setFireOnKeyChanged)
    Q_PROPERTY(bool FireOnKeyChanging READ FireOnKeyChanging WRITE setFireOnKeyChanging)
    Q_PROPERTY(bool FireOnRecordChanged READ FireOnRecordChanged WRITE setFireOnRecordChanged)
    Q_PROPERTY(bool FireOnRecordChanging READ FireOnRecordChanging WRITE setFireOnRecordChanging)
    Q_PROPERTY(QVariant InstanceExtra READ InstanceExtra)
    Q_PROPERTY(bool InstanceNonheritable READ InstanceNonheritable)
    Q_PROPERTY(bool InstanceNotify READ InstanceNotify)
    Q_PROPERTY(int InstancePrefetch READ InstancePrefetch)
    Q_PROPERTY(bool InstanceReadonly READ InstanceReadonly)
    Q_PROPERTY(int InstanceSecurity READ InstanceSecurity)
    Q_PROPERTY(bool InstanceUnrevisioned READ InstanceUnrevisioned)
    Q_PROPERTY(bool InstanceUnvalidated READ InstanceUnvalidated)
    Q_PROPERTY(QObject* Keys READ Keys)
    Q_PROPERTY(int LastReturnCode READ LastReturnCode)
    Q_PROPERTY(int Order READ Order WRITE setOrder)
    Q_PROPERTY(QString ParentName READ ParentName)
    Q_PROPERTY(QString ProgramName READ ProgramName)
    Q_PROPERTY(QString PropertyFilter READ PropertyFilter)
    Q_PROPERTY(QVariant RecordBookMark READ RecordBookMark)
    Q_PROPERTY(int RecordNumber READ RecordNumber)
    Q_PROPERTY(int ReferentialIntegrity READ ReferentialIntegrity WRITE setReferentialIntegrity)
    Q_PROPERTY(int Security READ Security)
    Q_PROPERTY(int SystemAccess READ SystemAccess WRITE setSystemAccess)
    Q_PROPERTY(QDate TemplateDate READ TemplateDate)
    Q_PROPERTY(QString TemplateVersion READ TemplateVersion)
    Q_PROPERTY(bool UnpostedRevisions READ UnpostedRevisions)
    Q_PROPERTY(bool UseOpenViewInstance READ UseOpenViewInstance)
    Q_PROPERTY(bool UseProcessServer READ UseProcessServer)
    Q_PROPERTY(bool UseRecordNumbering READ UseRecordNumbering)
    Q_PROPERTY(QObject* View READ View)
    Q_PROPERTY(QString ViewID READ ViewID)
    Q_PROPERTY(int ViewType READ ViewType)

public:
    using DataSource = kv::ui::KestavDataSource;
    // Starts with ds_ null, so until SetupInstance attaches a data source every member takes the
    // unattached path.
    explicit KESTAVDSControl(QObject* parent = nullptr) : QObject(parent) {}

    // Methods.
    Q_INVOKABLE QVariant BlkGet(const QVariant& FieldIDs);
    // Field IDs come in as a QVariant, so one declaration accepts whatever form a script passes, a
    // single ID or a list.
    Q_INVOKABLE QVariant BlkGetFields(const QVariant& FieldIDs);
    // The values travel as a QVariant like the IDs, and Verify is a plain bool the caller must
    // always give.
    Q_INVOKABLE void BlkPut(const QVariant& FieldIDs, const QVariant& pValues, bool Verify);
    Q_INVOKABLE void Browse(const QString& bstrFilter, bool Ascending);
    Q_INVOKABLE void Cancel();
    Q_INVOKABLE QObject* Clone();
    Q_INVOKABLE QObject* CloneEx(bool Activate);
    Q_INVOKABLE void Delete();
    Q_INVOKABLE bool Fetch();
    Q_INVOKABLE bool FetchLock();
    Q_INVOKABLE void FilterDelete(const QString& bstrFilter, int strictness);
    Q_INVOKABLE bool FilterFetch(bool bLock);
    Q_INVOKABLE void FilterSelect(const QString& bstrFilter, bool Ascending, int lOrder, int origin);
    Q_INVOKABLE QObject* GetComposedView(const QString& bstrName);
    Q_INVOKABLE QVariant GetLookupValue(int Cookie);
    Q_INVOKABLE bool GoBottom();
    Q_INVOKABLE bool GoNext();
    Q_INVOKABLE bool GoPrev();
    Q_INVOKABLE bool GoTop();
    Q_INVOKABLE bool GoToBookMark(const QVariant& pBookMark);
    Q_INVOKABLE bool GoToRecordNumber(int lRecordNumber);
    Q_INVOKABLE void Init();
    Q_INVOKABLE void Insert();
    Q_INVOKABLE void Post();
    Q_INVOKABLE void Process();
    Q_INVOKABLE void RecordClear();
    Q_INVOKABLE void ResetRecordNumbers();
    Q_INVOKABLE void TableEmpty();
    Q_INVOKABLE void UnLockView();
    Q_INVOKABLE void Update();
    Q_INVOKABLE void Verify();
    Q_INVOKABLE void InitPrimaryKeyFields(const QVariant& Bookmark);
    Q_INVOKABLE bool Read();
    Q_INVOKABLE bool ReadLock();
    Q_INVOKABLE void RecordGenerate(bool bInsert);
    // The int it answers has the same type as the Cookie that GetLookupValue and UnregisterLookup
    // take.
    Q_INVOKABLE int RegisterLookup(const QVariant& SourceFieldIDOrArrayOfIDs, const QString& TargetViewID,
                                   int TargetViewOrder, int TargetDBLinkType,
                                   const QVariant& TargetFieldIDOrArrayOfIDs, int TargetLookupFieldID);
    // The eight trailing options default to an empty QVariant, so a caller may give only the first
    // six arguments; an omitted option arrives as an invalid variant rather than as false or 0.
    Q_INVOKABLE int RegisterLookupInstance(const QVariant& SourceFieldIDOrArrayOfIDs, const QString& TargetViewID,
                                           int TargetViewOrder, int TargetDBLinkType,
                                           const QVariant& TargetFieldIDOrArrayOfIDs, int TargetLookupFieldID,
                                           const QVariant& ReadOnly = {}, const QVariant& Unvalidated = {},
                                           const QVariant& Unrevisioned = {}, const QVariant& Nonheritable = {},
                                           const QVariant& Prefetch = {}, const QVariant& RawPut = {},
                                           const QVariant& Noncascading = {}, const QVariant& extra = {});
    Q_INVOKABLE bool ReloadPropertyFilter();
    Q_INVOKABLE void RevisionCancel(int level);
    Q_INVOKABLE void RevisionPost(int level);
    Q_INVOKABLE bool RevisionExists(int level);
    Q_INVOKABLE bool RevisionUnposted(int level);
    // Takes one bool for all events; the four Fire properties below are set one by one.
    Q_INVOKABLE void SetFireEvents(bool FireEvents);
    Q_INVOKABLE void UnregisterLookup(int Cookie);

    // Properties.
    QString Name() const;
    // Getters behind the READ clauses; they are const and not Q_INVOKABLE, so scripts reach them
    // only as property reads.
    bool Active() const;
    bool BrowseAscending() const;
    QString BrowseFilter() const;
    QString ComposeViewIDs() const;
    QVariant ComposeViewIDsArray() const;
    QVariant CompositeNames() const;
    // Object-valued properties are typed QObject*, so a script sees a generic object and the
    // caller must cast to use a concrete type.
    QObject* DBLink() const;
    int DBLinkFlag() const;
    int DBLinkType() const;
    QString Description() const;
    bool Dirty() const;
    QString DisplayName() const;
    QObject* DSSession() const;
    bool Exists() const;
    QObject* Fields() const;
    bool FireOnKeyChanged() const;
    bool FireOnKeyChanging() const;
    bool FireOnRecordChanged() const;
    bool FireOnRecordChanging() const;
    // Setters behind the WRITE clauses; like the getters they are reached by scripts only as
    // property assignments.
    void setFireOnKeyChanged(bool on);
    void setFireOnKeyChanging(bool on);
    void setFireOnRecordChanged(bool on);
    void setFireOnRecordChanging(bool on);
    QVariant InstanceExtra() const;
    bool InstanceNonheritable() const;
    bool InstanceNotify() const;
    int InstancePrefetch() const;
    bool InstanceReadonly() const;
    int InstanceSecurity() const;
    bool InstanceUnrevisioned() const;
    bool InstanceUnvalidated() const;
    QObject* Keys() const;
    int LastReturnCode() const;
    int Order() const;
    void setOrder(int order);
    QString ParentName() const;
    QString ProgramName() const;
    QString PropertyFilter() const;
    // The bookmark is an opaque QVariant, the same type GoToBookMark takes.
    QVariant RecordBookMark() const;
    int RecordNumber() const;
    int ReferentialIntegrity() const;
    void setReferentialIntegrity(int value);
    int Security() const;
    int SystemAccess() const;
    void setSystemAccess(int value);
    // The only property typed QDate; unattached it answers a default-constructed, invalid QDate.
    QDate TemplateDate() const;
    QString TemplateVersion() const;
    bool UnpostedRevisions() const;
    bool UseOpenViewInstance() const;
    bool UseProcessServer() const;
    bool UseRecordNumbering() const;
    QObject* View() const;
    QString ViewID() const;
    int ViewType() const;

    // Internal: attaches the data source once; later calls do nothing.  An
    // object that is not a data source fails ("Wrapped Data Source Not Set").
    void SetupInstance(QObject* dataSource);
    // Answers null before SetupInstance and also after the attached data source is destroyed,
    // because QPointer clears itself then; callers must check it.
    DataSource* dataSource() const { return ds_.data(); }

signals:
    // OnActivate, OnKeyChanged and OnRecordChanged carry no status pointer, so their handlers can
    // only observe, not cancel.
    void OnActivate(bool bActive);
    void OnKeyChanged(int eReason, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    // pField and pMultipleFields are raw pointers into the data source's objects, passed as the
    // data source raised them.
    void OnKeyChanging(int eReason, int* pStatus, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnRecordChanged(int eReason, kv::ui::KestavField* pField, kv::ui::KestavFields* pMultipleFields);
    void OnRecordChanging(int eReason, int* pStatus, kv::ui::KestavField* pField,
                          kv::ui::KestavFields* pMultipleFields);

private:
    // The return type is whatever f answers for a DataSource&, so this one helper serves members
    // answering bool, int, QString, QVariant, QObject* or nothing.
    template <class F>
    auto forward(const QString& proc, int procType, F&& f, const QString& summary = {}) const
        -> decltype(f(std::declval<DataSource&>()));
    // Reads of the data source's plain settings, by property name.
    bool flag(const char* property) const;
    // Like flag and text, it is const and takes the property as a C string, the form
    // QObject::property expects.
    int number(const char* property) const;
    QString text(const char* property) const;
    // Not const, unlike the three reads, and takes a procName apart from the property name.
    void setDsProperty(const char* property, const QVariant& value, const QString& procName);

    // A QPointer rather than a raw pointer, so a data source deleted elsewhere reads back as null
    // instead of dangling.
    QPointer<DataSource> ds_;
};

}  // namespace kv::tmpl

#endif
