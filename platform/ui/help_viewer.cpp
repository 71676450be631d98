// The platform help viewer (see help_viewer.h).
#include "help_viewer.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

QPointer<HelpViewer>& theViewer() {
    static QPointer<HelpViewer> v;
    return v;
}

// The page of a context from the folder's maps; empty when no map lists it.
QString mappedPage(const QDir& folder, int context) {
    // The folder's own map first, then the parts' maps in name order.
    QStringList maps = folder.entryList({QStringLiteral("contexts*.tsv")}, QDir::Files, QDir::Name);
    if (maps.removeAll(QStringLiteral("contexts.tsv")) > 0) maps.prepend(QStringLiteral("contexts.tsv"));
    for (const QString& name : maps) {
        QFile map(folder.filePath(name));
        if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        while (!map.atEnd()) {
            const QString line = QString::fromUtf8(map.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            bool ok = false;
            if (parts.size() == 2 && parts[0].trimmed().toInt(&ok) == context && ok) return parts[1].trimmed();
        }
    }
    return {};
}

// A page inside the folder, or empty.
QString insideFolder(const QDir& folder, const QString& page) {
    if (page.isEmpty() || QDir::isAbsolutePath(page)) return {};
    const QString path = QDir::cleanPath(folder.filePath(page));
    const QString root = QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
    return path.startsWith(root) && QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

QString help::folderOf(const QString& helpFile) {
    const QFileInfo f(helpFile);
    if (f.isDir()) return f.absoluteFilePath();
    return f.absoluteDir().filePath(f.completeBaseName());
}

QUrl help::pageFor(const QString& helpFile, int context) {
    if (helpFile.isEmpty()) return {};
    const QDir folder(folderOf(helpFile));
    if (!folder.exists()) return {};
    QString path = context != 0 ? insideFolder(folder, mappedPage(folder, context)) : QString();
    if (path.isEmpty() && context != 0) path = insideFolder(folder, QString::number(context) + QStringLiteral(".html"));
    if (path.isEmpty()) path = insideFolder(folder, QStringLiteral("index.html"));
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool help::hasPage(const QString& helpFile, int context) {
    if (helpFile.isEmpty()) return false;
    const QDir folder(folderOf(helpFile));
    if (!folder.exists()) return false;
    if (context == 0) return !insideFolder(folder, QStringLiteral("index.html")).isEmpty();
    return !insideFolder(folder, mappedPage(folder, context)).isEmpty() ||
           !insideFolder(folder, QString::number(context) + QStringLiteral(".html")).isEmpty();
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Help"));
    setModal(false);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* back = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
    resize(640, 480);
}

bool HelpViewer::showContext(const QString& helpFile, int context) {
    const QUrl page = help::pageFor(helpFile, context);
    if (page.isEmpty()) return false;
    browser_->setSearchPaths({help::folderOf(helpFile)});
    browser_->setSource(page);
    helpFile_ = helpFile;
    context_ = context;
    if (!browser_->documentTitle().isEmpty()) setWindowTitle(browser_->documentTitle());
    return true;
}

bool help::show(const QString& helpFile, int context, QWidget* parent) {
    if (pageFor(helpFile, context).isEmpty()) return false;
    QPointer<HelpViewer>& v = theViewer();
    if (!v) {
        // A window of its own: it stays when the window that asked goes.
        v = new HelpViewer(nullptr);
        v->setAttribute(Qt::WA_DeleteOnClose);
        if (parent) v->move(parent->window()->geometry().center() - v->rect().center());
    }
    v->showContext(helpFile, context);
    v->show();
    v->raise();
    v->activateWindow();
    return true;
}

HelpViewer* help::viewer() { return theViewer().data(); }

void help::close() { delete theViewer().data(); }

}  // namespace kv::ui
