// KestavViewList: the grid over a data source.  Its rows are the records of
// the data source's browse; selecting a row makes that record the data
// source's current one (GoToBookMark); editing a cell puts the value into the
// field (with the view's checks) and updates an existing record.
//
// Events:
//   OnCellAction(column)                       a click on a cell (column number)
//   OnKeyPress(keyCode, column, shift, text)   a key pressed in a cell; shift
//                                              bits: 1 Shift, 2 Ctrl, 4 Alt
//   OnEditable(fieldName, bool* editable)      may this cell of the current row
//                                              be edited; asked when an edit is
//                                              about to start in a column the
//                                              column list marks editable;
//                                              *editable holds the field's
//                                              editable bit, a handler may
//                                              change it
// Numbers are right-aligned.
// Column numbers are those of the column list (column_list.h).
#pragma once

#include <QPointer>
#include <QWidget>

#include "column_list.h"
#include "kestav_datasource.h"
#include "view_list_model.h"

class QTableView;

namespace kv::ui {

class KestavViewList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(kv::ui::KestavDataSource* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString ColumnList READ columnList WRITE setColumnList)
    Q_PROPERTY(int RowCount READ rowCount)
    Q_PROPERTY(int CurrentRow READ currentRow WRITE setCurrentRow)
public:
    explicit KestavViewList(QWidget* parent = nullptr);
    ~KestavViewList() override;

    KestavDataSource* dataSource() const { return ds_; }
    void setDataSource(KestavDataSource* ds);
    QString columnList() const { return formatColumns(model_->columns()); }
    // Throws UiError for a malformed list.
    void setColumnList(const QString& text);
    int rowCount() const { return model_->rowCount(); }
    int currentRow() const;
    void setCurrentRow(int row);

    Q_INVOKABLE void SetColumnCaption(int column, const QString& caption);
    Q_INVOKABLE void ShowColumn(int column, bool show);
    Q_INVOKABLE bool IsColumnShown(int column) const;
    Q_INVOKABLE QString CellText(int row, int column) const;
    // Empties the grid (the binding stays; the UI clears its controls before
    // it deactivates their data sources).
    Q_INVOKABLE void Clear();
    // Reads the rows from the data source again.
    Q_INVOKABLE void ReRead();
    // Takes the current record's values into its row.
    Q_INVOKABLE void Refresh();
    // Stores the current record: Update when it exists, else Insert; then re-reads.
    Q_INVOKABLE void SaveRecord();
    // Edits a cell as the user would (row 0-based, column number).
    Q_INVOKABLE bool EditCell(int row, int column, const QVariant& value);

    QTableView* table() const { return table_; }
    ViewListModel* model() const { return model_; }

signals:
    void OnCellAction(int column);
    void OnKeyPress(int keyCode, int column, int shift, const QString& cellText);
    void OnEditable(const QString& fieldName, bool* editable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(int column) const;
    const FieldMeta* fieldOf(int index) const;
    bool columnEditable(int index) const;  // may the column ever be edited (no event)
    bool askEditable(int row, int index);  // the cell, with the host's answer
    bool writeCell(int row, int index, const QVariant& value);
    void moveDataSourceTo(int row);
    void report(const UiError& e);

    QPointer<KestavDataSource> ds_;
    QTableView* table_;
    ViewListModel* model_;
    int busy_ = 0;
    bool pendingReread_ = false;
};

}  // namespace kv::ui
