// The finder and its dialog (see view_finder.h).
#include "view_finder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSizeGrip>
#include <QTableView>
#include <QVBoxLayout>

#include "filter_text.h"
#include "finder_model.h"
#include "view_instance.h"

namespace kv::ui {

// returnFieldIds holds either a list of field IDs or one ID: {3, 5} gives 3 and 5, a single 7
// gives 7, and an unset value gives none.
std::vector<int32_t> ViewFinder::returnIds() const {
    std::vector<int32_t> out;
    if (returnFieldIds.typeId() == QMetaType::QVariantList)
        for (const QVariant& v : returnFieldIds.toList()) out.push_back(v.toInt());
    else if (returnFieldIds.isValid())
        out.push_back(returnFieldIds.toInt());
    return out;
}

// The view is opened before its order is set. The title is the view's description, or the view ID
// when the description is empty.
FinderDialog::FinderDialog(const ViewFinder& finder, KvSession* session, KvLink link, const QVariant& current, QWidget* parent)
    : QDialog(parent), view_(std::make_unique<ViewInstance>(session, link, finder.viewId)), baseFilter_(finder.filter),
      table_(new QTableView(this)), search_(new QLineEdit(this)), searchField_(new QComboBox(this)),
      status_(new QLabel(this)) {
    ViewInstance& view = *view_;
    view.open();
    if (finder.viewOrder != 0) view.setOrder(finder.viewOrder);
    // Titled by what it finds ("Vendors"), as the view names its records.
    const QString what = view.description();
    setWindowTitle(what.isEmpty() ? view.viewId() : what);

    auto ids = [](const QVariantList& l) {
        std::vector<int32_t> out;
        for (const QVariant& v : l) out.push_back(v.toInt());
        return out;
    };
    std::vector<int32_t> shown = ids(finder.displayFieldIds), searchable = ids(finder.searchFieldIds);
    const std::vector<int32_t> returned = finder.returnIds();
    // Shown and searchable IDs keep only fields the view has and can read: display IDs {2, 99}
    // with 99 unknown become {2}. An empty shown list falls back to the returned fields, and an
    // empty searchable list to the shown ones.
    auto known = [&](std::vector<int32_t>& list) {
        std::erase_if(list, [&](int32_t f) { return !view.field(f) || !view.field(f)->readable(); });
    };
    known(shown);
    known(searchable);
    if (shown.empty()) shown = returned;
    if (searchable.empty()) searchable = shown;
    for (int32_t f : searchable) {
        const FieldMeta* m = view.field(f);
        // Each combo item carries its field ID, and searchNames_ grows in step, so a combo index
        // also indexes searchNames_ in search().
        searchField_->addItem(m->caption(), f);
        searchNames_ << m->name;
    }

    model_ = new FinderModel(view, shown, returned, this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The status line follows every change in the model's reading.
    connect(model_, &FinderModel::readingChanged, this, &FinderDialog::showStatus);
    // Start on the record the control shows, when asked to: read on to it
    // only when it is there (else the whole view would be read for nothing).
    // The view is asked for it alone before the list is browsed.
    bool currentThere = false;
    // Only with initKeyType 1, a return field and a nonblank current value is the view filtered to
    // records whose first returned field equals that value. Any row found marks the current record
    // as there.
    if (finder.initKeyType == 1 && !returned.empty() && current.isValid() && !current.toString().trimmed().isEmpty()) {
        const QString field = view.field(returned.front())->name;
        try {
            model_->setFilter(filter_text::narrowed(baseFilter_, filter_text::equals(field, current.toString())));
            currentThere = model_->rowCount() > 0;
        } catch (const UiError&) {
            // A value the field cannot hold: start at the top.
        }
    }
    // The base filter is restored in every case, so the list browses all records it allows.
    model_->setFilter(baseFilter_);
    table_->resizeColumnsToContents();

    auto* searchRow = new QHBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("&Find"), this);
    findLabel->setBuddy(search_);
    searchRow->addWidget(findLabel);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("in"), this));
    searchRow->addWidget(searchField_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // choose() closes nothing when the model answers no values for the row, so the dialog stays
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(table_->currentIndex().row()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { choose(i.row()); });
    connect(search_, &QLineEdit::textChanged, this, &FinderDialog::search);
    // Another field to search in searches the text typed again.
    connect(searchField_, &QComboBox::currentIndexChanged, this, [this] { search(search_->text()); });
    auto* heading = new QLabel(windowTitle(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(buttons);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(heading);
    layout->addLayout(searchRow);
    layout->addWidget(table_);
    layout->addLayout(bottom);
    resize(600, 360);
    // A drop-down under the field that opened it, as a list box's: while it
    // is open every key goes to it, also those typed before it showed (a
    // modal window would lose them to the window it blocks), and a click
    // outside closes it.  Its title is the heading inside.
    setWindowFlags(Qt::Popup);
    // The popup opens under the parent's bottom-left corner, or above the parent when it would run
    // past the screen's bottom. Without a parent it is centred. x is clamped so the right edge
    // stays on screen but never left of the screen's left: on a 1920-wide screen a 600-wide popup
    // at x 1700 moves to 1319. y never goes above the top.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    QPoint at = parent ? parent->mapToGlobal(QPoint(0, parent->height())) : screen.center() - rect().center();
    if (parent && at.y() + height() > screen.bottom()) at.setY(parent->mapToGlobal(QPoint(0, 0)).y() - height());
    at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() - width())));
    at.setY(qMax(screen.top(), at.y()));
    move(at);

    // Keys typed into the finder go to its search box; the list's moving
    // keys still move the list.
    search_->installEventFilter(this);
    search_->setFocus();

    // The starting row is the current record's row when it was found, else the first row, else
    // none.
    const int start = currentThere ? model_->rowReturning(current) : model_->rowCount() > 0 ? 0 : -1;
    if (start >= 0) table_->setCurrentIndex(model_->index(start, 0));
    showStatus();
}

// Members are destroyed before the QDialog base deletes its children, so without this the view
// would go before the model reading it.
FinderDialog::~FinderDialog() {
    // The model reads from the view: it goes first.
    delete model_;
}

bool FinderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Up, Down, PageUp and PageDown are sent to the table and consumed so that the
                // search box does not handle them too. Every other key is typed into the box.
                QCoreApplication::sendEvent(table_, event);
                return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FinderDialog::search(const QString& text) {
    const int at = searchField_->currentIndex();
    QString term;
    // Empty text or no search field leaves the term empty, so only the base filter applies.
    // Character fields match case-insensitively anywhere in the value, and other types must equal
    // the trimmed text.
    if (!text.isEmpty() && at >= 0) {
        const FieldMeta* m = view_->field(searchField_->currentData().toInt());
        term = m && m->type == KV_TYPE_CHAR ? filter_text::containsNoCase(searchNames_[at], text)
                                            : filter_text::equals(searchNames_[at], text.trimmed());
    }
    // When the filter is refused, the status explains which kind of value the field takes, and the
    // list keeps its previous filter.
    try {
        model_->setFilter(filter_text::narrowed(baseFilter_, term));
    } catch (const UiError&) {
        // Text a number or date field cannot hold matches no record.
        status_->setText(QStringLiteral("No record holds \"%1\" in %2: it takes %3.")
                             .arg(text, searchField_->currentText(),
                                  [&] {
                                      const FieldMeta* m = view_->field(searchField_->currentData().toInt());
                                      switch (m ? m->type : 0) {
                                          case KV_TYPE_DATE: return QStringLiteral("a date such as 2026-12-13");
                                          case KV_TYPE_TIME: return QStringLiteral("a time such as 12:30");
                                          default: return QStringLiteral("a number");
                                      }
                                  }()));
        return;
    }
    // A successful search puts the current row on the first match.
    if (model_->rowCount() > 0) table_->setCurrentIndex(model_->index(0, 0));
}

void FinderDialog::showStatus() {
    const int rows = model_->rowCount();
    QString text;
    // The first case that holds wins: a reading failure, then more rows still to read, then an
    // empty list, then the full count.
    if (!model_->failure().isEmpty())
        text = QStringLiteral("%1 shown; the list stops here because: %2").arg(rows).arg(model_->failure());
    else if (!model_->atEnd())
        text = QStringLiteral("%1 shown; more follow as you scroll down.").arg(rows);
    else if (rows == 0)
        text = search_->text().isEmpty() ? QStringLiteral("There is nothing to choose.")
                                         : QStringLiteral("No record holds \"%1\" in %2.")
                                               .arg(search_->text(), searchField_->currentText());
    else
        text = rows == 1 ? QStringLiteral("1 record.") : QStringLiteral("%1 records.").arg(rows);
    status_->setText(text);
}

// Result is preset to Rejected so that a popup closed by a click outside reports rejection. The
// event loop ends on finished. It runs only if show made the popup visible, since otherwise it
// would never quit.
int FinderDialog::exec() {
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setResult(Rejected);
    show();
    search_->setFocus(Qt::PopupFocusReason);
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    return QDialog::result();
}

// result_ is set before accept so that the values are ready when exec returns.
void FinderDialog::choose(int row) {
    const QVariantList values = model_->returned(row);
    if (values.isEmpty()) return;
    result_ = values;
    accept();
}

}  // namespace kv::ui
