// The session error display (see error_display.h).
#include "error_display.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "message_service.h"

namespace kv::ui {

namespace {

// Index of the message column among the four: severity, number, message, source.
constexpr int kMessageColumn = 2;

// The message column's rows are as high as their text wrapped at the
// column's width (a tree view asks its delegate without a width).
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeWidget* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the message column's height is recomputed; the other columns keep the base hint.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() != kMessageColumn) return size;
        // The margin is the style's horizontal focus-frame margin plus one pixel, applied on both
        // sides of the text.
        const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
        // The wrap width is the message section's current width less both margins, at least 40
        // pixels so a very narrow section still gives a bounded height.
        const int width = qMax(40, list_->header()->sectionSize(kMessageColumn) - 2 * margin);
        // The 100000-pixel height only has to be tall enough; boundingRect wraps at width and
        // answers the height the wrapped text needs.
        const QRect text = option.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                           index.data().toString());
        // A row never drops below the base hint, so a one-line message keeps the ordinary row
        // height.
        size.setHeight(qMax(size.height(), text.height() + 2 * margin));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationAlignment = Qt::AlignLeft | Qt::AlignTop;  // beside the first line of a wrapped row
    }

private:
    QTreeWidget* list_;
};

}  // namespace

QString errordisplay::errorTitle(const QString& title, int number) {
    return number ? title + QLatin1Char(' ') + QString::number(number) : title;
}

QString errordisplay::severityText(int severity) {
    switch (severity) {
        case KV_SEVERITY_INFO: return QStringLiteral("Information");
        case KV_SEVERITY_WARNING: return QStringLiteral("Warning");
        case KV_SEVERITY_ERROR: return QStringLiteral("Error");
        // Any other value shows its number, for instance 7 as "Severity 7".
        default: return QStringLiteral("Severity %1").arg(severity);
    }
}

ErrorDisplayDialog::ErrorDisplayDialog(KvSession* session, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Errors"));
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Number"), QStringLiteral("Message"), QStringLiteral("Source")});
    list_->setRootIsDecorated(false);
    // Each message in full: wrapped in its column, never cut off with "...".
    list_->setWordWrap(true);
    // Wrapped rows differ in height; uniform heights would size every row like the first and cut
    // longer messages.
    list_->setUniformRowHeights(false);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setAlternatingRowColors(true);
    list_->setItemDelegate(new WrappingDelegate(list_));
    // Errors are read by index from 0 up to count minus one; an index whose read fails is skipped
    // and the loop goes on.
    const int32_t count = kvErrorCount(session);
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[1024] = {}, source[64] = {};
        if (kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source) != 0) continue;
        // A message without a number of its own shows none rather than 0.
        auto* item = new QTreeWidgetItem(list_, {errordisplay::severityText(severity), number ? QString::number(number) : QString(),
                                                 QString::fromUtf8(text), QString::fromUtf8(source)});
        // Severities at or above error get the critical icon, exactly warning the warning icon,
        // and every lower or other value the information icon.
        item->setIcon(0, style()->standardIcon(severity >= KV_SEVERITY_ERROR ? QStyle::SP_MessageBoxCritical
                                              : severity == KV_SEVERITY_WARNING ? QStyle::SP_MessageBoxWarning
                                                                                : QStyle::SP_MessageBoxInformation));
        // The number column is right-aligned, and every column aligns to the top so short cells
        // stay level with the first line of a wrapped message.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignTop);
        for (int c : {0, 2, 3}) item->setTextAlignment(c, Qt::AlignLeft | Qt::AlignTop);
        // The tooltip carries the full message text as well.
        item->setToolTip(2, item->text(2));
    }
    QHeaderView* header = list_->header();
    // With the last section not stretching, the message column alone takes the spare width and the
    // source column keeps its content width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kMessageColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // Wrapped rows take their height from the message column's width: lay
    // them out again when it changes.
    connect(header, &QHeaderView::sectionResized, list_, [this](int column) {
        // doItemsLayout asks the delegate for new size hints, so rows wrap again at the new width.
        if (column == kMessageColumn) list_->doItemsLayout();
    });
    // The first error becomes the current item when there is one.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    // Starting size in pixels; the layout still lets the user resize.
    resize(760, 300);
}

bool errordisplay::show(KvSession* session, QWidget* parent) {
    // A null session or no pending errors shows nothing and answers false, which sends reportError
    // to its message box.
    if (!session || kvErrorCount(session) == 0) return false;
    // The constructor copies every error into the list, so clearing the session right after leaves
    // the window filled.
    ErrorDisplayDialog dialog(session, parent);
    kvErrorClear(session);
    // Errors raised while the window is open come after the clear and stay pending for a later
    // display.
    MessageService::instance().exec(&dialog);
    return true;
}

}  // namespace kv::ui

#include "ui_error.h"

namespace kv::ui {
void reportError(const UiError& error, KvSession* session, QWidget* parent) {
    // When the session had pending errors, they are shown instead of this error's own description
    // and number.
    if (errordisplay::show(session, parent)) return;
    // The sentence the user can act on; the number goes to the title.
    MessageService::instance().message(parent, QMessageBox::Critical, errordisplay::errorTitle(QStringLiteral("Error"), error.number()),
                                       error.description(), QMessageBox::Ok, QMessageBox::NoButton, error.helpFile(),
                                       error.helpContext());
}
}  // namespace kv::ui
