// The rights lists of the module's views.  A view that belongs to another
// takes its rights: the orders and lines of a freight bill (LX0301, LX0302)
// those of the bill (LX0300), the price lists of an item (LX0303) those of
// its rates (LX0200), which the options (LX0150) share.  Activation (LX0100)
// belongs to the administrator.
#pragma once

#include "view_def.h"

namespace kv::views {

using kv::vt::RightsLink;

// Everybody reads freight bills; maintaining them needs "LXFBC".
inline constexpr RightsLink kFreightBillMaintain{"LXFBC     ", 31, nullptr};
inline constexpr RightsLink kNoRights{nullptr, 0, nullptr};
inline constexpr const RightsLink* kFreightBillRights[] = {&kv::vt::kReadAll, &kFreightBillMaintain, &kNoRights};

// Everybody reads item rates, price lists and options; maintaining them needs "LXMAINTAIN".
inline constexpr RightsLink kRatesMaintain{"LXMAINTAIN", 31, nullptr};
inline constexpr const RightsLink* kRatesRights[] = {&kv::vt::kReadAll, &kRatesMaintain};

inline constexpr const RightsLink* kActivationRights[] = {&kv::vt::kReadAll, &kv::vt::kAdministrator};

}  // namespace kv::views
