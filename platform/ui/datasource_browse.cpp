// KestavDataSource: filter selections, filtered deletes and record numbers
// (see kestav_datasource.h).
#include "kestav_datasource.h"

namespace kv::ui {

void KestavDataSource::FilterSelect(const QString& filter, bool ascending, int order, int origin) {
    requireActive("FilterSelect").filterSelect(filter, ascending, order, origin);
    recordMarks_.clear();
}

bool KestavDataSource::FilterFetch(bool lock) {
    requireActive("FilterFetch");
    return change(ReasonFetch, true, nullptr, "FilterFetch", [&](ViewInstance& e) { return e.filterFetch(lock); });
}

// The current record may be among the deleted ones, so a new record follows.
void KestavDataSource::FilterDelete(const QString& filter, int strictness) {
    requireActive("FilterDelete");
    requireWritable("FilterDelete", 4);
    change(ReasonInit, true, nullptr, "FilterDelete", [&](ViewInstance& e) {
        const QByteArray text = filter.toUtf8();
        e.require(e.op(KV_OP_FILTER_DELETE, strictness, 0, filter.isEmpty() ? nullptr : const_cast<char*>(text.constData())),
                  QStringLiteral("FilterDelete with the filter \"%1\"").arg(filter));
        e.require(e.op(KV_OP_INIT), QStringLiteral("Init"));
        recordMarks_.clear();
        return true;
    });
}

bool KestavDataSource::ReloadPropertyFilter() {
    Browse(propertyFilter_, browseAscending());
    return GoTop();
}

// Walks the browse from its start, without events, keeping each record's
// bookmark until upTo records are known or the record stopAt is reached.
// Answers true when the walk stopped at stopAt.
bool KestavDataSource::fillRecordMarks(int upTo, const QByteArray& stopAt) {
    if (recordMarksComplete_ && !recordMarks_.empty()) return false;
    bool found = false;
    silently([&](ViewInstance& e) {
        recordMarks_.clear();
        recordMarksComplete_ = false;
        for (bool more = e.goTop(); more; more = e.goNext()) {
            recordMarks_.push_back(e.bookmark());
            if (!stopAt.isEmpty() && recordMarks_.back() == stopAt) {
                found = true;
                return;
            }
            if (stopAt.isEmpty() && static_cast<int>(recordMarks_.size()) >= upTo) return;
        }
        recordMarksComplete_ = true;
    });
    return found;
}

int KestavDataSource::recordNumber() {
    if (!exists()) return 0;
    const QByteArray mark = recordBookMark();
    for (size_t i = 0; i < recordMarks_.size(); ++i)
        if (recordMarks_[i] == mark) return static_cast<int>(i) + 1;
    return fillRecordMarks(0, mark) ? static_cast<int>(recordMarks_.size()) : 0;
}

bool KestavDataSource::GoToRecordNumber(int number) {
    requireActive("GoToRecordNumber");
    if (number < 1) return false;
    if (static_cast<int>(recordMarks_.size()) < number) fillRecordMarks(number);
    if (static_cast<int>(recordMarks_.size()) < number) return false;
    const QByteArray mark = recordMarks_[static_cast<size_t>(number) - 1];
    return change(ReasonRecordNumber, true, nullptr, "GoToRecordNumber",
                  [&](ViewInstance& e) { return e.goToBookmark(mark); });
}

}  // namespace kv::ui
