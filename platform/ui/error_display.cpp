// The session error display (see error_display.h).
#include "error_display.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "message_service.h"

namespace kv::ui {

QString errordisplay::severityText(int severity) {
    switch (severity) {
        case KV_SEVERITY_INFO: return QStringLiteral("Information");
        case KV_SEVERITY_WARNING: return QStringLiteral("Warning");
        case KV_SEVERITY_ERROR: return QStringLiteral("Error");
        default: return QStringLiteral("Severity %1").arg(severity);
    }
}

ErrorDisplayDialog::ErrorDisplayDialog(KvSession* session, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Errors"));
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Number"), QStringLiteral("Message"), QStringLiteral("Source")});
    list_->setRootIsDecorated(false);
    list_->setWordWrap(true);
    const int32_t count = kvErrorCount(session);
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[1024] = {}, source[64] = {};
        if (kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source) != 0) continue;
        auto* item = new QTreeWidgetItem(list_, {errordisplay::severityText(severity), QString::number(number),
                                                 QString::fromUtf8(text), QString::fromUtf8(source)});
        item->setIcon(0, style()->standardIcon(severity >= KV_SEVERITY_ERROR ? QStyle::SP_MessageBoxCritical
                                              : severity == KV_SEVERITY_WARNING ? QStyle::SP_MessageBoxWarning
                                                                                : QStyle::SP_MessageBoxInformation));
    }
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(640, 240);
}

bool errordisplay::show(KvSession* session, QWidget* parent) {
    if (!session || kvErrorCount(session) == 0) return false;
    ErrorDisplayDialog dialog(session, parent);
    kvErrorClear(session);
    MessageService::instance().exec(&dialog);
    return true;
}

}  // namespace kv::ui

#include "ui_error.h"

namespace kv::ui {
void reportError(const UiError& error, KvSession* session, QWidget* parent) {
    if (errordisplay::show(session, parent)) return;
    MessageService::instance().message(parent, QMessageBox::Critical, QStringLiteral("Error"),
                                       QStringLiteral("Error #%1 (%2)\n\n%3").arg(error.number()).arg(error.source(), error.description()),
                                       QMessageBox::Ok, QMessageBox::NoButton, error.helpFile(), error.helpContext());
}
}  // namespace kv::ui
