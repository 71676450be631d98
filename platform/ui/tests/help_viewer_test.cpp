// The help viewer: pages found by help context through the folder's maps,
// the shipped pages, and a message box's Help button opening the viewer at
// the box's context through the message service.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "help_viewer.h"
#include "message_service.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;

// Creates the parent folders first so nested pages such as screen/open.html can be written.
// ASSERT_TRUE inside this void helper returns only from the helper, so a failed open skips the
// write but does not stop the calling test.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Each test gets a fresh temporary folder holding a help folder, LX55AENG, next to a .chm path of
// the same base name. SetUp never writes the .chm itself; the tests reach the pages only through
// help::pageFor and help::show with that path.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString pages = dir.filePath(QStringLiteral("LX55AENG"));
        // Each map line is a context number, a tab and a page path relative to the help folder; a
        // "#" line is skipped. Entry 200 climbs out of the folder and entry 300 names a page that
        // is never written.
        write(pages + QStringLiteral("/contexts.tsv"), "# template\n150\tcustomize.html\n200\t../outside.html\n300\tmissing.html\n");
        // Maps 150 a second time, to a page that does not exist, so the test can check which map
        // wins.
        write(pages + QStringLiteral("/contexts-screen.tsv"), "10010\tscreen/open.html\n150\tnot-this.html\n");
        write(pages + QStringLiteral("/index.html"), "<html><head><title>Contents</title></head><body>Contents</body></html>");
        write(pages + QStringLiteral("/customize.html"), "<html><head><title>Customize</title></head><body>Hide controls</body></html>");
        write(pages + QStringLiteral("/screen/open.html"), "<html><body>Opening</body></html>");
        // 140.html is in no map; it can only be found through its file name matching the context
        // number.
        write(pages + QStringLiteral("/140.html"), "<html><body>Closing</body></html>");
        // The target of the "../outside.html" entries, placed just outside the help folder.
        write(dir.filePath(QStringLiteral("outside.html")), "<html><body>not help</body></html>");
        helpFile = dir.filePath(QStringLiteral("LX55AENG.chm"));
        // The service is process-wide, so it is reset and switched to scripted answers. Boxes then
        // take queued answers instead of waiting for a user.
        messages.reset();
        messages.setScripted(true);
    }
    // Closes the shared viewer so the next test starts without one; FindsThePageOfAContext expects
    // help::viewer() to be null. Every queued answer must also have been used.
    void TearDown() override {
        help::close();
        EXPECT_EQ(0, messages.pendingAnswers());
        messages.reset();
    }
    // Returns the page path relative to the temporary folder, for example
    // "LX55AENG/customize.html" for context 150. Returns an empty string when pageFor returns an
    // empty URL.
    QString page(int context) {
        const QUrl u = help::pageFor(helpFile, context);
        return u.isEmpty() ? QString() : QDir(dir.path()).relativeFilePath(u.toLocalFile());
    }
    QTemporaryDir dir;
    QString helpFile;
    // A reference to the singleton, so SetUp and TearDown reset the same instance the code under
    // test uses.
    MessageService& messages = MessageService::instance();
};

TEST_F(HelpViewerTest, FindsThePageOfAContext) {
    EXPECT_EQ(QStringLiteral("LX55AENG/customize.html"), page(150)) << "the first map in name order wins";
    EXPECT_EQ(QStringLiteral("LX55AENG/screen/open.html"), page(10010));
    EXPECT_EQ(QStringLiteral("LX55AENG/140.html"), page(140)) << "a page named by its context";
    // Context 0 always gives the contents page.
    EXPECT_EQ(QStringLiteral("LX55AENG/index.html"), page(0));
    EXPECT_EQ(QStringLiteral("LX55AENG/index.html"), page(4242)) << "an unmapped context opens the contents";
    // 200 maps to ../outside.html, which resolves outside the help folder, so the contents page is
    // used instead.
    EXPECT_EQ(QStringLiteral("LX55AENG/index.html"), page(200)) << "a page outside the help folder is never opened";
    EXPECT_EQ(QStringLiteral("LX55AENG/index.html"), page(300)) << "a mapped page that is missing";
    // With no LX55AFRA folder the result is an empty URL, not a fallback to contents.
    EXPECT_TRUE(help::pageFor(dir.filePath(QStringLiteral("LX55AFRA.chm")), 150).isEmpty()) << "no such help";
    EXPECT_TRUE(help::pageFor(QString(), 150).isEmpty());
    // With no help file, show returns false and creates no viewer window.
    EXPECT_FALSE(help::show(QString(), 150));
    EXPECT_EQ(nullptr, help::viewer());
}

// Checks the help in the source resources rather than the fixture's folder. For 150 and 10000 the
// page found must be something other than index.html, so a lost map entry that falls back to
// contents fails the test.
TEST_F(HelpViewerTest, TheShippedPagesCoverTheTemplatesContexts) {
    const QString shipped = QStringLiteral(KV_SOURCE_RESOURCES "/help/LX55AENG.chm");
    for (int context : {150, 10000}) {
        const QUrl u = help::pageFor(shipped, context);
        ASSERT_FALSE(u.isEmpty()) << context;
        EXPECT_FALSE(u.toLocalFile().endsWith(QStringLiteral("index.html"))) << context;
    }
}

TEST_F(HelpViewerTest, HelpInAMessageBoxOpensTheViewerAtItsContextAndTheBoxStays) {
    // Two answers are queued in order: Help opens the viewer and the box is shown again, then Ok
    // closes it.
    messages.answerMessage(QMessageBox::Help);
    messages.answerMessage(QMessageBox::Ok);
    EXPECT_EQ(QMessageBox::Ok, messages.message(nullptr, QMessageBox::Warning, QStringLiteral("Warning"),
                                                QStringLiteral("Choose a working profile."),
                                                QMessageBox::Ok | QMessageBox::Help, QMessageBox::Ok, helpFile, 150));
    const auto log = messages.takeLog();
    // Three log entries: the box answered Help, the help request (file as title, context as text),
    // and the box again answered Ok.
    ASSERT_EQ(3, log.size());
    EXPECT_EQ(int(QMessageBox::Help), log[0].answer);
    EXPECT_EQ(QStringLiteral("help"), log[1].kind);
    EXPECT_EQ(helpFile, log[1].title);
    EXPECT_EQ(QStringLiteral("150"), log[1].text);
    EXPECT_FALSE(log[1].unanswered);
    EXPECT_EQ(QStringLiteral("Choose a working profile."), log[2].text) << "the box came back";
    EXPECT_EQ(int(QMessageBox::Ok), log[2].answer);
    HelpViewer* v = help::viewer();
    ASSERT_NE(nullptr, v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(150, v->helpContext());
    // The viewer loaded the mapped page and took its window title from the page's title element.
    EXPECT_TRUE(v->browser()->source().toLocalFile().endsWith(QStringLiteral("LX55AENG/customize.html")));
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("Hide controls")));
    EXPECT_EQ(QStringLiteral("Customize"), v->windowTitle());
    // A second request reuses the one window.
    EXPECT_TRUE(help::show(helpFile, 0));
    EXPECT_EQ(v, help::viewer());
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("Contents")));
}

// Links leave the help folder only for web pages, which open in the system's
// browser: "../", file:// and other schemes are not followed.  Clicked with
// the mouse, as a reader does.
TEST_F(HelpViewerTest, LinksStayInsideTheHelpFolder) {
    const QString outside = dir.filePath(QStringLiteral("outside.html"));
    const QString site = dir.filePath(QStringLiteral("site.db"));
    write(site, "SQLite format 3");
    // One page carries an inside link, a "../" link, an absolute file URL, an https link, an ftp
    // link, an anchor and an image with a "../" source.
    const QByteArray links =
        "<html><body><p><a href=\"140.html\">closing</a></p><p><a href=\"../outside.html\">up</a></p>"
        "<p><a href=\"" + QUrl::fromLocalFile(site).toString().toUtf8() + "\">database</a></p>"
        "<p><a href=\"https://example.org/landed-cost\">web</a></p><p><a href=\"ftp://example.org/x\">ftp</a></p>"
        "<p><a href=\"#top\">anchor</a></p><img src=\"../outside.png\"></body></html>";
    write(dir.filePath(QStringLiteral("LX55AENG/links.html")), links);
    // A third map in the same folder, so context 700 reaches links.html.
    write(dir.filePath(QStringLiteral("LX55AENG/contexts-links.tsv")), "700\tlinks.html\n");
    QList<QUrl> opened;
    // Replaces the system-browser opener with a recorder so the web link launches nothing. It is
    // restored after the clicks.
    HelpViewer::externalOpener() = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    ASSERT_TRUE(help::show(helpFile, 700));
    HelpViewer* v = help::viewer();
    ASSERT_NE(nullptr, v);
    // A fixed size plus processed events gives the page a layout, so cursorRect returns points
    // inside the viewport.
    v->resize(640, 480);
    QApplication::processEvents();
    // The URL of links.html, used at the end to show that a refused setSource leaves the page in
    // place.
    const QUrl start = v->browser()->source();
    // Reloads links.html before each click so every click starts from the same page. It finds the
    // link text and moves the cursor one character into it so the rectangle lies on the anchor. It
    // clicks the centre and returns the source shown afterwards, relative to the temporary folder.
    auto click = [&](const QString& text) {
        v->showContext(helpFile, 700);
        QTextCursor c = v->browser()->document()->find(text);
        EXPECT_FALSE(c.isNull()) << text.toStdString();
        c.setPosition(c.selectionStart() + 1);
        const QPoint at = v->browser()->cursorRect(c).center();
        QTest::mouseClick(v->browser()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return QDir(dir.path()).relativeFilePath(v->browser()->source().toLocalFile());
    };
    EXPECT_EQ(QStringLiteral("LX55AENG/140.html"), click(QStringLiteral("closing"))) << "inside: followed";
    // A followed link leaves no refusal text.
    EXPECT_EQ(QString(), v->refusal());
    for (const char* away : {"up", "database", "ftp"}) {
        EXPECT_EQ(QStringLiteral("LX55AENG/links.html"), click(QLatin1String(away))) << away << ": not followed";
        EXPECT_TRUE(v->refusal().startsWith(QStringLiteral("This link leads outside the help and is not opened"))) << away;
    }
    // The https link keeps the viewer on links.html and hands the URL to the opener exactly once.
    EXPECT_EQ(QStringLiteral("LX55AENG/links.html"), click(QStringLiteral("web")));
    EXPECT_EQ(QList<QUrl>{QUrl(QStringLiteral("https://example.org/landed-cost"))}, opened) << "the browser got the web page";
    EXPECT_EQ(QStringLiteral("LX55AENG/links.html"), click(QStringLiteral("anchor"))) << "an anchor of the page";
    HelpViewer::externalOpener() = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    // Nothing outside the folder is read as a page, whatever asks for it.
    v->showContext(helpFile, 700);
    // Calls setSource directly with a file outside the folder. The source stays at start and none
    // of that file's text appears.
    v->browser()->setSource(QUrl::fromLocalFile(outside));
    EXPECT_EQ(start, v->browser()->source());
    EXPECT_FALSE(v->browser()->toPlainText().contains(QStringLiteral("not help")));
}

}  // namespace
