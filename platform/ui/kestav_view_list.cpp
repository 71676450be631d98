// KestavViewList (see kestav_view_list.h).
#include "kestav_view_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "error_display.h"
#include "kestav/view.h"

namespace kv::ui {

namespace {

// Where a flag's check box sits in its cell: centred.
QRect flagBox(const QRect& cell, const QStyle* style, const QWidget* widget) {
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    return QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
}

// Draws a flag as a check box alone in the middle of its cell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(const ViewListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!model_->isFlag(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The cell's background and selection, without text or box ...
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // ... then the box.
        QStyleOptionViewItem box(option);
        box.rect = flagBox(option.rect, style, widget);
        box.state = option.state & ~QStyle::State_HasFocus;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!model_->isFlag(index.column())) return QStyledItemDelegate::sizeHint(option, index);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget) + 12,
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget) + 4);
    }

private:
    const ViewListModel* model_;
};

// The table asks the grid's host whether a cell may be edited when an edit
// is about to start, not while painting.  With frozen columns it keeps the
// cell it shows clear of them, and tells the grid when its geometry changed.
class GridTable : public QTableView {
public:
    GridTable(QWidget* parent, std::function<bool(const QModelIndex&)> mayEdit)
        : QTableView(parent), mayEdit_(std::move(mayEdit)) {}

    std::function<int()> frozenWidth;             // 0 without frozen columns
    std::function<bool(int column)> isFrozen;     // a column of the frozen part
    std::function<void()> geometryChanged;
    QPoint pressedAt;                             // where the last press went (viewport)
    // What the column's cells shown need (the view's own measure).
    int contentsWidth(int column) const { return sizeHintForColumn(column); }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool starts = index.isValid() && (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                            (model()->flags(index) & Qt::ItemIsEditable) && state() != EditingState;
        if (starts && !mayEdit_(index)) return false;
        return QTableView::edit(index, trigger, event);
    }
    void mousePressEvent(QMouseEvent* e) override {
        pressedAt = e->position().toPoint();
        QTableView::mousePressEvent(e);
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        const int frozen = frozenWidth ? frozenWidth() : 0;
        const int sideways = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        if (frozen <= 0 || !index.isValid()) return;
        // A frozen cell is always in sight: only the rows scroll for it.
        if (isFrozen(index.column())) {
            horizontalScrollBar()->setValue(sideways);
            return;
        }
        const QRect r = visualRect(index);
        if (r.left() < frozen) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - frozen);
    }
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        if (geometryChanged) geometryChanged();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        if (geometryChanged) geometryChanged();
    }

private:
    std::function<bool(const QModelIndex&)> mayEdit_;
};

// The widest of two lines a caption can be broken into at a blank (its
// width on one line when it has no blank).
int captionWidth(const QFontMetrics& fm, const QString& caption) {
    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = fm.horizontalAdvance(caption);
    for (int i = 1; i < words.size(); ++i)
        best = std::min(best, std::max(fm.horizontalAdvance(words.mid(0, i).join(QLatin1Char(' '))),
                                       fm.horizontalAdvance(words.mid(i).join(QLatin1Char(' ')))));
    return best;
}

// Text columns are not widened past this: a long description is elided
// (its tooltip shows it whole); numbers and captions always fit.
constexpr int kWidestText = 260;

}  // namespace

KestavViewList::KestavViewList(QWidget* parent)
    : QWidget(parent),
      table_(new GridTable(this, [this](const QModelIndex& i) { return askEditable(i.row(), i.column()); })),
      model_(new ViewListModel(this)) {
    // A tab stop of its own, whose focus goes to the table (as a field edit
    // control's goes to its editor): hosts order it among their controls.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(table_);
    table_->setModel(model_);
    table_->setItemDelegate(new GridDelegate(model_, table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control; the arrow keys move between cells.
    table_->setTabKeyNavigation(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->setDefaultSectionSize(22);
    // The lines carry their own numbers: no row numbers beside them.
    table_->verticalHeader()->hide();
    // Captions wrap onto two lines, so that a column is as wide as its figures need.
    QHeaderView* header = table_->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(2 * header->fontMetrics().lineSpacing() + 10);
    auto* grid = static_cast<GridTable*>(table_);
    grid->frozenWidth = [this] { return frozenWidth(); };
    grid->isFrozen = [this](int column) { return table_->horizontalHeader()->visualIndex(column) < frozenCount_; };
    grid->geometryChanged = [this] { layoutFrozen(); };
    table_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    model_->setEditableQuery([this](int, int index) { return columnEditable(index); });
    model_->setCellWriter([this](int row, int index, const QVariant& v) { return writeCell(row, index, v); });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) { cellClicked(table_, i); });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (now.isValid() && busy_ == 0) moveDataSourceTo(now.row());
            });
}

// An editor still open commits its text while the table goes, and the
// table lays itself out again as QWidget's destructor hides it: by then this
// object is half gone, so neither the model nor the table calls back into it.
KestavViewList::~KestavViewList() {
    model_->setCellWriter({});
    model_->setEditableQuery({});
    auto* grid = static_cast<GridTable*>(table_);
    grid->geometryChanged = {};
    grid->frozenWidth = {};
    grid->isFrozen = {};
}

void KestavViewList::setDataSource(KestavDataSource* ds) {
    ds_ = ds;
    model_->setDataSource(ds);
}

void KestavViewList::cellClicked(QTableView* view, const QModelIndex& i) {
    if (!i.isValid()) return;
    // A flag acts only when its box is clicked; elsewhere the click selects the row.
    if (model_->isFlag(i.column()) &&
        !flagBox(view->visualRect(i), view->style(), view).contains(static_cast<GridTable*>(table_)->pressedAt))
        return;
    emit OnCellAction(model_->columns()[i.column()].number);
}

QRect KestavViewList::checkBoxRect(int row, int column) const {
    readQueuedRows();
    const int i = indexOf(column);
    if (i < 0 || !model_->isFlag(i) || row < 0 || row >= model_->rowCount()) return {};
    return flagBox(table_->visualRect(model_->index(row, i)), table_->style(), table_);
}

void KestavViewList::setColumnOrder(const QList<int>& columns) {
    QHeaderView* header = table_->horizontalHeader();
    int to = 0;
    for (int number : columns) {
        const int i = indexOf(number);
        if (i < 0) continue;
        header->moveSection(header->visualIndex(i), to++);
    }
    layoutFrozen();
}

void KestavViewList::setFrozenColumns(int n) {
    frozenCount_ = std::max(0, n);
    if (frozenCount_ == 0) {
        delete frozen_;
        frozen_ = nullptr;
        return;
    }
    if (!frozen_) {
        frozen_ = new QTableView(table_);
        frozen_->setObjectName(QStringLiteral("frozenColumns"));
        frozen_->setModel(model_);
        frozen_->setItemDelegate(new GridDelegate(model_, frozen_));
        frozen_->setSelectionModel(table_->selectionModel());
        frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The keys go to the table underneath, which holds the same rows.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
        frozen_->horizontalHeader()->setDefaultAlignment(table_->horizontalHeader()->defaultAlignment());
        frozen_->horizontalHeader()->setMinimumHeight(table_->horizontalHeader()->minimumHeight());
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setFrameShape(QFrame::NoFrame);
        table_->viewport()->stackUnder(frozen_);
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, table_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(table_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layoutFrozen(); });
        connect(table_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { layoutFrozen(); });
        connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& i) { cellClicked(frozen_, i); });
    }
    layoutFrozen();
    frozen_->show();
}

int KestavViewList::frozenWidth() const {
    if (!frozen_) return 0;
    const QHeaderView* header = table_->horizontalHeader();
    int width = 0;
    for (int v = 0; v < frozenCount_ && v < header->count(); ++v) width += header->sectionSize(header->logicalIndex(v));
    return width;
}

void KestavViewList::layoutFrozen() {
    if (!frozen_) return;
    const QHeaderView* main = table_->horizontalHeader();
    QHeaderView* mine = frozen_->horizontalHeader();
    for (int v = 0; v < main->count(); ++v) {
        const int logical = main->logicalIndex(v);
        if (mine->visualIndex(logical) != v) mine->moveSection(mine->visualIndex(logical), v);
        frozen_->setColumnHidden(logical, v >= frozenCount_ || table_->isColumnHidden(logical));
        if (v < frozenCount_) frozen_->setColumnWidth(logical, main->sectionSize(logical));
    }
    frozen_->horizontalHeader()->setFixedHeight(main->height());
    const int left = table_->frameWidth();
    frozen_->setGeometry(left, table_->frameWidth(), frozenWidth() + 1,
                         table_->viewport()->height() + main->height());
}

void KestavViewList::setDisplayDecimals(std::function<int(int row, int column)> query) {
    if (!query) {
        model_->setDecimalsQuery({});
        return;
    }
    model_->setDecimalsQuery([this, query = std::move(query)](int row, int index) {
        return query(row, model_->columns()[index].number);
    });
}

void KestavViewList::fitColumns(bool narrow) {
    const QFontMetrics fm = table_->horizontalHeader()->fontMetrics();
    for (int i = 0; i < model_->columnCount(); ++i) {
        if (table_->isColumnHidden(i)) continue;
        const FieldMeta* m = fieldOf(i);
        const bool text = !m || m->type == KV_TYPE_CHAR;
        // A little air beside the widest value.
        int want = static_cast<GridTable*>(table_)->contentsWidth(i) + 6;
        if (text) want = std::min(want, kWidestText);
        want = std::max(want, captionWidth(fm, model_->columns()[i].caption) + 16);
        if (table_->columnWidth(i) < want || (narrow && table_->columnWidth(i) != want)) table_->setColumnWidth(i, want);
    }
    layoutFrozen();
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
    layoutFrozen();
}

bool KestavViewList::IsColumnShown(int column) const {
    const int i = indexOf(column);
    return i >= 0 && !table_->isColumnHidden(i);
}

QString KestavViewList::CellText(int row, int column) const {
    return model_->data(model_->index(row, indexOf(column)), Qt::DisplayRole).toString();
}

int KestavViewList::currentRow() const {
    readQueuedRows();
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void KestavViewList::setCurrentRow(int row) {
    readQueuedRows();
    if (row < 0 || row >= model_->rowCount()) return;
    table_->setCurrentIndex(model_->index(row, std::max(0, table_->currentIndex().column())));
}

// Handlers ask for the rows again at every change of the data source (a
// recall puts a score of fields, each one a change): the rows are read once
// the action is over, not once per call.
void KestavViewList::ReRead() {
    if (busy_ > 0) {
        // A handler re-reads while the grid itself works on the data source:
        // the rows are read again when that work is over.
        pendingReread_ = true;
        return;
    }
    if (rereadQueued_) return;
    rereadQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!rereadQueued_) return;
            try {
                readRows();
            } catch (const UiError& e) {
                report(e);
            }
        },
        Qt::QueuedConnection);
}

// Asked for its rows before the queued read ran, the grid reads them now.
void KestavViewList::readQueuedRows() const {
    if (rereadQueued_ && busy_ == 0) const_cast<KestavViewList*>(this)->readRows();
}

void KestavViewList::readRows() {
    rereadQueued_ = false;
    if (busy_ > 0) {
        // A handler re-reads while the grid itself works on the data source:
        // the rows are read again when that work is over.
        pendingReread_ = true;
        return;
    }
    ++busy_;
    try {
        ++rowReads_;
        model_->reread();
        if (ds_ && ds_->active() && ds_->exists()) {
            const int r = model_->rowOf(ds_->recordBookMark());
            if (r >= 0) table_->setCurrentIndex(model_->index(r, 0));
        }
        fitColumns();
    } catch (...) {
        --busy_;
        throw;
    }
    --busy_;
}

void KestavViewList::Refresh() {
    model_->refreshCurrent();
    fitColumns();
    table_->viewport()->update();
    if (frozen_) frozen_->viewport()->update();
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

// The column's field while the data source's view is open.
const FieldMeta* KestavViewList::fieldOf(int index) const {
    return ds_ && ds_->active() ? model_->fieldOf(index) : nullptr;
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
    rereadQueued_ = false;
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
    readQueuedRows();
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
