// The platform help viewer (see help_viewer.h).
#include "help_viewer.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

// The QPointer turns null once the viewer is deleted, by closing with WA_DeleteOnClose or by
// help::close, so show() then builds a new one.
QPointer<HelpViewer>& theViewer() {
    static QPointer<HelpViewer> v;
    return v;
}

// The page of a context from the folder's maps; empty when no map lists it.
QString mappedPage(const QDir& folder, int context) {
    // The folder's own map first, then the parts' maps in name order.
    QStringList maps = folder.entryList({QStringLiteral("contexts*.tsv")}, QDir::Files, QDir::Name);
    // Name order would list contexts-a.tsv before contexts.tsv, since '-' sorts before '.'.
    // Removing and prepending puts the folder's own map first.
    if (maps.removeAll(QStringLiteral("contexts.tsv")) > 0) maps.prepend(QStringLiteral("contexts.tsv"));
    for (const QString& name : maps) {
        QFile map(folder.filePath(name));
        // A map that cannot be opened is skipped and the next one is tried.
        if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        while (!map.atEnd()) {
            const QString line = QString::fromUtf8(map.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            // SkipEmptyParts makes consecutive tabs one separator. A line that does not split into
            // exactly two parts is ignored. The first matching line in map order is returned, so
            // the first entry of a context wins.
            const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            bool ok = false;
            // ok is tested as well because toInt gives 0 for a non-numeric ID, which would
            // otherwise match context 0.
            if (parts.size() == 2 && parts[0].trimmed().toInt(&ok) == context && ok) return parts[1].trimmed();
        }
    }
    return {};
}

// The file at path when, once cleaned of "." and "..", it lies under root
// (a folder's absolute path ending in '/'); empty otherwise.
QString fileUnder(const QString& root, const QString& path) {
    // cleanPath resolves ".." before the prefix test, so root/a/../../x.html becomes a path beside
    // root and is refused. The trailing '/' of root stops /h/AB/p.html from passing as under /h/A.
    // The path must also be an existing file.
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(root) && QFileInfo(clean).isFile() ? clean : QString();
}

// A page inside the folder, or empty.
QString insideFolder(const QDir& folder, const QString& page) {
    // An absolute page is refused outright. A relative one is joined to the folder and must still
    // land inside it.
    if (page.isEmpty() || QDir::isAbsolutePath(page)) return {};
    return fileUnder(QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/'), folder.filePath(page));
}

// The pages, pictures and style sheets of one help folder, and nothing else:
// every source and resource outside the folder is refused.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

    // root_ is absolute, cleaned and ends in '/', which is the form fileUnder needs for its prefix
    // test.
    void setFolder(const QString& folder) { root_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/'); }
    // The local file a link of the current page names, when it lies inside
    // the folder; empty otherwise.
    QString inside(const QUrl& link) const {
        // With no folder set, root_ is empty. A root of "/" alone would prefix every path. Both
        // cases refuse every link.
        if (root_.size() <= 1) return {};
        // Links resolve against the page shown. From /h/A/sub/p.html, ../q.html gives /h/A/q.html,
        // which is accepted, while ../../x.html gives /h/x.html, which is refused.
        const QUrl url = current_.isValid() ? current_.resolved(link) : link;
        return url.isLocalFile() ? fileUnder(root_, url.toLocalFile()) : QString();
    }

protected:
    // A refused source is dropped without change: the current page stays. current_ is set before
    // the base call so resources of the new page resolve against it. The fragment is copied back
    // because fromLocalFile does not carry it.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        const QString path = inside(name);
        if (path.isEmpty()) return;
        QUrl url = QUrl::fromLocalFile(path);
        url.setFragment(name.fragment());
        current_ = url;
        QTextBrowser::doSetSource(url, type);
    }
    // Pictures and style sheets pass the same inside() test; a refused one loads as an empty
    // value.
    QVariant loadResource(int type, const QUrl& name) override {
        const QString path = inside(name);
        if (path.isEmpty()) return {};
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(path));
    }

private:
    QString root_;
    QUrl current_;
};

}  // namespace

// A folder is taken as given. Otherwise only the last suffix is dropped, so "x/A.chm" gives "x/A".
QString help::folderOf(const QString& helpFile) {
    const QFileInfo f(helpFile);
    if (f.isDir()) return f.absoluteFilePath();
    return f.absoluteDir().filePath(f.completeBaseName());
}

QUrl help::pageFor(const QString& helpFile, int context) {
    if (helpFile.isEmpty()) return {};
    const QDir folder(folderOf(helpFile));
    if (!folder.exists()) return {};
    // Tried in order: the map entry, then "<context>.html", then index.html. Each goes through
    // insideFolder, so a map entry that points outside falls through to the next choice.
    QString path = context != 0 ? insideFolder(folder, mappedPage(folder, context)) : QString();
    if (path.isEmpty() && context != 0) path = insideFolder(folder, QString::number(context) + QStringLiteral(".html"));
    if (path.isEmpty()) path = insideFolder(folder, QStringLiteral("index.html"));
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool help::hasPage(const QString& helpFile, int context) {
    if (helpFile.isEmpty()) return false;
    const QDir folder(folderOf(helpFile));
    if (!folder.exists()) return false;
    // Unlike pageFor, no fallback to index.html is counted for a non-zero context.
    if (context == 0) return !insideFolder(folder, QStringLiteral("index.html")).isEmpty();
    return !insideFolder(folder, mappedPage(folder, context)).isEmpty() ||
           !insideFolder(folder, QString::number(context) + QStringLiteral(".html")).isEmpty();
}

std::function<bool(const QUrl&)>& HelpViewer::externalOpener() {
    // Returned by reference so tests can assign a replacement that every later openLink uses.
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent), browser_(new HelpBrowser(this)), note_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Help"));
    setModal(false);
    // Links are followed here, by the rules in help_viewer.h.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::openLink);
    note_->setWordWrap(true);
    note_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* back = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    // Back follows the browser's history, starting disabled until there is a page to go back to.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    resize(640, 480);
}

QString HelpViewer::refusal() const { return note_->isHidden() ? QString() : note_->text(); }

void HelpViewer::openLink(const QUrl& link) {
    // The cast holds because browser_ is always constructed as a HelpBrowser.
    auto* browser = static_cast<HelpBrowser*>(browser_);
    note_->clear();
    note_->hide();
    // Web links skip the folder test and never load in the viewer. Only a failed hand-off is
    // reported in the note.
    if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")) {
        if (!externalOpener()(link)) {
            note_->setText(QStringLiteral("The web page %1 could not be opened in your browser.").arg(link.toString()));
            note_->show();
        }
        return;
    }
    // A bare "#anchor" scrolls the current page without reloading it.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        browser_->scrollToAnchor(link.fragment());
        return;
    }
    if (browser->inside(link).isEmpty()) {
        note_->setText(QStringLiteral("This link leads outside the help and is not opened: %1").arg(link.toString()));
        note_->show();
        return;
    }
    // setSource passes through doSetSource, which checks the link again and fixes the fragment.
    browser_->setSource(link);
}

bool HelpViewer::showContext(const QString& helpFile, int context) {
    const QUrl page = help::pageFor(helpFile, context);
    if (page.isEmpty()) return false;
    // The folder must be set before setSource, or inside() would judge the page against the
    // previous or empty root. pageFor has already ensured a page exists.
    static_cast<HelpBrowser*>(browser_)->setFolder(help::folderOf(helpFile));
    browser_->setSource(page);
    helpFile_ = helpFile;
    context_ = context;
    // The window title takes the page's own title only when the page has one.
    if (!browser_->documentTitle().isEmpty()) setWindowTitle(browser_->documentTitle());
    return true;
}

bool help::show(const QString& helpFile, int context, QWidget* parent) {
    // Checked first so that no window is created or raised for a missing page.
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

// Deleting a null viewer does nothing, and the QPointer turns null after the delete.
void help::close() { delete theViewer().data(); }

}  // namespace kv::ui
