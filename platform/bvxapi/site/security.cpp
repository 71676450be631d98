// Security checks of a link: whether the company's security is on, whether
// the user is exempt (the site administrator), and whether the user's groups
// in the company hold a resource of an application.  The answers come from
// what the session read at sign-on, and from what a posting run lends while
// it runs.  A link that belongs to no session (a tool's own link) has no
// security.
//
// Posting runs: a module that posts into other modules (the landed-cost
// module posts receipts, cost adjustments, costs, prices and invoices) writes
// there on behalf of a user who may post, not because the user may write
// those modules' views by hand.  kPostingRuns names, per posting module, the
// resource its user must hold and the resources the run lends for its
// duration; lxview and the other tools never begin one.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "kestav/session.h"
#include "site/names.h"
#include "site/session_state.h"

using namespace kv::site;

namespace kv::site {

namespace {

// The site administrator's resource counts under whichever application a
// group grants it.
constexpr const char* kAdministrator = "**ADMIN**";

struct AppResource {
    const char* app;       // application code, 2 letters
    const char* resource;  // resource name, up to 10 characters
};

// The resources with which a rights list grants more than reading.
constexpr AppResource kChangingResources[] = {
    {"LX", "LXFBC"}, {"LX", "LXMAINTAIN"}, {"PO", "POMAINTAIN"}, {"IC", "ICMAINTAIN"}, {"AP", "APMAINTAIN"},
};

struct PostingRun {
    const char* app;                // the posting module
    AppResource needs;              // what its user must hold to post
    AppResource lends[3];           // what the run may write with
};

constexpr PostingRun kPostingRuns[] = {
    {"LX", {"LX", "LXFBC"}, {{"PO", "POMAINTAIN"}, {"IC", "ICMAINTAIN"}, {"AP", "APMAINTAIN"}}},
};

std::string held(std::string_view app, const char* resource) { return std::string(app) + padResource(resource); }

bool holds(const SessionState& state, std::string_view app, const char* resource) {
    const std::string padded = padResource(resource);
    auto has = [&](const std::vector<std::string>& list, std::string_view inApp) {
        const std::string wanted = std::string(inApp) + padded;
        return std::find(list.begin(), list.end(), wanted) != list.end();
    };
    if (padded == padResource(kAdministrator)) {
        for (const std::string& r : state.resources)
            if (r.size() > 2 && r.compare(2, std::string::npos, padded) == 0) return true;
        return false;
    }
    if (has(state.resources, app)) return true;
    for (const auto& lent : state.postingGrants)
        if (has(lent, app)) return true;
    return false;
}

}  // namespace

bool sessionMayChangeData(const SessionState& state) {
    if (!state.company.security || state.exempt) return true;
    if (holds(state, "LX", kAdministrator)) return true;
    for (const AppResource& r : kChangingResources)
        if (holds(state, r.app, r.resource)) return true;
    return false;
}

}  // namespace kv::site

extern "C" int securityActive(KvLink link) {
    const SessionState* state = stateOf(kvLinkSession(link));
    return state && state->company.security ? 1 : 0;
}

extern "C" int securityExempt(KvLink link) {
    const SessionState* state = stateOf(kvLinkSession(link));
    return state && state->exempt ? 1 : 0;
}

extern "C" int securityHasAppResource(const KvSession* session, KvLink link, const char* app, const char* resource) {
    if (!resource || !app || std::strlen(app) != 2) return 0;
    const SessionState* state = stateOf(session ? session : kvLinkSession(link));
    if (!state) return 0;
    return guarded<int>(0, [&] { return holds(*state, app, resource) ? 1 : 0; });
}

extern "C" int securityHasResource(const KvSession* session, KvLink link, const char* resource) {
    return securityHasAppResource(session, link, "LX", resource);
}

extern "C" KvStatus securityBeginPosting(KvSession* session, const char* app) {
    SessionState* state = stateOf(session);
    if (!state || !app) return KV_INVALID_ARGUMENT;
    return guarded<KvStatus>(KV_MEMORY, [&] {
        for (const PostingRun& run : kPostingRuns) {
            if (std::string_view(run.app) != app) continue;
            const bool free = !state->company.security || state->exempt;
            if (!free && !holds(*state, run.needs.app, run.needs.resource)) return KvStatus{KV_NO_RIGHT};
            std::vector<std::string> lent;
            for (const AppResource& r : run.lends) lent.push_back(held(r.app, r.resource));
            state->postingGrants.push_back(std::move(lent));
            return KvStatus{KV_OK};
        }
        return KvStatus{KV_NOT_FOUND};
    });
}

extern "C" void securityEndPosting(KvSession* session) {
    SessionState* state = stateOf(session);
    if (state && !state->postingGrants.empty()) state->postingGrants.pop_back();
}
