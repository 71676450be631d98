// Signing on and off, and the links of a session: kvSignOn checks the user
// against the site (password, membership of a security group of the company
// when its security is on) and opens the session's link to the company.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "kestav/db.h"
#include "kestav/session.h"
#include "site/names.h"
#include "site/resources.h"
#include "site/session_state.h"
#include "storage/links.h"

namespace kv::site {
namespace {

// Kept per thread, so kvLastSignOnError reports the last refusal of signOn on the calling thread;
// signOn clears it first, so a sign-on that succeeds leaves it empty.
thread_local std::string lastSignOnError;

// Records the reason for kvLastSignOnError and hands the status back, so each refusal in signOn is
// a single return statement.
KvStatus refuse(KvStatus status, std::string why) {
    lastSignOnError = std::move(why);
    return status;
}

// Packs the local date as a yyyymmdd integer: tm_year counts from 1900 and tm_mon from 0, so 31
// January 2024 gives 2024*10000 + 1*100 + 31 = 20240131.
int32_t today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// KESTAV_SESSION_DATE=yyyymmdd overrides today (tests, period-end work).
bool sessionDate(int32_t& date) {
    // An unset or empty variable means today; only a value that is set but malformed makes this
    // return false.
    const char* env = std::getenv("KESTAV_SESSION_DATE");
    if (!env || !*env) {
        date = today();
        return true;
    }
    std::string s(env);
    // Exactly eight digits, so stoi cannot throw and the value fits in int32_t.
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    int32_t v = std::stoi(s);
    int month = v / 100 % 100, day = v % 100;
    // Year, month and day are each checked against a fixed range: 20241301 fails on month 13.
    if (v / 10000 < 1 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    date = v;
    return true;
}

// KESTAV_LANGUAGE picks the language of strings and messages (default ENG).
bool sessionLanguage(std::string& language) {
    const char* env = std::getenv("KESTAV_LANGUAGE");
    language = env && *env ? env : kDefaultLanguage;
    // Uppercased before the check, so "fra" becomes FRA; any other length, such as "EN", or a
    // non-letter then fails.
    for (char& c : language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return language.size() == 3 && std::all_of(language.begin(), language.end(),
                                               [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Needs a session whose platform state is set: signOn sets it before calling, and kvLinkOpen
// checks it. The link is read-only when sessionMayChangeData says the user only reads, and each
// link that opens is recorded in state->links so that kvSignOff can close it.
KvStatus openLink(KvSession* session, KvLink* link) {
    SessionState* state = stateOf(session);
    kv::storage::LinkOwner owner{session->user, session->company, state->company.homeCurrency,
                                 session};
    owner.readOnly = !sessionMayChangeData(*state);
    owner.existing = true;
    if (!state->site->identity(owner.siteId).ok()) owner.siteId.clear();  // then only the company is compared
    // The company's backend decides how its link is opened; everything after works alike.
    KvStatus st = state->company.backend == kBackendPostgres
                      ? kv::storage::openPostgresLink(state->company.location, owner, link)
                      : kv::storage::openSqliteLink(state->companyPath, owner, link);
    // Only links that opened are recorded, so kvSignOff never closes one that failed.
    if (st == KV_OK) state->links.push_back(*link);
    return st;
}

// Checks run in this order: site, company, user, password, group membership, resources, date,
// language, database file, then the session and its link. Until the end, state and session are
// held by unique_ptr, so every early return frees them and *out stays nullptr.
KvStatus signOn(const char* siteDir, const char* companyId, const char* userName,
                const char* password, KvSession** out) {
    lastSignOnError.clear();
    // out is checked before it is written; it is reset to nullptr before any other check, so a
    // refusal never leaves a stale value in it.
    if (!out) return refuse(KV_INVALID_ARGUMENT, "No place was given for the session.");
    *out = nullptr;
    if (!siteDir || !companyId || !userName)
        return refuse(KV_INVALID_ARGUMENT, "Give the site folder, the company and the user.");

    auto state = std::make_unique<SessionState>();
    Outcome o = Site::open(siteDir, state->site);
    if (!o.ok()) return refuse(o.status, o.message);
    o = state->site->findCompany(companyId, state->company);
    if (!o.ok()) return refuse(o.status, o.message);

    // An unknown user and a wrong password get the same answer after the same
    // work, so that sign-on does not tell which user names exist.
    const std::string given = password ? password : "";
    const std::string badCredentials =
        "The user name or the password is wrong. Check both (letter case counts in the password) "
        "and try again.";
    UserRecord user;
    o = state->site->findUser(userName, user);
    // KV_INVALID_ARGUMENT from findUser, for a malformed name such as one that is too long, gets
    // the same answer as an unknown name.
    if (o.status == KV_NOT_FOUND || o.status == KV_INVALID_ARGUMENT) {
        verifyAgainstNothing(given);
        // No password given: said as for a user who has one, so the answer
        // does not tell whether the name exists.
        return refuse(KV_NO_RIGHT, given.empty() ? missingPasswordMessage(userName) : badCredentials);
    }
    // Any other failure, such as a database error, is reported with the site's own message.
    if (!o.ok()) return refuse(o.status, o.message);
    // A user without a password is refused only when the site requires passwords.
    if (!user.password) {
        bool required = false;
        o = state->site->passwordsRequired(required);
        if (!o.ok()) return refuse(o.status, o.message);
        if (required) {
            verifyAgainstNothing(given);
            return refuse(KV_NO_RIGHT, "The user " + user.name +
                                           " has no password, and this site requires one. Ask the "
                                           "administrator to give one (lxadmin user password).");
        }
    }
    // password is turned into "" above, so a null password and an empty one are handled alike.
    if (user.password && given.empty()) {
        verifyAgainstNothing(given);
        return refuse(KV_NO_RIGHT, missingPasswordMessage(user.name));
    }
    // A user without a password passes only with nothing given: NOPW with "guess" is refused.
    bool passwordOk = user.password ? verifyPassword(given, *user.password) : given.empty();
    if (!passwordOk) return refuse(KV_NO_RIGHT, badCredentials);

    const CompanyRecord& company = state->company;
    // Being exempt skips only the group check; the user's resources are still read.
    state->exempt = user.name == kAdminUser;
    // With company security off, no group membership is needed.
    if (company.security && !state->exempt) {
        int groups = 0;
        o = state->site->userGroupCount(company.id, user.name, groups);
        if (!o.ok()) return refuse(o.status, o.message);
        if (groups == 0)
            return refuse(KV_NO_RIGHT, "The user " + user.name +
                                           " belongs to no security group of company " +
                                           company.id +
                                           ". Ask the administrator to assign one (lxadmin user "
                                           "assign).");
    }
    // With app empty, every application's resources are read, each after its code;
    // sessionMayChangeData works from this list.
    o = state->site->userResources(company.id, user.name, "", state->resources);
    if (!o.ok()) return refuse(o.status, o.message);

    int32_t date = 0;
    if (!sessionDate(date))
        return refuse(KV_INVALID_ARGUMENT,
                      "KESTAV_SESSION_DATE must be a date written yyyymmdd, e.g. 20240131.");
    std::string language;
    if (!sessionLanguage(language))
        return refuse(KV_INVALID_ARGUMENT,
                      "KESTAV_LANGUAGE must be a 3-letter language code such as ENG.");

    // Only SQLite companies have a file to check here; a PostgreSQL company's database is reached
    // only when its link is opened.
    if (company.backend != kBackendPostgres) {
        o = state->site->companyDatabasePath(company, state->companyPath);
        if (!o.ok()) return refuse(o.status, o.message);
        std::error_code ec;
        // The error_code overloads make a failed stat count as a missing file instead of throwing.
        if (!std::filesystem::is_regular_file(state->companyPath, ec)) {
            // A ".new" file beside the missing one marks a creation that was interrupted, so the
            // refusal names the repair command.
            if (std::filesystem::is_regular_file(state->companyPath + ".new", ec))
                return refuse(KV_NOT_FOUND, "The database of company " + company.id + " (" +
                                                state->companyPath +
                                                ") was not finished: its creation was interrupted. "
                                                "Complete it with \"lxadmin activate --repair " +
                                                std::string(siteDir) + " " + company.id + "\".");
            return refuse(KV_NOT_FOUND, "The database of company " + company.id + " (" +
                                            state->companyPath +
                                            ") is missing. Restore it or create the company again.");
        }
    }

    auto session = std::make_unique<KvSession>();
    *session = KvSession{};
    // size is set so that callers can check which layout of KvSession they were given.
    session->size = sizeof(KvSession);
    textCopy(session->user, sizeof session->user, user.name.c_str());
    textCopy(session->company, sizeof session->company, company.id.c_str());
    textCopy(session->language, sizeof session->language, language.c_str());
    session->sessionDate = date;
    // Set before openLink, which reads the state through stateOf(session).
    session->platform = state.get();

    KvLink link = 0;
    KvStatus st = openLink(session.get(), &link);
    // On failure the unique_ptrs free the session and the state; no link was recorded.
    if (st != KV_OK)
        return refuse(st, "The database of company " + company.id + " could not be opened: " +
                              kv::storage::lastOpenError());
    session->companyLink = link;
    // From here the state belongs to the session's platform pointer, and kvSignOff deletes it.
    state.release();
    *out = session.release();
    return KV_OK;
}

}  // namespace

std::string missingPasswordMessage(const std::string& user) {
    std::string name = user;
    // The name is uppercased for known and unknown users alike: "nobody" gives NOBODY.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "No password was given for user " + name +
           ", who signs on with one. Give it in the environment variable KESTAV_PASSWORD "
           "(never on the command line), or type it in lxdesk's sign-on dialog.";
}

}  // namespace kv::site

using namespace kv::site;

extern "C" KvStatus kvSignOn(const char* siteDir, const char* company, const char* user,
                             const char* password, KvSession** out) {
    // Any exception escaping signOn becomes KV_MEMORY.
    return guarded<KvStatus>(KV_MEMORY, [&] { return signOn(siteDir, company, user, password, out); });
}

// The pointer stays valid until the next sign-on on the same thread.
extern "C" const char* kvLastSignOnError(void) { return lastSignOnError.c_str(); }

extern "C" void kvSignOff(KvSession* session) {
    SessionState* state = stateOf(session);
    // A null session, or one without platform state, is ignored; this lets callers sign off a
    // refused (null) session.
    if (!state) return;
    // Closes every recorded link, the company link included; links already closed through
    // kvLinkClose were taken out of the list and are not closed twice.
    for (KvLink link : state->links) kv::storage::closeLink(link);
    delete state;
    delete session;
}

extern "C" KvStatus kvLinkOpen(KvSession* session, KvLink* link) {
    // Arguments are checked before guarded, since openLink dereferences the state.
    if (!stateOf(session) || !link) return KV_INVALID_ARGUMENT;
    return guarded<KvStatus>(KV_MEMORY, [&] { return openLink(session, link); });
}

extern "C" KvSession* kvLinkSession(KvLink link) {
    KvSession* session = nullptr;
    void* native = nullptr;
    // Only the owning session is used; it is null for a link the storage layer no longer knows,
    // such as a closed one.
    return dbLinkHandles(link, &session, &native) == KV_OK ? session : nullptr;
}

extern "C" KvStatus kvLinkClose(KvLink link) {
    KvSession* session = kvLinkSession(link);
    if (SessionState* state = stateOf(session)) {
        auto& links = state->links;
        // Removing the link from the list keeps kvSignOff from closing it again.
        links.erase(std::remove(links.begin(), links.end(), link), links.end());
        // Clearing companyLink leaves no handle to a closed link in the session.
        if (session->companyLink == link) session->companyLink = 0;
    }
    // The link is closed even when no session owns it.
    return kv::storage::closeLink(link);
}
