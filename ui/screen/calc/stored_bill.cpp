// The stored bill read again before a desk writes it (see stored_bill.h).
#include "stored_bill.h"

#include "calc_fields.h"
#include "kestav/status.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "record_access.h"

namespace kv::screen::calc {

namespace {

// For callers without the screen's texts (the screen shows its own numbered
// ones instead, by what()).
QString textOf(ChangedMeanwhile::What what, const QString& billNo) {
    switch (what) {
        case ChangedMeanwhile::What::Saved:
            return QStringLiteral("%1 was saved by another user meanwhile; recall it. Nothing of this entry was "
                                  "saved.")
                .arg(billNo);
        case ChangedMeanwhile::What::Changed:
            return QStringLiteral("%1 was changed by another user meanwhile; recall the bill. Nothing was saved.")
                .arg(billNo);
        case ChangedMeanwhile::What::Posted:
            break;
    }
    return QStringLiteral("%1 was posted by another user meanwhile; recall the bill. Nothing was changed: a posted "
                          "bill keeps the figures it was posted with.")
        .arg(billNo);
}

// Reads the record whose key is in the view, under the row lock when asked;
// false when it is not stored.  Other failures throw.
bool readRecord(kv::ui::KestavView* v, bool lock) {
    kv::ui::ViewInstance& e = *v->engine();
    const KvStatus st = e.op(lock ? KV_OP_READ_LOCK : KV_OP_READ);
    if (st == KV_NOT_FOUND) return false;
    e.require(st, QStringLiteral("Reading the stored freight bill"));
    return true;
}

}  // namespace

ChangedMeanwhile::ChangedMeanwhile(What what, const QString& billNo)
    : UiError(KV_CHANGED_BY_OTHER, QStringLiteral("Freight bill"), textOf(what, billNo.trimmed())),
      what_(what),
      billNo_(billNo.trimmed()) {}

StoredBill::StoredBill(kv::ui::KestavDBLink* link)
    : bills_(link->OpenView(QStringLiteral("LX0300"))), orders_(link->OpenView(QStringLiteral("LX0301"))) {
    bills_->setOrder(0);
    orders_->setOrder(0);
}

// The views are the link's children: gone already when the link went first.
StoredBill::~StoredBill() {
    delete bills_.data();
    delete orders_.data();
}

bool StoredBill::readBill(const QString& billNo, bool lock) {
    putKey(bills_.data(), bill::FREIGHTNO, billNo);
    return readRecord(bills_.data(), lock);
}

void StoredBill::requireOpen(const QString& billNo) {
    if (!readBill(billNo, true)) throw ChangedMeanwhile(ChangedMeanwhile::What::Changed, billNo);
    if (flag(bills_.data(), bill::POSTED) == 1) throw ChangedMeanwhile(ChangedMeanwhile::What::Posted, billNo);
}

void StoredBill::requireNotPosted(const QString& billNo) {
    if (readBill(billNo, true) && flag(bills_.data(), bill::POSTED) == 1)
        throw ChangedMeanwhile(ChangedMeanwhile::What::Posted, billNo);
}

void StoredBill::requireNew(const QString& billNo) {
    if (readBill(billNo, true)) throw ChangedMeanwhile(ChangedMeanwhile::What::Saved, billNo);
}

void StoredBill::requireOrder(const QString& billNo, const QString& poNumber, bool stored) {
    putKey(orders_.data(), order::FREIGHTNO, billNo);
    putKey(orders_.data(), order::PONUMBER, poNumber);
    if (readRecord(orders_.data(), true) != stored)
        throw ChangedMeanwhile(ChangedMeanwhile::What::Changed, billNo);
}

bool StoredBill::stored(const QString& billNo) { return readBill(billNo, false); }

}  // namespace kv::screen::calc
