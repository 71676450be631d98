// KestavSession: the automation object over a signed-on platform session
// (session date, company links, error list, currencies and rates, launch
// information, language and help location, the per-user property store and
// the customization services), and KestavSessionMgr ("Kestav.SessionMgr"),
// which opens it from the object handle the desktop hands over.
//
// Object handle: a key-value list (kv_list.h) with the keys
//   SITE     the site folder
//   COMPANY  the company ID
//   USER     the signed-on user
//   SESSION  optional: the token under which the desktop shared its signed-on
//            session in this process (KestavSessionMgr::shareSession); the UI
//            then uses that session and never signs it off.
// Without SESSION the manager signs USER on to COMPANY itself, which works
// only for a user without a password (no password ever travels in a handle).
#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "kestav/session.h"
#include "kestav_dblink.h"

namespace kv::ui {

class SiteStore;

class KestavSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDate SessionDate READ sessionDate)
    Q_PROPERTY(QString CompanyID READ companyId)
    Q_PROPERTY(QString UserID READ userId)
    Q_PROPERTY(QString LanguageCode READ languageCode)
    Q_PROPERTY(QString HelpLocation READ helpLocation)
    Q_PROPERTY(QString SiteDir READ siteDir)
    Q_PROPERTY(int ErrorCount READ errorCount)
public:
    // owns: sign the session off when this object goes.
    KestavSession(KvSession* session, QString siteDir, bool owns, QObject* parent = nullptr);
    ~KestavSession() override;

    KvSession* session() const { return session_; }
    QDate sessionDate() const;
    QString companyId() const;
    QString userId() const;
    QString languageCode() const;
    QString helpLocation() const;
    // The help installed beside the programs: help/ beside this library.
    static QString installedHelp();
    QString siteDir() const { return siteDir_; }

    // A new link to the company: type 1 (company), flags 0 (read/write).
    Q_INVOKABLE kv::ui::KestavDBLink* OpenDBLink(int type = 1, int flags = 0);

    // ---- error list
    int errorCount() const;
    // severity 1 information, 2 warning, 3 error; source names the UI.
    Q_INVOKABLE void AddError(const QString& text, int severity, const QString& uiName, int number = 0);
    Q_INVOKABLE void ClearErrors();
    // Each entry: {Number, Severity, Text, Source}.
    Q_INVOKABLE QVariantList Errors() const;

    // ---- currencies
    Q_INVOKABLE int CurrencyDecimals(const QString& currency) const;
    // {Rate: "1.0850000" (exact text), Operation: 1 multiply / 2 divide}.
    Q_INVOKABLE QVariantMap ExchangeRate(const QString& homeCurrency, const QString& rateType,
                                         const QString& sourceCurrency, const QDate& date) const;

    // ---- other UIs: the three launch texts {program ID, library, parameters};
    // the parameters are the caller's followed by this session's object
    // handle (SITE, COMPANY, USER, and SESSION when the session is shared),
    // so that the program opens its session with KestavSessionMgr.
    Q_INVOKABLE QStringList LaunchInfo(const QString& programId, const QString& parameters) const;

    // ---- per-user property store (program "LX2000", keys "UI_HEIGHT" ...)
    Q_INVOKABLE QString GetUserProperty(const QString& program, const QString& key,
                                        const QString& fallback = QString()) const;
    Q_INVOKABLE void SetUserProperty(const QString& program, const QString& key, const QString& value);
    // Removes the user's setting (GetUserProperty then answers its fallback).
    Q_INVOKABLE void DeleteUserProperty(const QString& program, const QString& key);

    // ---- customization services
    // Two parallel lists: {IDs, Descriptions}.
    Q_INVOKABLE QVariantMap Profiles() const;
    void profiles(QStringList& ids, QStringList& descriptions) const;
    Q_INVOKABLE QStringList ProfileCustomization(const QString& profileId, const QString& uiName) const;
    Q_INVOKABLE QStringList UserCustomization(const QString& uiName) const;
    // Needs the administrator's right (UiError KV_NO_RIGHT, nothing stored).
    Q_INVOKABLE void SaveCustomization(const QStringList& profileIds, const QString& uiName,
                                       const QStringList& hiddenControls);
    // Security off, the site administrator, or the "**ADMIN**" resource.
    bool administrator() const;

private:
    SiteStore& store() const;
    KvSession* session_;
    QString siteDir_;
    bool owns_;
    mutable std::unique_ptr<SiteStore> store_;
};

// A posting run of the landed-cost module ("LX") on the session, for its
// life: the module writes into purchasing, inventory and payables on behalf
// of a user who may post freight bills (securityBeginPosting).  Throws
// UiError (KV_NO_RIGHT) with a message for the user when the user may not.
class KestavPostingRun {
public:
    explicit KestavPostingRun(KestavSession& session, const char* app = "LX");
    ~KestavPostingRun();
    KestavPostingRun(const KestavPostingRun&) = delete;
    KestavPostingRun& operator=(const KestavPostingRun&) = delete;

private:
    KvSession* session_;
};

class KestavSessionMgr : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Kestav.SessionMgr")
    Q_PROPERTY(bool IsOpen READ isOpen)
    Q_PROPERTY(QString CompanyID READ companyId)
    Q_PROPERTY(QString LanguageCode READ languageCode)
    Q_PROPERTY(QString HelpLocation READ helpLocation)
    Q_PROPERTY(QString AppID READ appId)
    Q_PROPERTY(QString AppVersion READ appVersion)
    Q_PROPERTY(QString ProgramID READ programId)
    Q_PROPERTY(QString ServerName READ serverName)
public:
    explicit KestavSessionMgr(QObject* parent = nullptr);
    ~KestavSessionMgr() override;

    // Opens the session the handle names for application app ("LX"), its
    // version ("55A") and program ("LX2000").  Throws UiError when it cannot.
    Q_INVOKABLE void Open(const QString& objectHandle, const QString& app, const QString& version,
                          const QString& program, const QString& serverName);
    Q_INVOKABLE void Close();
    bool isOpen() const { return session_ != nullptr; }
    QString companyId() const;
    QString languageCode() const;
    QString helpLocation() const;
    QString appId() const { return app_; }
    QString appVersion() const { return version_; }
    QString programId() const { return program_; }
    QString serverName() const { return server_; }
    Q_INVOKABLE kv::ui::KestavSession* Session() const { return session_; }
    Q_INVOKABLE kv::ui::KestavDBLink* OpenDBLink(int type = 1, int flags = 0);

    // The handle text (what the desktop hands over); token from shareSession.
    static QString makeHandle(const QString& siteDir, const QString& company, const QString& user,
                              const QString& sessionToken = QString());
    // The desktop lends its session to the UIs of this process under a random
    // token; only tokens made here are accepted by Open.
    static QString shareSession(KvSession* session);
    static void unshareSession(KvSession* session);
    // The token a session was shared under; empty when it is not shared.
    static QString sharedToken(KvSession* session);

private:
    void requireOpen() const;
    KestavSession* session_ = nullptr;
    QString app_, version_, program_, server_;
};

}  // namespace kv::ui
