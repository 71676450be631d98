// KestavViewList (see kestav_view_list.h).
#include "kestav_view_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

#include "error_display.h"

namespace kv::ui {

namespace {

// The table asks the grid's host whether a cell may be edited when an edit
// is about to start, not while painting.
class GridTable : public QTableView {
public:
    GridTable(QWidget* parent, std::function<bool(const QModelIndex&)> mayEdit)
        : QTableView(parent), mayEdit_(std::move(mayEdit)) {}

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool starts = index.isValid() && (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                            (model()->flags(index) & Qt::ItemIsEditable) && state() != EditingState;
        if (starts && !mayEdit_(index)) return false;
        return QTableView::edit(index, trigger, event);
    }

private:
    std::function<bool(const QModelIndex&)> mayEdit_;
};

}  // namespace

KestavViewList::KestavViewList(QWidget* parent)
    : QWidget(parent),
      table_(new GridTable(this, [this](const QModelIndex& i) { return askEditable(i.row(), i.column()); })),
      model_(new ViewListModel(this)) {
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    model_->setEditableQuery([this](int, int index) { return columnEditable(index); });
    model_->setCellWriter([this](int row, int index, const QVariant& v) { return writeCell(row, index, v); });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit OnCellAction(model_->columns()[i.column()].number);
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (now.isValid() && busy_ == 0) moveDataSourceTo(now.row());
            });
}

// An editor still open commits its text while the table goes: by then this
// object is half gone, so the model stops calling back into it.
KestavViewList::~KestavViewList() {
    model_->setCellWriter({});
    model_->setEditableQuery({});
}

void KestavViewList::setDataSource(KestavDataSource* ds) {
    ds_ = ds;
    model_->setDataSource(ds);
}

void KestavViewList::setColumnList(const QString& text) {
    QList<ColumnDef> cols;
    QString why;
    if (!parseColumns(text, cols, why)) throw UiError(KV_INVALID_ARGUMENT, QStringLiteral("KestavViewList"), why);
    model_->setColumns(cols);
    for (int i = 0; i < cols.size(); ++i) table_->setColumnWidth(i, 100 * cols[i].width / 100);
}

int KestavViewList::indexOf(int column) const {
    const auto& cols = model_->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].number == column) return i;
    return -1;
}

void KestavViewList::SetColumnCaption(int column, const QString& caption) { model_->setCaption(indexOf(column), caption); }

void KestavViewList::ShowColumn(int column, bool show) {
    const int i = indexOf(column);
    if (i >= 0) table_->setColumnHidden(i, !show);
}

bool KestavViewList::IsColumnShown(int column) const {
    const int i = indexOf(column);
    return i >= 0 && !table_->isColumnHidden(i);
}

QString KestavViewList::CellText(int row, int column) const {
    return model_->data(model_->index(row, indexOf(column)), Qt::DisplayRole).toString();
}

int KestavViewList::currentRow() const {
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void KestavViewList::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    table_->setCurrentIndex(model_->index(row, std::max(0, table_->currentIndex().column())));
}

void KestavViewList::ReRead() {
    if (busy_ > 0) {
        // A handler re-reads while the grid itself works on the data source:
        // the rows are read again when that work is over.
        pendingReread_ = true;
        return;
    }
    ++busy_;
    try {
        model_->reread();
        if (ds_ && ds_->active() && ds_->exists()) {
            const int r = model_->rowOf(ds_->recordBookMark());
            if (r >= 0) table_->setCurrentIndex(model_->index(r, 0));
        }
    } catch (...) {
        --busy_;
        throw;
    }
    --busy_;
}

void KestavViewList::Refresh() {
    model_->refreshCurrent();
    table_->viewport()->update();
}

void KestavViewList::moveDataSourceTo(int row) {
    if (!ds_ || !ds_->active() || row < 0 || row >= model_->rowCount()) return;
    const QByteArray mark = model_->row(row).mark;
    if (ds_->exists() && ds_->recordBookMark() == mark) return;
    ++busy_;
    try {
        ds_->GoToBookMark(mark);
    } catch (const UiError& e) {
        report(e);
    }
    --busy_;
    if (pendingReread_) {
        pendingReread_ = false;
        ReRead();
    }
}

// The column list decides which columns may ever be edited; the field's
// editable bit is the grid's advice to the host, which decides per cell.
bool KestavViewList::columnEditable(int index) const { return fieldOf(index) && model_->columns()[index].editable; }

const FieldMeta* KestavViewList::fieldOf(int index) const {
    if (!ds_ || !ds_->active() || index < 0 || index >= model_->columns().size()) return nullptr;
    const ColumnDef& c = model_->columns()[index];
    return c.fieldId > 0 ? ds_->engine()->field(c.fieldId) : ds_->engine()->field(c.field);
}

bool KestavViewList::askEditable(int row, int index) {
    if (!columnEditable(index)) return false;
    bool editable = fieldOf(index)->editable();
    // The question is about the current row: only that one may be edited.
    if (row != currentRow()) return editable;
    emit OnEditable(model_->columns()[index].field, &editable);
    return editable;
}

void KestavViewList::Clear() {
    model_->clear();
    pendingReread_ = false;
}

bool KestavViewList::writeCell(int row, int index, const QVariant& value) {
    if (!ds_ || !ds_->active() || index < 0) return false;
    const ColumnDef& c = model_->columns()[index];
    bool ok = true;
    ++busy_;
    try {
        const QByteArray mark = model_->row(row).mark;
        if (!(ds_->exists() && ds_->recordBookMark() == mark)) ds_->GoToBookMark(mark);
        KestavField* f = c.fieldId > 0 ? ds_->fields()->Item(c.fieldId) : ds_->fields()->Item(c.field);
        if (!f) throw UiError(1142, QStringLiteral("KestavViewList"), QStringLiteral("The column %1 names no field of the view.").arg(c.field));
        f->setValue(value);
        if (ds_->exists()) ds_->Update();
        model_->refreshCurrent();
    } catch (const UiError& e) {
        ok = false;
        report(e);
        // Show what the view holds, not what was typed.
        try {
            ds_->engine()->goToBookmark(model_->row(row).mark);
            model_->refreshCurrent();
        } catch (const UiError&) {
        }
    }
    --busy_;
    if (pendingReread_) {
        pendingReread_ = false;
        ReRead();
    }
    return ok;
}

bool KestavViewList::EditCell(int row, int column, const QVariant& value) {
    const int i = indexOf(column);
    if (i < 0 || row < 0 || row >= model_->rowCount()) return false;
    setCurrentRow(row);
    if (!(model_->flags(model_->index(row, i)) & Qt::ItemIsEditable) || !askEditable(row, i)) return false;
    return model_->setData(model_->index(row, i), value, Qt::EditRole);
}

void KestavViewList::SaveRecord() {
    if (!ds_) return;
    if (ds_->exists()) ds_->Update();
    else ds_->Insert();
    ReRead();
}

void KestavViewList::report(const UiError& e) { reportError(e, ds_ && ds_->engine() ? ds_->engine()->session() : nullptr, this); }

bool KestavViewList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QModelIndex i = table_->currentIndex();
        if (i.isValid()) {
            const Qt::KeyboardModifiers m = k->modifiers();
            const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
            const int code = k->key() == Qt::Key_Space ? 32 : k->key();
            emit OnKeyPress(code, model_->columns()[i.column()].number, shift, model_->data(i, Qt::DisplayRole).toString());
            if (code == 32) return true;  // the space bar acts on the cell, it does not start an edit
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::ui
