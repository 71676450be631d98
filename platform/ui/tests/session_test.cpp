// The session manager and session: the object handle, the session's values,
// the per-user store and the customization services in site.db, currencies,
// launch information with the modal UI host, and the key-value list text.
#include <sqlite3.h>

#include <QDir>

#include "kv_list.h"
#include "modal_ui_host.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// addProfiles writes straight into site.db with SQLite, outside the session's own API. The
// session's profile answers must then come from the database at the time they are asked.
class SessionTest : public UiFixture {
protected:
    // Two profiles, ADMIN belonging to CLERKS (the site's maintenance tool does this).
    void addProfiles() {
        sqlite3* db = nullptr;
        // An ASSERT in a void helper ends only the helper. The calling test goes on and checks
        // results that would then be missing.
        ASSERT_EQ(SQLITE_OK, sqlite3_open(QDir(QString::fromStdString(site.dir())).filePath(QStringLiteral("site.db")).toUtf8().constData(), &db));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                          "INSERT INTO profiles VALUES ('CLERKS', 'Data entry clerks'), ('AUDIT', 'Auditors');"
                                          "INSERT INTO profile_users VALUES ('ADMIN', 'CLERKS');",
                                          nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
};

// All these values come from the handle the fixture opened. The session date is the one the test
// main sets in KESTAV_SESSION_DATE when the environment leaves it unset.
TEST_F(SessionTest, OpensFromTheHandleAndAnswersTheSessionsValues) {
    EXPECT_TRUE(mgr.isOpen());
    EXPECT_EQ(QStringLiteral("TEST"), mgr.companyId());
    EXPECT_EQ(QStringLiteral("ENG"), mgr.languageCode());
    EXPECT_EQ(QStringLiteral("LX2000"), mgr.programId());
    EXPECT_EQ(QDate(2026, 12, 13), mgr.Session()->sessionDate());
    EXPECT_TRUE(mgr.helpLocation().endsWith(QStringLiteral("/help/")));
    EXPECT_EQ(QStringLiteral("USD"), link->homeCurrency());
    EXPECT_TRUE(link->SecurityCheck(QStringLiteral("**ADMIN**"))) << "the site administrator holds everything";
    // TransactionBegin answers the nesting level it opened. Once that level is rolled back,
    // committing it must throw, because no level is open any more.
    const int level = link->TransactionBegin();
    link->TransactionRollback(level);
    EXPECT_THROW(link->TransactionCommit(level), UiError) << "no open level left";

    // A session of its own, signed on from the handle alone.
    KestavSessionMgr own;
    // This handle carries no token, so the manager signs on afresh and must get a session other
    // than the desktop's shared one.
    own.Open(KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"), QStringLiteral("ADMIN")),
             QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QString());
    EXPECT_NE(site.session(), own.Session()->session());
    EXPECT_EQ(QStringLiteral("ADMIN"), own.Session()->userId());
}

// The same manager is reused for every case: each failed Open must throw UiError and leave it
// closed, never half open.
TEST_F(SessionTest, RefusesHandlesItCannotTrust) {
    KestavSessionMgr other;
    const QString dir = QString::fromStdString(site.dir());
    struct Case {
        QString handle;
        const char* why;
    };
    // The first handle is written by hand as key-value list text holding only SITE, so company and
    // user are both missing.
    const std::vector<Case> cases = {
        {QStringLiteral("SITE=") + dir + QStringLiteral("\n"), "no company or user"},
        {KestavSessionMgr::makeHandle(dir, QStringLiteral("TEST"), QStringLiteral("ADMIN"), QStringLiteral("not-a-token")), "unknown token"},
        {KestavSessionMgr::makeHandle(dir, QStringLiteral("TEST"), QStringLiteral("NOBODY")), "unknown user"},
        {KestavSessionMgr::makeHandle(dir + QStringLiteral("/nowhere"), QStringLiteral("TEST"), QStringLiteral("ADMIN")), "no such site"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(other.Open(c.handle, QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QString()), UiError) << c.why;
        EXPECT_FALSE(other.isOpen()) << c.why;
    }
}

// User properties are keyed by program ID and name. The third argument is the fallback answered
// when nothing is stored.
TEST_F(SessionTest, KeepsUserPropertiesAndCustomizationsInTheSite) {
    KestavSession* s = mgr.Session();
    EXPECT_EQ(QStringLiteral("7200"), s->GetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"), QStringLiteral("7200")));
    s->SetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"), QStringLiteral("9000"));
    // A second set of the same key replaces the stored value: 9015 is read back, not 9000.
    s->SetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"), QStringLiteral("9015"));
    EXPECT_EQ(QStringLiteral("9015"), s->GetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT")));
    s->SetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_WIDTH"), QStringLiteral("12000"));
    // Deleting a setting brings back the fallback and touches no other key.
    s->DeleteUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"));
    EXPECT_EQ(QStringLiteral("7200"), s->GetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"), QStringLiteral("7200")));
    EXPECT_EQ(QStringLiteral("12000"), s->GetUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_WIDTH")));
    // Deleting a key that is already absent is not an error.
    EXPECT_NO_THROW(s->DeleteUserProperty(QStringLiteral("LX2000"), QStringLiteral("UI_HEIGHT"))) << "already gone";

    addProfiles();
    const QVariantMap p = s->Profiles();
    // IDs come back sorted, AUDIT before CLERKS, although CLERKS was inserted first. Descriptions
    // follow in the same order, so index i of each list belongs to one profile.
    EXPECT_EQ((QStringList{"AUDIT", "CLERKS"}), p[QStringLiteral("IDs")].toStringList());
    EXPECT_EQ((QStringList{"Auditors", "Data entry clerks"}), p[QStringLiteral("Descriptions")].toStringList());
    // One call stores the same control list for every profile named.
    s->SaveCustomization({QStringLiteral("CLERKS"), QStringLiteral("AUDIT")}, QStringLiteral("Veltran"),
                         {QStringLiteral("cmdPost"), QStringLiteral("fecFreightAmt")});
    EXPECT_EQ((QStringList{"cmdPost", "fecFreightAmt"}), s->ProfileCustomization(QStringLiteral("AUDIT"), QStringLiteral("Veltran")));
    // ADMIN has no list of its own. The user's customization is the one of CLERKS, the profile
    // addProfiles put ADMIN in.
    EXPECT_EQ((QStringList{"cmdPost", "fecFreightAmt"}), s->UserCustomization(QStringLiteral("Veltran")));
    EXPECT_TRUE(s->ProfileCustomization(QStringLiteral("AUDIT"), QStringLiteral("Other UI")).isEmpty());
    // One unknown profile fails the whole save: the stored lists stay as they were.
    EXPECT_THROW(s->SaveCustomization({QStringLiteral("CLERKS"), QStringLiteral("NOSUCH")}, QStringLiteral("Veltran"), {QStringLiteral("cmdPrint")}), UiError);
    // CLERKS was valid and came first in the failed call, yet still holds the old list, so a save
    // is all or nothing.
    EXPECT_EQ((QStringList{"cmdPost", "fecFreightAmt"}), s->ProfileCustomization(QStringLiteral("CLERKS"), QStringLiteral("Veltran")));
}

TEST_F(SessionTest, CurrencyQuestionsAnswerOrSayWhatIsMissing) {
    KestavSession* s = mgr.Session();
    try {
        // An unknown currency code throws, and the description must name the code asked for.
        s->CurrencyDecimals(QStringLiteral("XXX"));
        FAIL() << "no currency XXX";
    } catch (const UiError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("XXX")));
    }
    // The same source and target currency answer a rate of one written with seven decimals and
    // Operation 1. USD to EUR has no rate in the test site and throws.
    const QVariantMap same = s->ExchangeRate(QStringLiteral("USD"), QStringLiteral("SP"), QStringLiteral("USD"), QDate(2026, 12, 13));
    EXPECT_EQ(QStringLiteral("1.0000000"), same[QStringLiteral("Rate")].toString());
    EXPECT_EQ(1, same[QStringLiteral("Operation")].toInt());
    EXPECT_THROW(s->ExchangeRate(QStringLiteral("USD"), QStringLiteral("SP"), QStringLiteral("EUR"), QDate(2026, 12, 13)), UiError);
}

TEST_F(SessionTest, LaunchesAnotherUiModallyAndReturnsItsText) {
    QString seen;
    // The test registers an in-process program under LX5000. It records the parameters and server
    // it is given and answers a key-value list.
    programs::registerProgram(QStringLiteral("LX5000"), [&](const UiLaunch& l, const QString& server, QWidget*) {
        seen = l.parameters + QLatin1Char('|') + server;
        return kvlist::pair(QStringLiteral("FREIGHTNO"), QStringLiteral("FB7"));
    });
    const QString params = kvlist::pair(QStringLiteral("FREIGHTNO"), QStringLiteral("FB1"));
    // The ID is given in lower case but comes back upper case first. LaunchInfo answers three
    // items, which Init takes as they stand.
    const QStringList launch = mgr.Session()->LaunchInfo(QStringLiteral("lx5000"), params);
    ASSERT_EQ(3, launch.size());
    EXPECT_EQ(QStringLiteral("LX5000"), launch[0]);
    KestavReportLauncher launcher;
    launcher.Init(launch, QStringLiteral("local"));
    QString back;
    // RunModal answers the text the launched program returned, read here as a key-value list.
    ASSERT_TRUE(kvlist::value(launcher.RunModal(nullptr), QStringLiteral("FREIGHTNO"), back));
    EXPECT_EQ(QStringLiteral("FB7"), back);
    // The program gets the caller's parameters, then the session's handle.
    EXPECT_TRUE(seen.startsWith(QStringLiteral("FREIGHTNO=FB1\nSITE="))) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith(QStringLiteral("|local")));
    QString token;
    // The program's text is everything before the '|' the recorder added, and its SESSION value
    // must be the token the fixture shared.
    ASSERT_TRUE(kvlist::value(seen.section(QLatin1Char('|'), 0, 0), QStringLiteral("SESSION"), token));
    EXPECT_EQ(KestavSessionMgr::sharedToken(site.session()), token) << "the desktop's session, lent on";
    launcher.End();
    // After End the launcher refuses to run again.
    EXPECT_THROW(launcher.RunModal(nullptr), UiError);
    programs::unregisterProgram(QStringLiteral("LX5000"));
    try {
        // An ID with no registered program throws, and the description names the registry file
        // where it would be listed.
        mgr.Session()->LaunchInfo(QStringLiteral("ZZ9999"), QString());
        FAIL() << "no such program is installed";
    } catch (const UiError& e) {
        EXPECT_TRUE(e.description().contains(programs::registryPath())) << "the message says where to add it";
    }
}

TEST(KvList, EscapesAndFindsValues) {
    // Escaping in a pair: '=' in a key becomes \eq, a backslash becomes \\, and a newline becomes
    // \0, so each pair stays one key=value line.
    const QString list = kvlist::pair(QStringLiteral("A=B"), QStringLiteral("x\\y")) + kvlist::pair(QStringLiteral("PROFILEID"), QStringLiteral("two\nlines"));
    EXPECT_EQ(QStringLiteral("A\\eqB=x\\\\y\nPROFILEID=two\\0lines\n"), list);
    QString v;
    EXPECT_TRUE(kvlist::value(list, QStringLiteral("PROFILEID"), v));
    EXPECT_EQ(QStringLiteral("two\nlines"), v);
    EXPECT_TRUE(kvlist::value(list, QStringLiteral("A=B"), v));
    EXPECT_EQ(QStringLiteral("x\\y"), v);
    // Keys match whole, so PROFILEI does not find PROFILEID. A miss also clears the output value.
    EXPECT_FALSE(kvlist::value(list, QStringLiteral("PROFILEI"), v));
    EXPECT_TRUE(v.isEmpty());
    // An escape the list does not define is left as written.
    EXPECT_EQ(QStringLiteral("\\x"), kvlist::unescape(QStringLiteral("\\x")));
}

}  // namespace
