// KESTAVDSControl: forwarding, neutral answers, error reporting and the
// re-published events (see kestav_dscontrol.h).
#include "kestav_dscontrol.h"

#include <type_traits>

#include "control_props.h"
#include "error_format.h"
#include "error_handlers.h"
#include "kestav_session.h"

namespace kv::tmpl {

namespace {

using kv::ui::KestavDataSource;

// A CRLF followed by spaces, used to break long argument summaries onto indented continuation
// lines.
const QString kIndent = QStringLiteral("\r\n             ");  // continuation lines of a summary

QString num(int v) { return QString::number(v); }

// Variant arguments are named but their values are not rendered. With viewId "V1", order 1,
// linkType 2 and lookupField 5 it gives "Arguments: SourceFieldIDOrArrayOfIDs (Variant),
// TargetViewID = V1," then an indented "TargetViewOrder = 1, TargetDBLinkType = 2," then an
// indented "TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = 5".
QString registerLookupSummary(const QString& viewId, int order, int linkType, int lookupField) {
    return QStringLiteral("Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = ") + viewId + ',' + kIndent +
           QStringLiteral("TargetViewOrder = ") + num(order) + QStringLiteral(", TargetDBLinkType = ") + num(linkType) +
           ',' + kIndent + QStringLiteral("TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = ") +
           num(lookupField);
}

// A variant result stays an object reference when the data source answered
// an object; anything else is copied as a value.
QVariant objectList(const QObjectList& objects) {
    // Each object is stored as a QObject* inside the variant list, so callers get references to
    // the data source's objects; an empty input gives an empty list.
    QVariantList out;
    for (QObject* o : objects) out << QVariant::fromValue(o);
    return out;
}

}  // namespace

// Every data-source member goes through this path. Unattached, it answers a value-initialised R
// (false, 0, empty text, empty variant or null) or nothing for void, without calling anything.
// Attached, it runs f and rethrows any std::exception with dsKestavErrorHandler's description,
// titled with the data source's name and given ds_ so that its session's pending errors are shown
// first.
template <class F>
auto KESTAVDSControl::forward(const QString& proc, int procType, F&& f, const QString& summary) const
    -> decltype(f(std::declval<DataSource&>())) {
    using R = decltype(f(std::declval<DataSource&>()));
    if (!ds_) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    try {
        return f(*ds_);
    } catch (const std::exception& e) {
        throw UiError(*dsKestavErrorHandler(errorInfoOf(e), ds_, proc, procType, ctlName(ds_), summary));
    }
}

// Once attached, later calls return at once, so the events below are never connected twice.
// Anything that is not a KestavDataSource throws kErrTypeMismatch naming the object, or saying
// none was given for null, and nothing is attached.
void KESTAVDSControl::SetupInstance(QObject* dataSource) {
    if (ds_) return;
    auto* ds = qobject_cast<KestavDataSource*>(dataSource);
    if (!ds) {
        const QString what = dataSource ? QStringLiteral("%1 is not a data source.").arg(dataSource->objectName())
                                        : QStringLiteral("No data source was given to wrap.");
        throw UiError(*dsKestavErrorHandler(ErrorInfo{kErrTypeMismatch, QStringLiteral("KestavLX2000"),
                                                      QStringLiteral("Type mismatch: ") + what, {}, 0},
                                            dataSource, QStringLiteral("SetupInstance"), kProcSub,
                                            QStringLiteral("Wrapped Data Source Not Set"), {}));
    }
    ds_ = ds;
    // Each data source signal is connected straight to the wrapper's signal of the same name, so
    // hosts listening on the wrapper receive the events. With this as context, Qt drops the
    // connections when either object is destroyed.
    connect(ds, &KestavDataSource::OnActivate, this, &KESTAVDSControl::OnActivate);
    connect(ds, &KestavDataSource::OnKeyChanged, this, &KESTAVDSControl::OnKeyChanged);
    connect(ds, &KestavDataSource::OnKeyChanging, this, &KESTAVDSControl::OnKeyChanging);
    connect(ds, &KestavDataSource::OnRecordChanged, this, &KESTAVDSControl::OnRecordChanged);
    connect(ds, &KestavDataSource::OnRecordChanging, this, &KESTAVDSControl::OnRecordChanging);
}

// ---- methods -------------------------------------------------------------------------------

QVariant KESTAVDSControl::BlkGet(const QVariant& ids) {
    // The variant of field ids is named but not rendered in the summary; the data source's answer
    // is wrapped as a QVariant.
    return forward(QStringLiteral("BlkGet"), kProcFunction, [&](DataSource& d) { return QVariant(d.BlkGet(ids)); },
                   QStringLiteral("Argument: FieldIDs (Variant)"));
}

QVariant KESTAVDSControl::BlkGetFields(const QVariant& ids) {
    // The fields come back as object references through objectList, not as copied values.
    return forward(QStringLiteral("BlkGetFields"), kProcFunction,
                   [&](DataSource& d) { return objectList(d.BlkGetFields(ids)); },
                   QStringLiteral("Argument: FieldIDs (Variant)"));
}

// Only Verify is rendered in the summary, e.g. "... pValues (Variant), Verify = " followed by
// boolText(true).
void KESTAVDSControl::BlkPut(const QVariant& ids, const QVariant& values, bool verify) {
    forward(QStringLiteral("BlkPut"), kProcSub, [&](DataSource& d) { d.BlkPut(ids, values, verify); },
            QStringLiteral("Arguments: FieldIDs (Variant), pValues (Variant), Verify = ") + boolText(verify));
}

void KESTAVDSControl::Browse(const QString& filter, bool ascending) {
    forward(QStringLiteral("Browse"), kProcSub, [&](DataSource& d) { d.Browse(filter, ascending); },
            QStringLiteral("Arguments: bstrFilter = ") + filter + QStringLiteral(", Ascending = ") + boolText(ascending));
}

// The cloned object is handed on as the data source answered it; this wrapper neither parents nor
// keeps it.
QObject* KESTAVDSControl::Clone() {
    return forward(QStringLiteral("Clone"), kProcFunction, [&](DataSource& d) -> QObject* { return d.Clone(); });
}

QObject* KESTAVDSControl::CloneEx(bool activate) {
    return forward(QStringLiteral("CloneEx"), kProcFunction, [&](DataSource& d) -> QObject* { return d.CloneEx(activate); },
                   QStringLiteral("Argument: Activate = ") + boolText(activate));
}

// The data source's boolean answer is passed through; unattached it is false without a call.
bool KESTAVDSControl::Fetch() {
    return forward(QStringLiteral("Fetch"), kProcFunction, [&](DataSource& d) { return d.Fetch(); });
}

bool KESTAVDSControl::FetchLock() {
    return forward(QStringLiteral("FetchLock"), kProcFunction, [&](DataSource& d) { return d.FetchLock(); });
}

void KESTAVDSControl::FilterDelete(const QString& filter, int strictness) {
    forward(QStringLiteral("FilterDelete"), kProcSub, [&](DataSource& d) { d.FilterDelete(filter, strictness); },
            QStringLiteral("Arguments: bstrFilter = ") + filter + QStringLiteral(", strictness = ") + num(strictness));
}

bool KESTAVDSControl::FilterFetch(bool lock) {
    return forward(QStringLiteral("FilterFetch"), kProcFunction, [&](DataSource& d) { return d.FilterFetch(lock); },
                   QStringLiteral("Argument: bLock = ") + boolText(lock));
}

// The summary is split with kIndent after the filter so the four arguments take two lines.
void KESTAVDSControl::FilterSelect(const QString& filter, bool ascending, int order, int origin) {
    forward(QStringLiteral("FilterSelect"), kProcSub,
            [&](DataSource& d) { d.FilterSelect(filter, ascending, order, origin); },
            QStringLiteral("Arguments: bstrFilter = ") + filter + ',' + kIndent + QStringLiteral("Ascending = ") +
                boolText(ascending) + QStringLiteral(", lOrder = ") + num(order) + QStringLiteral(", Origin = ") +
                num(origin));
}

QObject* KESTAVDSControl::GetComposedView(const QString& name) {
    return forward(QStringLiteral("GetComposedView"), kProcFunction,
                   [&](DataSource& d) -> QObject* { return d.GetComposedView(name); },
                   QStringLiteral("Argument: bstrName = ") + name);
}

QVariant KESTAVDSControl::GetLookupValue(int cookie) {
    return forward(QStringLiteral("GetLookupValue"), kProcFunction, [&](DataSource& d) { return d.GetLookupValue(cookie); },
                   QStringLiteral("Argument: Cookie = ") + num(cookie));
}

bool KESTAVDSControl::GoBottom() {
    return forward(QStringLiteral("GoBottom"), kProcFunction, [&](DataSource& d) { return d.GoBottom(); });
}
bool KESTAVDSControl::GoNext() {
    return forward(QStringLiteral("GoNext"), kProcFunction, [&](DataSource& d) { return d.GoNext(); });
}
bool KESTAVDSControl::GoPrev() {
    return forward(QStringLiteral("GoPrev"), kProcFunction, [&](DataSource& d) { return d.GoPrev(); });
}
bool KESTAVDSControl::GoTop() {
    return forward(QStringLiteral("GoTop"), kProcFunction, [&](DataSource& d) { return d.GoTop(); });
}

// The bookmark variant is converted with toByteArray before the call; a variant that cannot
// convert gives an empty array.
bool KESTAVDSControl::GoToBookMark(const QVariant& mark) {
    return forward(QStringLiteral("GoToBookMark"), kProcFunction,
                   [&](DataSource& d) { return d.GoToBookMark(mark.toByteArray()); },
                   QStringLiteral("Argument: pBookMark (Variant)"));
}

bool KESTAVDSControl::GoToRecordNumber(int n) {
    return forward(QStringLiteral("GoToRecordNumber"), kProcFunction, [&](DataSource& d) { return d.GoToRecordNumber(n); },
                   QStringLiteral("Argument: lRecordNumber = ") + num(n));
}

// The members without arguments or result.
#define KV_DS_SUB(member)                                                                         \
    void KESTAVDSControl::member() {                                                              \
        forward(QStringLiteral(#member), kProcSub, [&](DataSource& d) { d.member(); });           \
    }
// Each generated member reports its bare name as the procedure text, with no argument summary.
KV_DS_SUB(Cancel)
KV_DS_SUB(Delete)
KV_DS_SUB(Init)
KV_DS_SUB(Insert)
KV_DS_SUB(Post)
KV_DS_SUB(Process)
KV_DS_SUB(RecordClear)
KV_DS_SUB(ResetRecordNumbers)
KV_DS_SUB(TableEmpty)
KV_DS_SUB(UnLockView)
KV_DS_SUB(Update)
KV_DS_SUB(Verify)
#undef KV_DS_SUB

void KESTAVDSControl::InitPrimaryKeyFields(const QVariant& mark) {
    // Like GoToBookMark, the bookmark is passed as bytes.
    forward(QStringLiteral("InitPrimaryKeyFields"), kProcSub,
            [&](DataSource& d) { d.InitPrimaryKeyFields(mark.toByteArray()); },
            QStringLiteral("Argument: Bookmark (Variant)"));
}

bool KESTAVDSControl::Read() {
    return forward(QStringLiteral("Read"), kProcFunction, [&](DataSource& d) { return d.Read(); });
}

bool KESTAVDSControl::ReadLock() {
    return forward(QStringLiteral("ReadLock"), kProcFunction, [&](DataSource& d) { return d.ReadLock(); });
}

void KESTAVDSControl::RecordGenerate(bool insert) {
    forward(QStringLiteral("RecordGenerate"), kProcSub, [&](DataSource& d) { d.RecordGenerate(insert); },
            QStringLiteral("Argument: bInsert = ") + boolText(insert));
}

// Answers the data source's cookie, or 0 when unattached. That cookie is what GetLookupValue and
// UnregisterLookup take.
int KESTAVDSControl::RegisterLookup(const QVariant& source, const QString& viewId, int order, int linkType,
                                    const QVariant& target, int lookupField) {
    return forward(QStringLiteral("RegisterLookup"), kProcFunction,
                   [&](DataSource& d) { return d.RegisterLookup(source, viewId, order, linkType, target, lookupField); },
                   registerLookupSummary(viewId, order, linkType, lookupField));
}

int KESTAVDSControl::RegisterLookupInstance(const QVariant& source, const QString& viewId, int order, int linkType,
                                            const QVariant& target, int lookupField, const QVariant& readOnly,
                                            const QVariant& unvalidated, const QVariant& unrevisioned,
                                            const QVariant& nonheritable, const QVariant& prefetch,
                                            const QVariant& rawPut, const QVariant& noncascading,
                                            const QVariant& extra) {
    // The eight optional variants are summarised as one extra "(Other Optional Arguments)" line
    // after the RegisterLookup summary.
    return forward(
        QStringLiteral("RegisterLookupInstance"), kProcFunction,
        [&](DataSource& d) {
            return d.RegisterLookupInstance(source, viewId, order, linkType, target, lookupField, readOnly, unvalidated,
                                            unrevisioned, nonheritable, prefetch, rawPut, noncascading, extra);
        },
        registerLookupSummary(viewId, order, linkType, lookupField) + ',' + kIndent +
            QStringLiteral("(Other Optional Arguments)"));
}

bool KESTAVDSControl::ReloadPropertyFilter() {
    return forward(QStringLiteral("ReloadPropertyFilter"), kProcFunction,
                   [&](DataSource& d) { return d.ReloadPropertyFilter(); });
}

void KESTAVDSControl::RevisionCancel(int level) {
    forward(QStringLiteral("RevisionCancel"), kProcSub, [&](DataSource& d) { d.RevisionCancel(level); },
            QStringLiteral("Argument: level = ") + num(level));
}

void KESTAVDSControl::RevisionPost(int level) {
    forward(QStringLiteral("RevisionPost"), kProcSub, [&](DataSource& d) { d.RevisionPost(level); },
            QStringLiteral("Argument: level = ") + num(level));
}

bool KESTAVDSControl::RevisionExists(int level) {
    return forward(QStringLiteral("RevisionExists"), kProcFunction, [&](DataSource& d) { return d.RevisionExists(level); },
                   QStringLiteral("Argument: level = ") + num(level));
}

bool KESTAVDSControl::RevisionUnposted(int level) {
    return forward(QStringLiteral("RevisionUnposted"), kProcFunction,
                   [&](DataSource& d) { return d.RevisionUnposted(level); },
                   QStringLiteral("Argument: level = ") + num(level));
}

// Passed straight to the data source; this wrapper keeps no copy of the setting.
void KESTAVDSControl::SetFireEvents(bool fire) {
    forward(QStringLiteral("SetFireEvents"), kProcSub, [&](DataSource& d) { d.SetFireEvents(fire); },
            QStringLiteral("Argument: FireEvents = ") + boolText(fire));
}

void KESTAVDSControl::UnregisterLookup(int cookie) {
    forward(QStringLiteral("UnregisterLookup"), kProcSub, [&](DataSource& d) { d.UnregisterLookup(cookie); },
            QStringLiteral("Argument: Cookie = ") + num(cookie));
}

// ---- properties ----------------------------------------------------------------------------

QString KESTAVDSControl::Name() const {
    // This does not go through forward because an empty name must be an error here. The
    // kErrInvalidCall raised for it names the view and is caught by the same catch, then described
    // with a fixed title since there is no name to use. KESTAVDSControls::Add keys by this Name,
    // so an unnamed data source cannot be added.
    if (!ds_) return {};
    try {
        const QString name = ctlName(ds_);
        if (name.isEmpty())
            throw UiError(kErrInvalidCall, QStringLiteral("KestavLX2000"),
                          QStringLiteral("The data source of the view %1 has no name; give it an object name.")
                              .arg(ds_->viewId()));
        return name;
    } catch (const std::exception& e) {
        throw UiError(*dsKestavErrorHandler(errorInfoOf(e), ds_, QStringLiteral("Name"), kProcPropertyGet,
                                            QStringLiteral("Wrapped Data Source Has No Name"), {}));
    }
}

// Reads the data source's Qt property by name and reports the property name as the procedure. A
// missing property gives an invalid QVariant, which converts to false here, empty text in text and
// 0 in number, without raising.
bool KESTAVDSControl::flag(const char* property) const {
    return forward(QString::fromLatin1(property), kProcPropertyGet,
                   [&](DataSource& d) { return d.property(property).toBool(); });
}

QString KESTAVDSControl::text(const char* property) const {
    return forward(QString::fromLatin1(property), kProcPropertyGet,
                   [&](DataSource& d) { return d.property(property).toString(); });
}

int KESTAVDSControl::number(const char* property) const {
    return forward(QString::fromLatin1(property), kProcPropertyGet,
                   [&](DataSource& d) { return d.property(property).toInt(); });
}

// QObject::setProperty answers false when the property is not declared or the value cannot be
// written. That refusal is raised as kErrNoSuchMember naming the data source and property.
// procName carries the value, e.g. "SystemAccess = 3".
void KESTAVDSControl::setDsProperty(const char* property, const QVariant& value, const QString& procName) {
    forward(procName, kProcPropertyLet, [&](DataSource& d) {
        if (!d.setProperty(property, value))
            throw UiError(kErrNoSuchMember, QStringLiteral("KestavLX2000"),
                          QStringLiteral("The data source %1 refused the value of %2.").arg(d.name(), QLatin1String(property)));
    });
}

// Reads that only the data source's getters can answer.
#define KV_DS_GET(type, member, expr)                                                             \
    type KESTAVDSControl::member() const {                                                        \
        return forward(QStringLiteral(#member), kProcPropertyGet, [&](DataSource& d) -> type { return expr; }); \
    }
// These reads use the data source's own accessors; InstanceExtra alone is read as a Qt property.
KV_DS_GET(bool, BrowseAscending, d.browseAscending())
KV_DS_GET(QString, BrowseFilter, d.browseFilter())
KV_DS_GET(QString, ComposeViewIDs, d.composeViewIds())
KV_DS_GET(QVariant, ComposeViewIDsArray, QVariant(d.composeViewIdList()))
KV_DS_GET(QVariant, CompositeNames, QVariant(d.compositeNames()))
KV_DS_GET(QObject*, DBLink, d.dbLink())
KV_DS_GET(int, DBLinkFlag, d.dbLinkFlag())
KV_DS_GET(int, DBLinkType, d.dbLinkType())
KV_DS_GET(bool, Dirty, d.dirty())
KV_DS_GET(QString, DisplayName, d.displayName())
KV_DS_GET(QObject*, DSSession, d.dsSession())
KV_DS_GET(bool, Exists, d.exists())
KV_DS_GET(QObject*, Fields, d.fields())
KV_DS_GET(QVariant, InstanceExtra, d.property("InstanceExtra"))
KV_DS_GET(int, InstanceSecurity, d.security())
KV_DS_GET(QObject*, Keys, d.keys())
KV_DS_GET(int, LastReturnCode, d.lastReturnCode())
KV_DS_GET(int, Order, d.order())
KV_DS_GET(QString, ParentName, d.parentName())
KV_DS_GET(QVariant, RecordBookMark, QVariant(d.recordBookMark()))
KV_DS_GET(int, RecordNumber, d.recordNumber())
KV_DS_GET(int, Security, d.security())
KV_DS_GET(QDate, TemplateDate, d.templateDate())
KV_DS_GET(QString, TemplateVersion, d.templateVersion())
KV_DS_GET(bool, UnpostedRevisions, d.unpostedRevisions())
KV_DS_GET(QObject*, View, d.view())
KV_DS_GET(QString, ViewID, d.viewId())
KV_DS_GET(int, ViewType, d.viewType())
#undef KV_DS_GET

bool KESTAVDSControl::Active() const { return flag("Active"); }
// These reads go through the property helpers above, so an undeclared property answers empty,
// false or 0 instead of raising.
QString KESTAVDSControl::Description() const { return text("Description"); }
QString KESTAVDSControl::ProgramName() const { return text("ProgramName"); }
QString KESTAVDSControl::PropertyFilter() const { return text("PropertyFilter"); }
bool KESTAVDSControl::FireOnKeyChanged() const { return flag("FireOnKeyChanged"); }
bool KESTAVDSControl::FireOnKeyChanging() const { return flag("FireOnKeyChanging"); }
bool KESTAVDSControl::FireOnRecordChanged() const { return flag("FireOnRecordChanged"); }
bool KESTAVDSControl::FireOnRecordChanging() const { return flag("FireOnRecordChanging"); }
bool KESTAVDSControl::InstanceNonheritable() const { return flag("InstanceNonheritable"); }
bool KESTAVDSControl::InstanceNotify() const { return flag("InstanceNotify"); }
int KESTAVDSControl::InstancePrefetch() const { return number("InstancePrefetch"); }
bool KESTAVDSControl::InstanceReadonly() const { return flag("InstanceReadonly"); }
bool KESTAVDSControl::InstanceUnrevisioned() const { return flag("InstanceUnrevisioned"); }
bool KESTAVDSControl::InstanceUnvalidated() const { return flag("InstanceUnvalidated"); }
int KESTAVDSControl::ReferentialIntegrity() const { return number("ReferentialIntegrity"); }
int KESTAVDSControl::SystemAccess() const { return number("SystemAccess"); }
bool KESTAVDSControl::UseOpenViewInstance() const { return flag("UseOpenViewInstance"); }
bool KESTAVDSControl::UseProcessServer() const { return flag("UseProcessServer"); }
bool KESTAVDSControl::UseRecordNumbering() const { return flag("UseRecordNumbering"); }

// Each setter goes through setDsProperty, so a refused value raises kErrNoSuchMember with the
// value in the procedure text.
void KESTAVDSControl::setFireOnKeyChanged(bool on) {
    setDsProperty("FireOnKeyChanged", on, QStringLiteral("FireOnKeyChanged = ") + boolText(on));
}
void KESTAVDSControl::setFireOnKeyChanging(bool on) {
    setDsProperty("FireOnKeyChanging", on, QStringLiteral("FireOnKeyChanging = ") + boolText(on));
}
void KESTAVDSControl::setFireOnRecordChanged(bool on) {
    setDsProperty("FireOnRecordChanged", on, QStringLiteral("FireOnRecordChanged = ") + boolText(on));
}
void KESTAVDSControl::setFireOnRecordChanging(bool on) {
    setDsProperty("FireOnRecordChanging", on, QStringLiteral("FireOnRecordChanging = ") + boolText(on));
}
// Order uses the data source's setOrder directly rather than setDsProperty, so only what setOrder
// itself throws is reported.
void KESTAVDSControl::setOrder(int order) {
    forward(QStringLiteral("Order = ") + num(order), kProcPropertyLet, [&](DataSource& d) { d.setOrder(order); });
}
void KESTAVDSControl::setReferentialIntegrity(int value) {
    setDsProperty("ReferentialIntegrity", value, QStringLiteral("ReferentialIntegrity = ") + num(value));
}
void KESTAVDSControl::setSystemAccess(int value) {
    setDsProperty("SystemAccess", value, QStringLiteral("SystemAccess = ") + num(value));
}

}  // namespace kv::tmpl
