// The finder and its dialog (see view_finder.h).
#include "view_finder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "view_instance.h"

namespace kv::ui {

namespace {
// The finder never loads more rows than a person can look through; a filter
// narrows larger views.
constexpr int kMaxRows = 5000;
}  // namespace

std::vector<int32_t> ViewFinder::returnIds() const {
    std::vector<int32_t> out;
    if (returnFieldIds.typeId() == QMetaType::QVariantList)
        for (const QVariant& v : returnFieldIds.toList()) out.push_back(v.toInt());
    else if (returnFieldIds.isValid())
        out.push_back(returnFieldIds.toInt());
    return out;
}

FinderDialog::FinderDialog(const ViewFinder& finder, KvSession* session, KvLink link, const QVariant& current, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)), search_(new QLineEdit(this)), searchField_(new QComboBox(this)) {
    ViewInstance view(session, link, finder.viewId);
    view.open();
    if (finder.viewOrder != 0) view.setOrder(finder.viewOrder);
    view.browse(finder.filter, true);
    setWindowTitle(QStringLiteral("Finder - %1").arg(view.viewId()));

    auto ids = [](const QVariantList& l) {
        std::vector<int32_t> out;
        for (const QVariant& v : l) out.push_back(v.toInt());
        return out;
    };
    std::vector<int32_t> shown = ids(finder.displayFieldIds), searchable = ids(finder.searchFieldIds);
    const std::vector<int32_t> returned = finder.returnIds();
    auto known = [&](std::vector<int32_t>& list) {
        std::erase_if(list, [&](int32_t f) { return !view.field(f) || !view.field(f)->readable(); });
    };
    known(shown);
    known(searchable);
    if (shown.empty()) shown = returned;
    if (searchable.empty()) searchable = shown;

    QStringList headers;
    for (int32_t f : shown) headers << (view.field(f)->description.isEmpty() ? view.field(f)->name : view.field(f)->description);
    for (int32_t f : searchable) searchField_->addItem(view.field(f)->description.isEmpty() ? view.field(f)->name : view.field(f)->description, f);

    for (bool more = view.goTop(); more && static_cast<int>(records_.size()) < kMaxRows; more = view.goNext()) {
        Record r;
        for (int32_t f : shown) r.shown << fieldText(*view.field(f), view.get(f));
        for (int32_t f : searchable) r.searchable << fieldText(*view.field(f), view.get(f));
        for (int32_t f : returned) r.returned << view.get(f);
        records_.push_back(std::move(r));
    }

    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    fill();

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Find"), this));
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("in"), this));
    searchRow->addWidget(searchField_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(table_->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    connect(search_, &QLineEdit::textChanged, this, &FinderDialog::search);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(560, 320);

    // Start on the record the control shows, when asked to.
    if (finder.initKeyType == 1 && current.isValid() && !returned.empty())
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i].returned.value(0).toString() == current.toString()) {
                table_->setCurrentCell(static_cast<int>(i), 0);
                break;
            }
}

void FinderDialog::fill() {
    table_->setRowCount(static_cast<int>(records_.size()));
    for (size_t r = 0; r < records_.size(); ++r)
        for (qsizetype c = 0; c < records_[r].shown.size(); ++c)
            table_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(records_[r].shown[c]));
    table_->resizeColumnsToContents();
    if (!records_.empty()) table_->setCurrentCell(0, 0);
}

void FinderDialog::search(const QString& text) {
    const int col = searchField_->currentIndex();
    for (size_t r = 0; r < records_.size(); ++r) {
        const bool match = text.isEmpty() || records_[r].searchable.value(col).contains(text, Qt::CaseInsensitive);
        table_->setRowHidden(static_cast<int>(r), !match);
    }
    for (size_t r = 0; r < records_.size(); ++r)
        if (!table_->isRowHidden(static_cast<int>(r))) {
            table_->setCurrentCell(static_cast<int>(r), 0);
            return;
        }
}

void FinderDialog::choose(int row) {
    if (row < 0 || row >= static_cast<int>(records_.size()) || table_->isRowHidden(row)) return;
    result_ = records_[static_cast<size_t>(row)].returned;
    accept();
}

}  // namespace kv::ui
