// Rows and cells of the view list (see view_list_model.h).
#include "view_list_model.h"

#include "kestav/decimal.h"
#include "kestav/view.h"

namespace kv::ui {

ViewListModel::ViewListModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {

// A decimal's text with n decimals, rounded half away from zero as every
// rounding of money here; the text itself when it is no decimal.
QString withDecimals(const QString& text, int n) {
    // The text goes into a packed decimal with n decimals and back to text; if either step fails,
    // the text is returned unchanged.
    unsigned char packed[10];  // the largest decimal field: 19 digits
    char out[48];
    const QByteArray in = text.toLatin1();
    if (decFromText(packed, sizeof packed, static_cast<int16_t>(n), in.constData()) != 0 ||
        decToText(packed, sizeof packed, static_cast<int16_t>(n), out, sizeof out) != 0)
        return text;
    return QString::fromLatin1(out);
}

}  // namespace

void ViewListModel::setColumns(const QList<ColumnDef>& columns) {
    // Changing the columns drops the rows and the cached flag answers, which were laid out for the
    // old columns.
    beginResetModel();
    columns_ = columns;
    rows_.clear();
    flags_.clear();
    endResetModel();
}

const FieldMeta* ViewListModel::fieldOf(int column) const {
    if (!ds_ || !ds_->engine() || column < 0 || column >= columns_.size()) return nullptr;
    const ColumnDef& c = columns_[column];
    // A column names its field by number when fieldId is positive, otherwise by name; without an
    // active engine nothing is found.
    return c.fieldId > 0 ? ds_->engine()->field(c.fieldId) : ds_->engine()->field(c.field);
}

bool ViewListModel::isFlag(int column) const {
    if (column < 0 || column >= columns_.size()) return false;
    // The cache holds -1 for not yet known, 1 for a flag, 0 otherwise, and is rebuilt whenever the
    // column count has changed.
    if (flags_.size() != columns_.size()) flags_.fill(-1, columns_.size());
    if (flags_[column] < 0) {
        const FieldMeta* m = fieldOf(column);
        if (!m) return false;  // asked again once the data source is active
        bool flag = m->type == KV_TYPE_BOOL;
        if (!flag) {
            const auto values = ds_->engine()->listValues(m->number);
            // A list field counts as a flag only when it has exactly two values, 0 then 1.
            flag = values.size() == 2 && values[0].first == 0 && values[1].first == 1;
        }
        flags_[column] = flag ? 1 : 0;
    }
    return flags_[column] == 1;
}

void ViewListModel::setCaption(int index, const QString& caption) {
    if (index < 0 || index >= columns_.size()) return;
    columns_[index].caption = caption;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

ViewListModel::Row ViewListModel::currentRow(ViewInstance& e) const {
    Row r;
    // The bookmark is kept with each row, so rowOf and BookmarkRole can find the record again.
    r.mark = e.bookmark();
    for (const ColumnDef& c : columns_) {
        const FieldMeta* m = c.fieldId > 0 ? e.field(c.fieldId) : e.field(c.field);
        // A missing or unreadable field still gets an empty value, so values stay aligned with
        // columns.
        r.values.append(m && m->readable() ? e.get(m->number) : QVariant());
    }
    return r;
}

void ViewListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ViewListModel::reread() {
    beginResetModel();
    rows_.clear();
    flags_.clear();  // another instance of the view may be behind the data source now
    if (ds_ && ds_->active()) {
        try {
            // Every record from the top is read into rows_, going by the browse the engine holds.
            ds_->silently([&](ViewInstance& e) {
                for (bool more = e.goTop(); more; more = e.goNext()) rows_.append(currentRow(e));
            });
        } catch (...) {
            // The reset begun above is ended before the error is rethrown, so views of the model
            // are never left inside a reset.
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

// A linear search by bookmark; -1 when no row has it.
int ViewListModel::rowOf(const QByteArray& mark) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].mark == mark) return i;
    return -1;
}

void ViewListModel::refreshCurrent() {
    if (!ds_ || !ds_->active()) return;
    // The engine's current record is read again; if its bookmark is in no row, the list is left as
    // it is.
    Row r = currentRow(*ds_->engine());
    const int i = rowOf(r.mark);
    if (i < 0) return;
    rows_[i] = std::move(r);
    emit dataChanged(index(i, 0), index(i, columnCount() - 1));
}

int ViewListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
int ViewListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

QVariant ViewListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& r = rows_[index.row()];
    if (role == BookmarkRole) return r.mark;
    if (role == FieldNameRole) return columns_[index.column()].field;
    const FieldMeta* m = fieldOf(index.column());
    if (role == Qt::CheckStateRole) {
        if (!isFlag(index.column())) return {};
        // Any nonzero value is checked; columns that are not flags give no check state at all.
        return r.values[index.column()].toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole) {
        // Numbers line up by their last digit.
        const bool number = m && (m->type == KV_TYPE_DECIMAL || m->type == KV_TYPE_REAL || m->type == KV_TYPE_UNSIGNED ||
                             m->type == KV_TYPE_INT16 || m->type == KV_TYPE_INT32);
        return static_cast<int>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    const QString text = m ? fieldText(*m, r.values[index.column()]) : r.values[index.column()].toString();
    // A per-cell decimals answer below zero, or equal to the field's own decimals, leaves the text
    // as formatted; with a field of 2 decimals and an answer of 4, the text is reformatted with 4
    // decimals.
    if (role == Qt::DisplayRole && m && m->type == KV_TYPE_DECIMAL && decimals_) {
        const int n = decimals_(index.row(), index.column());
        if (n >= 0 && n != m->decimals) return withDecimals(text, n);
    }
    return text;
}

QVariant ViewListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ViewListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only cells the editable callback accepts can be edited; without a callback no cell can.
    if (index.isValid() && editable_ && editable_(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool ViewListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !writer_) return false;
    // Writing is left wholly to the writer callback, whose answer is returned.
    return writer_(index.row(), index.column(), value);
}

}  // namespace kv::ui
