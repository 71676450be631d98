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
// Numbers are right-aligned.  A flag (a field whose value list is 0 and 1)
// shows as a check box; a click on the box raises OnCellAction, a click
// elsewhere in the cell only selects the row (the host decides what the
// action does, the space bar raises OnKeyPress 32).  Columns are widened to
// what they show, so that no number is cut; captions wrap onto two lines.
// The host may put columns in another order on the screen and keep the
// first ones at the left while the grid scrolls sideways (frozen).
// Column numbers are those of the column list (column_list.h) whatever the
// order on the screen.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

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
    int rowCount() const {
        readQueuedRows();
        return model_->rowCount();
    }
    int currentRow() const;
    void setCurrentRow(int row);

    Q_INVOKABLE void SetColumnCaption(int column, const QString& caption);
    Q_INVOKABLE void ShowColumn(int column, bool show);
    Q_INVOKABLE bool IsColumnShown(int column) const;
    Q_INVOKABLE QString CellText(int row, int column) const;
    // Empties the grid (the binding stays; the UI clears its controls before
    // it deactivates their data sources).
    Q_INVOKABLE void Clear();
    // Reads the rows from the data source again, once for all the calls of
    // one action: when the action is over (the next turn of the event loop),
    // or before that when the grid is asked for its rows (row count, current
    // row, model, table).  CellText answers the rows shown.
    Q_INVOKABLE void ReRead();
    // How often the rows were read from the data source.
    int rowReads() const { return rowReads_; }
    // Takes the current record's values into its row.
    Q_INVOKABLE void Refresh();
    // Stores the current record: Update when it exists, else Insert; then re-reads.
    Q_INVOKABLE void SaveRecord();
    // Edits a cell as the user would (row 0-based, column number).
    Q_INVOKABLE bool EditCell(int row, int column, const QVariant& value);

    // The columns shown first, in this order (column numbers); the others
    // follow in the list's order.  Only the screen's order changes.
    void setColumnOrder(const QList<int>& columns);
    // The first n columns on the screen stay at the left when the grid scrolls sideways.
    void setFrozenColumns(int n);
    int frozenColumns() const { return frozenCount_; }
    // The decimals a decimal cell shows (row, column number); below 0 the field's own.
    void setDisplayDecimals(std::function<int(int row, int column)> query);
    // Widens every column that does not show its caption and values whole;
    // with narrow, also narrows each to what it shows (the grid does that
    // itself only when asked: columns that shrink as rows change would jump).
    void fitColumns(bool narrow = false);
    // The check box of a flag cell, in the coordinates of the table's viewport
    // (empty for other cells).
    QRect checkBoxRect(int row, int column) const;

    QTableView* table() const {
        readQueuedRows();
        return table_;
    }
    // The table showing the frozen columns over the left of table(); none without any.
    QTableView* frozenTable() const { return frozen_; }
    ViewListModel* model() const {
        readQueuedRows();
        return model_;
    }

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
    void readRows();
    void readQueuedRows() const;
    void report(const UiError& e);
    void cellClicked(QTableView* view, const QModelIndex& index);
    // The frozen table's columns, order, widths and place follow the main table's.
    void layoutFrozen();
    int frozenWidth() const;

    QPointer<KestavDataSource> ds_;
    QTableView* table_;
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    ViewListModel* model_;
    int busy_ = 0;
    bool pendingReread_ = false;
    bool rereadQueued_ = false;
    int rowReads_ = 0;
};

}  // namespace kv::ui
