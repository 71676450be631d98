// Moving an open view instance over its records (see view_instance.h):
// browses, the four Go operations, Read and bookmarks.
//
// The view's Browse starts a fresh range; a Read positions the browse right
// after the record read, so stepping against the browse direction is a new
// Browse in the other direction followed by a Read of the current key.
#include <cstring>

#include "view_instance.h"

namespace kv::ui {

bool ViewInstance::isEndOfRange(KvStatus s) {
    return s == KV_VIEW_STOPPED || s == KV_END_OF_RANGE || s == KV_BROWSE_END ||
           s == KV_BROWSE_RESTART || s == KV_NO_MORE_RECORDS || s == KV_NOT_FOUND;
}

void ViewInstance::browse(const QString& filter, bool ascending) {
    const QByteArray text = filter.toUtf8();
    require(op(KV_OP_BROWSE, 0, 0, filter.isEmpty() ? nullptr : const_cast<char*>(text.constData()), nullptr,
               nullptr, ascending ? 1 : 0),
            QStringLiteral("Browse with the filter \"%1\"").arg(filter));
    filter_ = filter;
    ascending_ = ascending;
    fetchAscending_ = ascending;
}

bool ViewInstance::fetch(bool ascending, bool fromCurrent) {
    if (ascending != fetchAscending_ || !fromCurrent) {
        const QByteArray text = filter_.toUtf8();
        require(op(KV_OP_BROWSE, 0, 0, filter_.isEmpty() ? nullptr : const_cast<char*>(text.constData()), nullptr,
                   nullptr, ascending ? 1 : 0),
                QStringLiteral("Browse"));
        fetchAscending_ = ascending;
        if (fromCurrent) {
            int32_t exists = 0;
            if (op(KV_OP_EXISTS, 0, 0, &exists) == 0 && exists == 1) op(KV_OP_READ);
        }
    }
    const KvStatus s = op(KV_OP_FETCH);
    if (isEndOfRange(s)) return false;
    require(s, QStringLiteral("Fetch"));
    return true;
}

bool ViewInstance::goTop() { return fetch(ascending_, false); }
bool ViewInstance::goBottom() { return fetch(!ascending_, false); }
bool ViewInstance::goNext() { return fetch(ascending_, true); }
bool ViewInstance::goPrev() { return fetch(!ascending_, true); }

bool ViewInstance::read() {
    const KvStatus s = op(KV_OP_READ);
    if (s == KV_NOT_FOUND) return false;
    require(s, QStringLiteral("Read"));
    return true;
}

void ViewInstance::setOrder(int32_t key) {
    require(op(KV_OP_ORDER, 0, key), QStringLiteral("Order = %1").arg(key));
    order_ = key;
}

void ViewInstance::filterSelect(const QString& filter, bool ascending, int32_t key, int32_t origin) {
    const QByteArray text = filter.toUtf8();
    const int32_t mode = (ascending ? 1 : 0) | (origin != 0 ? 2 : 0);
    require(op(KV_OP_FILTER_SELECT, mode, key, filter.isEmpty() ? nullptr : const_cast<char*>(text.constData())),
            QStringLiteral("FilterSelect with the filter \"%1\"").arg(filter));
    order_ = key;
    filter_ = filter;
    ascending_ = fetchAscending_ = ascending;
}

bool ViewInstance::filterFetch(bool lock) {
    const KvStatus s = op(KV_OP_FILTER_FETCH, lock ? 1 : 0);
    if (isEndOfRange(s)) return false;
    require(s, QStringLiteral("FilterFetch"));
    return true;
}

QByteArray ViewInstance::bookmark() {
    QByteArray out;
    for (int32_t f : keyFields(0)) out += getBytes(f);
    return out;
}

void ViewInstance::requireBookmark(const QByteArray& mark) {
    int32_t total = 0;
    for (int32_t f : keyFields(0)) total += field(f) ? field(f)->size : 0;
    if (total != mark.size())
        throw UiError(KV_INVALID_ARGUMENT, viewId_,
                      QStringLiteral("The bookmark does not belong to a record of the view %1.").arg(viewId_));
}

void ViewInstance::putBookmark(const QByteArray& mark) {
    requireBookmark(mark);
    int32_t at = 0;
    for (int32_t f : keyFields(0)) {
        const int16_t size = field(f)->size;
        const QByteArray part = mark.mid(at, size);
        at += size;
        if (getBytes(f) != part) putBytes(f, part, false);
    }
}

bool ViewInstance::goToBookmark(const QByteArray& mark) {
    putBookmark(mark);
    if (order_ == 0) return read();
    // Read looks in the current order: read by key 0, then again in the
    // caller's order so that GoNext continues from this record.
    const int32_t keep = order_;
    setOrder(0);
    const bool found = read();
    setOrder(keep);
    return found && read();
}

}  // namespace kv::ui
