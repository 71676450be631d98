// The Refresh button: recomputes the whole bill through the landed-cost
// calculations (calc/), which work without widgets.
#include "control.h"

namespace kv::lx2000 {

void KESTAVLX2000UICtrl::cmdRefresh_Click() {}

}  // namespace kv::lx2000
