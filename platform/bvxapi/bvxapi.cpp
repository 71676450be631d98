// libbvxapi: the platform's database and general services.  Most routines
// live in the components beside this file (decimal, filter, storage,
// changeset, site); this file holds the view registration.
#include <atomic>

#include "kestav/session.h"

extern "C" const char* kvPlatformVersion() { return "55A"; }

// Tokens only need to tell instances apart in observer events; the view ID
// is kept by the instance itself.
extern "C" int32_t viewRegister(const char* /*viewId*/) {
    static std::atomic<int32_t> next{1};
    return next++;
}
