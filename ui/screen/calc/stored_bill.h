// StoredBill: what a desk relies on when it writes a freight bill, read again
// as it is stored now.  Another desk may have saved, posted or deleted the
// bill (or taken an order off it, or saved the same order on it) since this
// desk showed it; a write that went ahead would undo that desk's work (an
// order stored again without its lines, a posted bill given other figures, a
// bill or an order overwritten and its lines counted twice).
//
// Each check reads under a row lock and runs first inside the caller's
// transaction: on PostgreSQL the lock holds until the transaction ends, so no
// other desk changes the bill between the check and the write; on SQLite the
// transaction holds the database's write lock throughout.  A record that is
// not stored yet has no row to lock: its key refuses the second insert, and a
// caller whose write failed asks `stored` (a plain read) to tell the clerk why.
//
// A check that does not hold throws ChangedMeanwhile, which says what
// happened; the caller rolls back, so nothing is written.
#pragma once

#include <QPointer>
#include <QString>

#include "ui_error.h"

#include "kestav_view.h"

namespace kv::ui {
class KestavDBLink;
}  // namespace kv::ui

namespace kv::screen::calc {

class ChangedMeanwhile : public kv::ui::UiError {
public:
    enum class What {
        Saved,    // a bill this desk enters as new was saved by another desk
        Changed,  // the bill or its order shown as stored is gone, or the order
                  // this desk adds was saved on the bill by another desk
        Posted,   // the bill was posted
    };
    ChangedMeanwhile(What what, const QString& billNo);
    What kind() const { return what_; }
    // Trimmed.
    const QString& billNo() const { return billNo_; }

private:
    What what_;
    QString billNo_;
};

class StoredBill {
public:
    // Opens instances of LX0300 and LX0301 of its own on the link (not
    // composed: reading them moves no other record).
    explicit StoredBill(kv::ui::KestavDBLink* link);
    ~StoredBill();
    StoredBill(const StoredBill&) = delete;
    StoredBill& operator=(const StoredBill&) = delete;

    // The bill is stored and not posted.
    void requireOpen(const QString& billNo);
    // The bill is not posted (whether stored or not).
    void requireNotPosted(const QString& billNo);
    // The bill is not stored.
    void requireNew(const QString& billNo);
    // The order is stored on the bill (stored: true) or not (false).
    void requireOrder(const QString& billNo, const QString& poNumber, bool stored);
    // Whether the bill is stored, read without a lock (after a failed write).
    bool stored(const QString& billNo);

private:
    bool readBill(const QString& billNo, bool lock);
    QPointer<kv::ui::KestavView> bills_, orders_;
};

}  // namespace kv::screen::calc
