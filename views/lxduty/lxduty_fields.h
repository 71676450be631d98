// View field numbers of LX0200 used by its own hooks.
#pragma once

namespace lxduty {
enum Field : int {
    FMTITEMNO = 1, ITEMNO = 2, HOMECURR = 4, APPLYVOL = 5, UNITWGT = 6, VOLUME = 8,
    APPLYETAX = 19, EXCISEITEM = 20, EXCISE = 21, EXCISEAMT = 22, EPRICLIST = 23
};
constexpr int kOptionExcisePriceSource = 28;  // field of the options view LX0150
}  // namespace lxduty
