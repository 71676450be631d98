// Internal side of the view manager (viewBind and friends are in kestav/rv.h):
// what the call routines and the field reader need to know about bound views.
#ifndef KV_RV_VIEW_MANAGER_H
#define KV_RV_VIEW_MANAGER_H

#include <string>

#include "kestav/view.h"

namespace kv::rv {

// The view ID whose library exports routine, for trace lines; empty when
// the routine does not belong to a library the manager loaded.
std::string viewIdOfRoutine(KvRotoEntry routine);

}  // namespace kv::rv

#endif
