// The Post button: checks the bill, shows the status window, which calls
// PostingLCU; posting itself (posting/) works without widgets.
#include "control.h"

namespace kv::lx2000 {

void KESTAVLX2000UICtrl::cmdPost_Click() {}

void KESTAVLX2000UICtrl::PostingLCU() {}

}  // namespace kv::lx2000
