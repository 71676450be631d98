// What storing a receipt does to its purchase order: each new receipt line
// raises the received quantity of its order line and may complete it, and
// an order whose lines are all complete becomes complete.  Used by the
// receipt line view (PO0710) when its pending lines are stored and by the
// receipt process view (PO0699).
#pragma once

#include <cstdint>
#include <string>

#include "kestav/changeset.h"
#include "kestav/session.h"

namespace po {

// Apply the pending entries of a receipt line change set to the order lines,
// before the set is written.  Runs inside the caller's transaction on link
// and refuses (raising a message on session) when none is open, when a
// stored line's quantity, completion or order line would change, when a
// stored line would be deleted, and when an order line is gone or complete.
KvStatus receiveLines(KvLink link, KvSession* session, const KvChangeSet* lines);

// Set an order complete exactly when all its lines are; with a receipt
// number, also record it and its date as the order's last receipt.
KvStatus refreshOrder(KvLink link, int64_t orderKey, const std::string& receiptNumber, int32_t receiptDate);

}  // namespace po
