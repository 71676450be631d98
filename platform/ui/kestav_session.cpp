// KestavSession and KestavSessionMgr (see kestav_session.h).
#include "kestav_session.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include "kestav/company.h"
#include "kestav/decimal.h"
#include "kestav_dblink.h"
#include "kv_list.h"
#include "program_registry.h"
#include "site_store.h"
#include "ui_error.h"

namespace kv::ui {

namespace {
// Source names used in every UiError: kSession for errors raised by the session and posting runs,
// kMgr for those raised by the session manager.
const QString kSession = QStringLiteral("KestavSession");
const QString kMgr = QStringLiteral("Kestav.SessionMgr");
}  // namespace

// ---- KestavSession ----------------------------------------------------------------------

KestavSession::KestavSession(KvSession* session, QString siteDir, bool owns, QObject* parent)
    : QObject(parent), session_(session), siteDir_(std::move(siteDir)), owns_(owns) {}

// The site store is dropped before the session is signed off. Sign-off happens only for an owned
// session; a session borrowed through a shared token (Open sets owns false) stays signed on for
// its lender.
KestavSession::~KestavSession() {
    store_.reset();
    if (owns_ && session_) kvSignOff(session_);
}

// The session date is packed as yyyymmdd: 20261213 gives 20261213 / 10000 = 2026, 202612 % 100 =
// 12 and 20261213 % 100 = 13. A value with no valid month or day yields an invalid QDate.
QDate KestavSession::sessionDate() const {
    const int32_t d = session_->sessionDate;
    return QDate(d / 10000, d / 100 % 100, d % 100);
}

QString KestavSession::companyId() const { return QString::fromLatin1(session_->company); }
QString KestavSession::userId() const { return QString::fromLatin1(session_->user); }
// The code is trimmed and upper-cased, so " eng " becomes "ENG". A blank language falls back to
// "ENG".
QString KestavSession::languageCode() const {
    const QString code = QString::fromLatin1(session_->language).trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("ENG") : code;
}

// Help pages: the folder KESTAV_HELP names; else the site's own help folder,
// when it has one; else the help installed beside the programs (the help/
// folder beside this library, where the build and an installation put it).
QString KestavSession::helpLocation() const {
    const QByteArray env = qgetenv("KESTAV_HELP");
    QString dir = QString::fromLocal8Bit(env);
    // This covers KESTAV_HELP being unset as well as set to an empty value.
    if (dir.isEmpty()) {
        dir = QDir(siteDir_).filePath(QStringLiteral("help"));
        // The empty-site test is needed because QDir("").filePath("help") is the relative "help",
        // which would be checked against the working folder.
        if (siteDir_.isEmpty() || !QFileInfo(dir).isDir()) dir = installedHelp();
    }
    // The result always ends in '/', so callers can append a page name: "/opt/k/help" becomes
    // "/opt/k/help/".
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// dladdr on this function's own address names the shared object that contains it, and "help" is
// taken from that object's folder. When the lookup fails, the relative "help" is used, which
// resolves against the working folder.
QString KestavSession::installedHelp() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KestavSession::installedHelp), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(QStringLiteral("help"));
    return QStringLiteral("help");
}

KestavDBLink* KestavSession::OpenDBLink(int type, int flags) {
    // Any other type or flags is refused with KV_NOT_SUPPORTED before any link is opened.
    if (type != 1 || flags != 0)
        throw UiError(KV_NOT_SUPPORTED, kSession,
                      QStringLiteral("Only the company link (type 1, flags 0) can be opened; asked for type %1, flags %2.").arg(type).arg(flags));
    KvLink link = 0;
    const KvStatus s = kvLinkOpen(session_, &link);
    if (s != 0)
        throw UiError(s, kSession, QStringLiteral("The company database of %1 cannot be opened (status %2). Check that the company's database is reachable.").arg(companyId()).arg(s));
    // The link object is a QObject child of this session, so Qt deletes it with the session.
    return new KestavDBLink(session_, link, true, this);
}

int KestavSession::errorCount() const { return kvErrorCount(session_); }

void KestavSession::AddError(const QString& text, int severity, const QString& uiName, int number) {
    // The severity is narrowed to 16 bits, and the text and the UI name are passed as UTF-8.
    kvErrorAdd(session_, static_cast<int16_t>(severity), number, text.toUtf8().constData(), uiName.toUtf8().constData());
}

void KestavSession::ClearErrors() { kvErrorClear(session_); }

QVariantList KestavSession::Errors() const {
    QVariantList out;
    // An entry that kvErrorAt fails to read is skipped, so the list can be shorter than
    // errorCount(). Each map carries Number, Severity, Text and Source.
    for (int32_t i = 0; i < kvErrorCount(session_); ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[1024] = {}, source[64] = {};
        if (kvErrorAt(session_, i, &number, &severity, text, sizeof text, source, sizeof source) != 0) continue;
        out << QVariantMap{{QStringLiteral("Number"), number},
                           {QStringLiteral("Severity"), severity},
                           {QStringLiteral("Text"), QString::fromUtf8(text)},
                           {QStringLiteral("Source"), QString::fromUtf8(source)}};
    }
    return out;
}

int KestavSession::CurrencyDecimals(const QString& currency) const {
    int16_t decimals = 0;
    // The lookup goes through the session's company link. Any nonzero status becomes a UiError
    // that names the currency and the company.
    const KvStatus s = kvCurrencyDecimals(session_->companyLink, currency.toLatin1().constData(), &decimals);
    if (s != 0)
        throw UiError(s, kSession, QStringLiteral("The currency %1 is not set up in company %2; add it to the company's currencies.").arg(currency, companyId()));
    return decimals;
}

QVariantMap KestavSession::ExchangeRate(const QString& homeCurrency, const QString& rateType,
                                         const QString& sourceCurrency, const QDate& date) const {
    char text[32] = {};
    int16_t operation = 0;
    // The date is packed the same yyyymmdd way that sessionDate unpacks: 2026-12-13 becomes
    // 2026*10000 + 12*100 + 13 = 20261213.
    const int32_t ymd = date.year() * 10000 + date.month() * 100 + date.day();
    const KvStatus s = kvExchangeRate(session_->companyLink, homeCurrency.toLatin1().constData(), rateType.toLatin1().constData(),
                                      sourceCurrency.toLatin1().constData(), ymd, nullptr, text, sizeof text, &operation);
    if (s != 0)
        throw UiError(s, kSession,
                      QStringLiteral("No %1 rate converts %2 into %3 on %4; add the rate to the company's exchange rates.")
                          .arg(rateType, sourceCurrency, homeCurrency, date.toString(Qt::ISODate)));
    // The rate is returned as the text the call wrote, not converted to a number, together with
    // the operation code.
    return {{QStringLiteral("Rate"), QString::fromLatin1(text)}, {QStringLiteral("Operation"), operation}};
}

// The launched program runs in this session: the parameters carry the
// session's object handle after the caller's own entries.
QStringList KestavSession::LaunchInfo(const QString& programId, const QString& parameters) const {
    // When this session was never shared, sharedToken is empty and the handle carries no SESSION
    // entry, so Open in the launched program signs on by itself instead of borrowing this session.
    const QString handle = KestavSessionMgr::makeHandle(siteDir_, companyId(), userId(),
                                                        KestavSessionMgr::sharedToken(session_));
    // The handle goes after the caller's parameters. The returned list is program ID, library,
    // parameters, in that order.
    const UiLaunch l = programs::resolve(programId, parameters + handle);
    return {l.programId, l.library, l.parameters};
}

SiteStore& KestavSession::store() const {
    // The store is created on first use from the site folder; the const accessor changes the
    // store_ member.
    if (!store_) store_ = std::make_unique<SiteStore>(siteDir_);
    return *store_;
}

QString KestavSession::GetUserProperty(const QString& program, const QString& key, const QString& fallback) const {
    bool found = false;
    const QString v = store().userProperty(userId(), program, key, &found);
    // The found flag lets a stored empty value come back as "" rather than as the fallback.
    return found ? v : fallback;
}

void KestavSession::SetUserProperty(const QString& program, const QString& key, const QString& value) {
    store().setUserProperty(userId(), program, key, value);
}

void KestavSession::DeleteUserProperty(const QString& program, const QString& key) {
    store().deleteUserProperty(userId(), program, key);
}

void KestavSession::profiles(QStringList& ids, QStringList& descriptions) const { store().profiles(ids, descriptions); }

QVariantMap KestavSession::Profiles() const {
    QStringList ids, descriptions;
    profiles(ids, descriptions);
    // The two lists filled by the store are returned under the keys IDs and Descriptions.
    return {{QStringLiteral("IDs"), ids}, {QStringLiteral("Descriptions"), descriptions}};
}

QStringList KestavSession::ProfileCustomization(const QString& profileId, const QString& uiName) const {
    return store().customization(profileId, uiName);
}

QStringList KestavSession::UserCustomization(const QString& uiName) const {
    return store().userCustomization(userId(), uiName);
}

bool KestavSession::administrator() const {
    const KvLink link = session_->companyLink;
    // A user counts as an administrator when company security is inactive, when the user is
    // exempt, or when the user holds the **ADMIN** resource. The conditions are tested in that
    // order and stop at the first that holds.
    return !securityActive(link) || securityExempt(link) || securityHasResource(session_, link, "**ADMIN**") != 0;
}

// A customization hides controls for every user of a profile: only an
// administrator stores one, whoever calls (the Customize box, a host, a macro).
void KestavSession::SaveCustomization(const QStringList& profileIds, const QString& uiName, const QStringList& hiddenControls) {
    // The check comes before the store is touched, so a refusal stores nothing.
    if (!administrator())
        throw UiError(KV_NO_RIGHT, kSession,
                      QStringLiteral("Only an administrator of company %1 can store customizations; %2 holds no **ADMIN** "
                                     "right there. Nothing was stored. Ask your system administrator to customize the "
                                     "screen, or for the **ADMIN** right.")
                          .arg(companyId(), userId()));
    store().saveCustomization(profileIds, uiName, hiddenControls);
}

// The posting run brackets a posting: the constructor begins it and the destructor ends it. When
// the constructor throws, the destructor does not run, so a begin that failed is never ended.
// KV_NO_RIGHT gets its own message; any other non-OK status gets the generic one.
KestavPostingRun::KestavPostingRun(KestavSession& session, const char* app) : session_(session.session()) {
    const KvStatus s = securityBeginPosting(session_, app);
    if (s == KV_NO_RIGHT)
        throw UiError(KV_NO_RIGHT, kSession,
                      QStringLiteral("%1 may not post freight bills in company %2: posting needs the LXFBC right. Nothing "
                                     "was posted. Ask your system administrator for the right.")
                          .arg(session.userId(), session.companyId()));
    if (s != KV_OK)
        throw UiError(s, kSession, QStringLiteral("Posting of application %1 cannot begin.").arg(QLatin1String(app)));
}

KestavPostingRun::~KestavPostingRun() { securityEndPosting(session_); }

// ---- KestavSessionMgr -------------------------------------------------------------------

KestavSessionMgr::KestavSessionMgr(QObject* parent) : QObject(parent) {}
// Closing deletes the session, which signs it off when it is owned.
KestavSessionMgr::~KestavSessionMgr() { Close(); }

namespace {
// A single process-wide map from token to session, shared by every manager and every session.
QHash<QString, KvSession*>& sharedSessions() {
    static QHash<QString, KvSession*> map;
    return map;
}
}  // namespace

QString KestavSessionMgr::shareSession(KvSession* session) {
    // Sharing the same session again returns its existing token, so a session holds at most one
    // token from here. Otherwise a new UUID without braces becomes its token.
    for (auto it = sharedSessions().cbegin(); it != sharedSessions().cend(); ++it)
        if (it.value() == session) return it.key();
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sharedSessions().insert(token, session);
    return token;
}

// This only looks a token up and never creates one; it returns empty when the session was not
// shared.
QString KestavSessionMgr::sharedToken(KvSession* session) {
    for (auto it = sharedSessions().cbegin(); it != sharedSessions().cend(); ++it)
        if (it.value() == session) return it.key();
    return {};
}

void KestavSessionMgr::unshareSession(KvSession* session) {
    // Every token that maps to the session is removed; erase hands back the next position, so the
    // loop goes on safely.
    for (auto it = sharedSessions().begin(); it != sharedSessions().end();)
        it = it.value() == session ? sharedSessions().erase(it) : std::next(it);
}

QString KestavSessionMgr::makeHandle(const QString& siteDir, const QString& company, const QString& user,
                                     const QString& sessionToken) {
    QString h = kvlist::pair(QStringLiteral("SITE"), siteDir) + kvlist::pair(QStringLiteral("COMPANY"), company) +
                kvlist::pair(QStringLiteral("USER"), user);
    // SITE, COMPANY and USER are always written, and SESSION only for a non-empty token. Open
    // reads the same keys back.
    if (!sessionToken.isEmpty()) h += kvlist::pair(QStringLiteral("SESSION"), sessionToken);
    return h;
}

void KestavSessionMgr::Open(const QString& objectHandle, const QString& app, const QString& version,
                            const QString& program, const QString& serverName) {
    // The previous session is closed before the handle is checked, so an Open that throws leaves
    // the manager with no session.
    Close();
    QString site, company, user, shared;
    kvlist::value(objectHandle, QStringLiteral("SITE"), site);
    kvlist::value(objectHandle, QStringLiteral("COMPANY"), company);
    kvlist::value(objectHandle, QStringLiteral("USER"), user);
    const bool isShared = kvlist::value(objectHandle, QStringLiteral("SESSION"), shared);
    if (site.isEmpty() || company.isEmpty() || user.isEmpty())
        throw UiError(KV_INVALID_ARGUMENT, kMgr,
                      QStringLiteral("The object handle must name the site, the company and the user (SITE, COMPANY, USER); start the UI from the desktop."));
    if (!QDir(site).exists())
        throw UiError(KV_NOT_FOUND, kMgr, QStringLiteral("The site folder %1 does not exist.").arg(site));
    KvSession* s = nullptr;
    bool owns = true;
    // The handle names a borrowed session: the token must be in the shared map, and the company
    // and user must match it, ignoring case.
    if (isShared) {
        s = sharedSessions().value(shared, nullptr);
        // The token must name a session lent here, for this company and user.
        if (!s || company.compare(QLatin1String(s->company), Qt::CaseInsensitive) != 0 ||
            user.compare(QLatin1String(s->user), Qt::CaseInsensitive) != 0)
            throw UiError(KV_INVALID_ARGUMENT, kMgr, QStringLiteral("The object handle names a session that is not the desktop's; sign on again."));
        // The borrowed session is not owned, so deleting its KestavSession never signs it off.
        owns = false;
    } else {
        // The site path is passed in the local 8-bit encoding, and the company and user as
        // Latin-1. A failed sign-on throws kvLastSignOnError's text.
        const KvStatus st = kvSignOn(site.toLocal8Bit().constData(), company.toLatin1().constData(), user.toLatin1().constData(), nullptr, &s);
        if (st != 0) throw UiError(st, kMgr, QString::fromUtf8(kvLastSignOnError()));
    }
    session_ = new KestavSession(s, site, owns, this);
    app_ = app;
    version_ = version;
    program_ = program;
    server_ = serverName;
}

void KestavSessionMgr::Close() {
    // Deleting a null pointer does nothing, so Close may be called again, or with no session open.
    delete session_;
    session_ = nullptr;
}

void KestavSessionMgr::requireOpen() const {
    // OpenDBLink uses this check; the getters below answer an empty string instead of throwing
    // when no session is open.
    if (!session_) throw UiError(KV_BAD_HANDLE, kMgr, QStringLiteral("No session is open; open the session first."));
}

QString KestavSessionMgr::companyId() const { return session_ ? session_->companyId() : QString(); }
QString KestavSessionMgr::languageCode() const { return session_ ? session_->languageCode() : QString(); }
QString KestavSessionMgr::helpLocation() const { return session_ ? session_->helpLocation() : QString(); }

KestavDBLink* KestavSessionMgr::OpenDBLink(int type, int flags) {
    requireOpen();
    return session_->OpenDBLink(type, flags);
}

}  // namespace kv::ui
