// Help on the screen: the help installed beside the programs is found without
// any variable, every context a box or a menu opens has a page of its own,
// a box's Help button opens its page, and the screen's pages each show a
// picture of what they explain.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>

#include "help_contexts.h"
#include "help_viewer.h"
#include "kestav_session.h"
#include "screen_fixture.h"
#include "ui_error.h"

namespace {

using kv::ui::MessageService;

// The help book installed beside the programs.
QString installedBook() { return QDir(kv::ui::KestavSession::installedHelp()).filePath(QStringLiteral("LX55AENG")); }

class HelpTest : public screentest::ScreenFixture {
protected:
    void TearDown() override { kv::ui::help::close(); }
    QString shownPage() const {
        kv::ui::HelpViewer* v = kv::ui::help::viewer();
        return v ? QFileInfo(v->browser()->source().toLocalFile()).fileName() : QString();
    }
};

TEST_F(HelpTest, TheHelpBesideTheProgramsIsFoundWithoutAVariable) {
    const QByteArray before = qgetenv("KESTAV_HELP");
    qunsetenv("KESTAV_HELP");
    ctl->CloseUIApp();
    open();
    qputenv("KESTAV_HELP", before);
    EXPECT_EQ(installedBook(), ctl->helpFile());
    EXPECT_FALSE(kv::ui::help::pageFor(ctl->helpFile(), 0).isEmpty()) << "the contents are there";
}

TEST_F(HelpTest, EveryContextOfTheScreensBoxesAndMenusHasAPageOfItsOwn) {
    const int contexts[] = {
        // the shell's boxes, the order's removal, a reported error, the Customize box
        10000, 10010, 10020, 10030, 10040, 10050, 10070, 10080, kv::tmpl::kHelpMessages, 150,
        // the menus and buttons
        110, 111, 120, 140, 601, 613, 621, 327680,
        // the screen's areas (F1)
        kv::lx2000::kHelpHeader, kv::lx2000::kHelpOrders, kv::lx2000::kHelpGrid, kv::lx2000::kHelpRefresh,
        kv::lx2000::kHelpPosting, kv::lx2000::kHelpReport};
    for (int context : contexts) {
        EXPECT_TRUE(kv::ui::help::hasPage(installedBook(), context)) << context;
        EXPECT_NE(QStringLiteral("index.html"), QFileInfo(kv::ui::help::pageFor(installedBook(), context).toLocalFile()).fileName())
            << context;
    }
}

TEST_F(HelpTest, HelpInTheSaveQuestionOpensItsPageAndTheQuestionStays) {
    recall(QStringLiteral("FB5001"));
    type(QStringLiteral("fecFreightDesc"), QStringLiteral("Ocean freight, changed"));
    messages.takeLog();
    messages.answerMessage(QMessageBox::Help);
    messages.answerMessage(QMessageBox::Cancel);
    click(QStringLiteral("APP_Close_Button"));
    const QList<MessageService::Shown> log = messages.takeLog();
    ASSERT_EQ(3, log.size());
    EXPECT_EQ(int(QMessageBox::Help), log[0].answer);
    EXPECT_EQ(QStringLiteral("help"), log[1].kind);
    EXPECT_EQ(1, log[1].answer) << "a page was shown";
    EXPECT_EQ(QStringLiteral("10080.html"), shownPage());
    EXPECT_EQ(int(QMessageBox::Cancel), log[2].answer) << "the question came back and Cancel stayed";
    EXPECT_TRUE(ctl->UIAppIsOpen());
}

TEST_F(HelpTest, HelpInAnErrorBoxOpensThePageOnMessages) {
    messages.answerMessage(QMessageBox::Help);
    messages.answerMessage(QMessageBox::Ok);
    ctl->reportError(kv::ui::UiError(5, QStringLiteral("Test"), QStringLiteral("The printer is not ready.")), true);
    const QList<MessageService::Shown> log = messages.takeLog();
    ASSERT_EQ(3, log.size());
    EXPECT_EQ(QStringLiteral("Error 5"), log[0].title);
    EXPECT_EQ(QStringLiteral("The printer is not ready."), log[0].text);
    EXPECT_EQ(1, log[1].answer);
    EXPECT_EQ(QStringLiteral("messages.html"), shownPage());
}

// Each page of the screen shows the screen: a picture that is installed with
// the page and can be read.
TEST_F(HelpTest, TheScreensPagesEachShowAPicture) {
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    for (const char* page : {"header.html", "orders.html", "grid.html", "refresh.html", "posting.html", "120.html",
                             "messages.html"}) {
        QFile f(QDir(installedBook()).filePath(QLatin1String(page)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page;
        const QRegularExpressionMatch m = img.match(QString::fromUtf8(f.readAll()));
        ASSERT_TRUE(m.hasMatch()) << page << " has no picture";
        const QImage picture(QDir(installedBook()).filePath(m.captured(1)));
        EXPECT_FALSE(picture.isNull()) << page << ": " << m.captured(1).toStdString();
        EXPECT_GE(picture.width(), 400) << page;
    }
}

}  // namespace
