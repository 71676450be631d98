// Security checks of a link: whether the company's security is on, whether
// the user is exempt (the site administrator), and whether the user's groups
// in the company hold a resource of application "LX".  The answers come from
// what the session read at sign-on.  A link that belongs to no session (a
// tool's own link) has no security.
#include <algorithm>

#include "kestav/session.h"
#include "site/names.h"
#include "site/session_state.h"

using namespace kv::site;

namespace kv::site {

// The resources with which a rights list grants more than reading.
constexpr const char* kChangingResources[] = {"LXFBC", "LXMAINTAIN", "**ADMIN**"};

bool sessionMayChangeData(const SessionState& state) {
    if (!state.company.security || state.exempt) return true;
    for (const char* r : kChangingResources)
        if (std::find(state.resources.begin(), state.resources.end(), padResource(r)) != state.resources.end())
            return true;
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

extern "C" int securityHasResource(const KvSession* session, KvLink link, const char* resource) {
    if (!resource) return 0;
    const SessionState* state = stateOf(session ? session : kvLinkSession(link));
    if (!state) return 0;
    return guarded<int>(0, [&] {
        std::string wanted = padResource(resource);
        return std::find(state->resources.begin(), state->resources.end(), wanted) !=
                       state->resources.end()
                   ? 1
                   : 0;
    });
}
