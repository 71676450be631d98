// The rows of a finder (see finder_model.h).
#include "finder_model.h"

namespace kv::ui {

FinderModel::FinderModel(ViewInstance& view, std::vector<int32_t> shown, std::vector<int32_t> returned,
                         QObject* parent)
    : QAbstractTableModel(parent), view_(view), shown_(std::move(shown)), returnedFields_(std::move(returned)) {
    // Headers are built once, in the order of shown_, so column i of headerData matches column i
    // of every row.
    for (int32_t f : shown_) {
        const FieldMeta* m = view_.field(f);
        headers_ << m->caption();
    }
}

// atEnd_ stays true until browse succeeds. A refused filter therefore leaves canFetchMore false
// and the model empty. endResetModel runs before the rethrow so the reset is always closed for
// attached views.
void FinderModel::setFilter(const QString& filter) {
    beginResetModel();
    rows_.clear();
    failure_.clear();
    started_ = false;
    atEnd_ = true;
    filter_ = filter;
    try {
        view_.browse(filter, true);
        atEnd_ = false;
    } catch (...) {
        endResetModel();
        emit readingChanged();
        throw;
    }
    endResetModel();
    fetchMore({});
}

// started_ selects goTop for the first record after setFilter and goNext after that. With kBlock
// 100 and 250 passing records, fetches read 100, 100 and then 50; the third fetch meets the end
// and sets atEnd_.
void FinderModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_) return;
    std::vector<Row> block;
    try {
        while (static_cast<int>(block.size()) < kBlock) {
            const bool more = started_ ? view_.goNext() : view_.goTop();
            started_ = true;
            if (!more) {
                atEnd_ = true;
                break;
            }
            Row r;
            for (int32_t f : shown_) r.shown << fieldText(*view_.field(f), view_.get(f));
            for (int32_t f : returnedFields_) r.returned << view_.get(f);
            block.push_back(std::move(r));
        }
    } catch (const UiError& e) {
        // What was read stays listed; the finder says why the list ends here.
        atEnd_ = true;
        failure_ = e.description();
    }
    // The whole block goes in as one insert. With 100 rows held and 50 read, rows 100 to 149 are
    // announced.
    if (!block.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
        for (Row& r : block) rows_.push_back(std::move(r));
        endInsertRows();
    }
    // Emitted even when no row was read, so the status line also learns of an end or a failure.
    emit readingChanged();
}

bool FinderModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

QVariantList FinderModel::returned(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<size_t>(row)].returned;
}

// Matches on the text of the first return value only. When the held rows run out, it fetches
// another block and stops with -1 once a fetch adds nothing, whether at the end or after a
// failure. It may therefore read the whole view.
int FinderModel::rowReturning(const QVariant& value) {
    const QString wanted = value.toString();
    for (size_t i = 0;; ++i) {
        if (i == rows_.size()) {
            if (atEnd_) return -1;
            fetchMore({});
            if (i == rows_.size()) return -1;
        }
        if (rows_[i].returned.value(0).toString() == wanted) return static_cast<int>(i);
    }
}

int FinderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FinderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant FinderModel::data(const QModelIndex& index, int role) const {
    // Only display text is served; any other role, or a row beyond those read, gives an empty
    // value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<size_t>(index.row())].shown.value(index.column());
}

QVariant FinderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return headers_.value(section);
}

}  // namespace kv::ui
