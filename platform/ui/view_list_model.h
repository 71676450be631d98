// The item model behind KestavViewList: one row per record of the data
// source's browse (read without raising the data source's events), one
// column per entry of the column list.  Roles: Qt::EditRole gives the
// field's text; Qt::DisplayRole the same, a decimal with the decimals the
// display query asks for (rounded half away from zero; the value itself is
// untouched); Qt::CheckStateRole the state of a flag (a field whose value
// list is 0 and 1, or a Boolean); Qt::TextAlignmentRole is right for
// numbers, left for the rest; BookmarkRole the row's bookmark.
// flags() answers the grid's own editability (column flag and the field's
// editable bit) and raises no event: views ask it on every paint.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <functional>

#include "column_list.h"
#include "kestav_datasource.h"

namespace kv::ui {

class ViewListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { BookmarkRole = Qt::UserRole + 1, FieldNameRole };
    struct Row {
        QByteArray mark;
        QVector<QVariant> values;  // one per column
    };
    // The grid's own answer whether a cell may be edited (no host question).
    using EditableQuery = std::function<bool(int row, int column)>;
    // Stores an edited value through the data source; false when refused.
    using CellWriter = std::function<bool(int row, int column, const QVariant& value)>;
    // The decimals a decimal cell shows; below 0 the field's own.
    using DecimalsQuery = std::function<int(int row, int column)>;

    explicit ViewListModel(QObject* parent = nullptr);

    void setDataSource(KestavDataSource* ds) { ds_ = ds; }
    void setColumns(const QList<ColumnDef>& columns);
    const QList<ColumnDef>& columns() const { return columns_; }
    void setCaption(int index, const QString& caption);
    void setEditableQuery(EditableQuery q) { editable_ = std::move(q); }
    void setCellWriter(CellWriter w) { writer_ = std::move(w); }
    void setDecimalsQuery(DecimalsQuery q) { decimals_ = std::move(q); }
    // The field a column shows; null while the data source has no view.
    const FieldMeta* fieldOf(int column) const;
    // Whether a column shows a flag (a check box) rather than a text.
    bool isFlag(int column) const;

    void clear();
    // Reads every row of the data source's browse again.
    void reread();
    // Takes the data source's current record into the row it belongs to.
    void refreshCurrent();
    int rowOf(const QByteArray& mark) const;
    const Row& row(int r) const { return rows_[r]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    Row currentRow(ViewInstance& e) const;
    QPointer<KestavDataSource> ds_;
    QList<ColumnDef> columns_;
    QVector<Row> rows_;
    EditableQuery editable_;
    CellWriter writer_;
    DecimalsQuery decimals_;
    mutable QVector<int> flags_;  // per column: -1 not known yet, 0 text, 1 flag
};

}  // namespace kv::ui
