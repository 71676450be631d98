// Rows and cells of the view list (see view_list_model.h).
#include "view_list_model.h"

#include "kestav/view.h"

namespace kv::ui {

ViewListModel::ViewListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ViewListModel::setColumns(const QList<ColumnDef>& columns) {
    beginResetModel();
    columns_ = columns;
    rows_.clear();
    endResetModel();
}

void ViewListModel::setCaption(int index, const QString& caption) {
    if (index < 0 || index >= columns_.size()) return;
    columns_[index].caption = caption;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

ViewListModel::Row ViewListModel::currentRow(ViewInstance& e) const {
    Row r;
    r.mark = e.bookmark();
    for (const ColumnDef& c : columns_) {
        const FieldMeta* m = c.fieldId > 0 ? e.field(c.fieldId) : e.field(c.field);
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
    if (ds_ && ds_->active()) {
        try {
            ds_->silently([&](ViewInstance& e) {
                for (bool more = e.goTop(); more; more = e.goNext()) rows_.append(currentRow(e));
            });
        } catch (...) {
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

int ViewListModel::rowOf(const QByteArray& mark) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].mark == mark) return i;
    return -1;
}

void ViewListModel::refreshCurrent() {
    if (!ds_ || !ds_->active()) return;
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
    const ColumnDef& c = columns_[index.column()];
    const FieldMeta* m = ds_ && ds_->engine() ? (c.fieldId > 0 ? ds_->engine()->field(c.fieldId) : ds_->engine()->field(c.field)) : nullptr;
    if (role == Qt::TextAlignmentRole) {
        // Numbers line up by their last digit.
        const bool number = m && (m->type == KV_TYPE_DECIMAL || m->type == KV_TYPE_REAL || m->type == KV_TYPE_UNSIGNED ||
                             m->type == KV_TYPE_INT16 || m->type == KV_TYPE_INT32);
        return static_cast<int>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return m ? fieldText(*m, r.values[index.column()]) : r.values[index.column()].toString();
}

QVariant ViewListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ViewListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editable_ && editable_(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool ViewListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !writer_) return false;
    return writer_(index.row(), index.column(), value);
}

}  // namespace kv::ui
