// The platform help viewer: HTML help pages shown in a QTextBrowser, opened
// at a help context.
//
// A help file is named as the UI names it ("<help location>LX55AENG.chm");
// its pages live in the folder of the same name without the extension
// ("<help location>LX55AENG/").  That folder holds the pages and the context
// maps, contexts.tsv and any contexts-<part>.tsv (contexts.tsv first, the
// others in name order; the first entry of a context wins), so that each part
// of a UI ships its own map:
//
//   # comment
//   <context ID> TAB <page file, relative to the folder>
//
// A context no map lists opens "<context>.html" when the folder has it;
// context 0, and a context without a page, open index.html.  A page
// outside the folder (absolute, "..") is never opened.
//
// Links: a link to a page, picture or anchor inside the help folder is
// followed in the viewer; an http or https link opens in the system's
// browser; every other link (a file outside the folder, "../", file://,
// other schemes) is not followed, and the viewer says so.  Pictures and
// style sheets are read from inside the folder only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <functional>

class QLabel;
class QTextBrowser;

namespace kv::ui {

class HelpViewer : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString HelpFile READ helpFile)
    Q_PROPERTY(int HelpContext READ helpContext)
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the page of the context; false (nothing changes) when the help
    // file has no such page.
    bool showContext(const QString& helpFile, int context);
    QString helpFile() const { return helpFile_; }
    int helpContext() const { return context_; }
    QTextBrowser* browser() const { return browser_; }
    // What the viewer said about the last link it did not follow (empty when
    // it followed it).
    QString refusal() const;
    // Follows a link as a click on it does (tests).
    void openLink(const QUrl& link);

    // How http and https links reach the system's browser (tests replace it).
    static std::function<bool(const QUrl&)>& externalOpener();

private:
    QTextBrowser* browser_;
    QLabel* note_;
    QString helpFile_;
    int context_ = 0;
};

namespace help {

// The folder of a help file's pages.
QString folderOf(const QString& helpFile);
// The page of a context; empty when the folder, the map entry's page or
// index.html is missing.
QUrl pageFor(const QString& helpFile, int context);
// Whether the context has a page of its own (a map entry or "<context>.html";
// for context 0 index.html), rather than the index it would fall back to.
bool hasPage(const QString& helpFile, int context);
// Opens the process's help viewer (modeless, one window, raised when open)
// at the context; false when there is no page to show.
bool show(const QString& helpFile, int context, QWidget* parent = nullptr);
// The viewer when it was opened and is still there.
HelpViewer* viewer();
// Closes and deletes the viewer (tests, closing a UI).
void close();

}  // namespace help
}  // namespace kv::ui
