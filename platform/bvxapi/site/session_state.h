// The platform-private part of a session (what KvSession::platform points
// at): the open site, the company record, the user's rights in the company,
// the error list and the links the session opened.
#ifndef KV_SITE_SESSION_STATE_H
#define KV_SITE_SESSION_STATE_H

#include <memory>
#include <string>
#include <vector>

#include "kestav/session.h"
#include "site/site.h"

namespace kv::site {

struct ErrorEntry {
    int32_t number = 0;
    int16_t severity = KV_SEVERITY_ERROR;
    std::string text;
    std::string source;
};

struct SessionState {
    std::unique_ptr<Site> site;
    CompanyRecord company;
    std::string companyPath;  // the company's database file (SQLite companies)
    // Rights are read once at sign-on: a change by the administrator takes
    // effect when the user signs on again.
    bool exempt = false;                 // the site administrator
    // Resources held, each as its application's code and its padded name
    // ("LXLXFBC     "), and those a posting run lends (securityBeginPosting),
    // one list per run under way.
    std::vector<std::string> resources;
    std::vector<std::vector<std::string>> postingGrants;
    std::vector<ErrorEntry> errors;
    std::vector<KvLink> links;           // every link opened for this session
};

// Whether the session may change data at all: security off, the site
// administrator, or a resource that grants changes in some view (LXFBC,
// LXMAINTAIN, **ADMIN**, a module's maintain resource).  Others only read
// (security.cpp).
bool sessionMayChangeData(const SessionState& state);

inline SessionState* stateOf(const KvSession* session) {
    return session ? static_cast<SessionState*>(session->platform) : nullptr;
}

// Runs body, turning any exception into fallback: C entry points never let
// one escape.
template <typename T, typename F>
T guarded(T fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

}  // namespace kv::site

#endif
