// What a clerk reads when the screen refuses, at the keyboard, and the
// pictures of the help pages and docs/screenshots taken on the way (saved
// under the artifacts folder as help-*.png): the Errors window after Refresh
// on a posted bill and after a refused Post, each message in full with its
// number; the header, the orders tab, the grid and the report.
#include <QTabWidget>

#include "kestav_view.h"
#include "kestav_view_list.h"
#include "key_fixture.h"
#include "run_program.h"

namespace {

using PicturesTest = screentest::KeysAnswerFixture;

TEST_F(PicturesTest, RefreshOnAPostedBillSaysWhyInTheErrorsWindow) {
    const kvtest::Ran posted = kvtest::runProgram(dir.path().toStdString(), {LXADMIN_PATH, "post", siteDir(), "DEMO", "FB5002"});
    ASSERT_EQ(0, posted.exit) << posted.out << posted.err;
    focus(ctl->fecFreightNo);
    keys({"type", "FB5002"});
    keys({"key", "Tab"});
    ASSERT_EQ(QStringLiteral("FB5002"), bill());
    // Refresh is disabled on a posted bill; enabled here as a macro could do,
    // to show its refusal.
    ctl->cmdRefresh->setEnabled(true);
    QStringList rows;
    whenModal([&](QWidget* w) {
        rows = errorRows(w);
        picture(ctl.get(), QStringLiteral("help-refresh"));
        keysLater({"key", "Return"});
    });
    focus(ctl->cmdRefresh);
    keys({"key", "space"});
    EXPECT_EQ(QStringList{QStringLiteral("kv::ui::ErrorDisplayDialog Errors -> 1")}, windows());
    EXPECT_EQ(QStringList{QStringLiteral("4570 Freight bill FB5002 is posted: its figures are those it was posted "
                                         "with, and Refresh does not compute them again.")},
              rows);
}

TEST_F(PicturesTest, ARefusedPostListsEachMessageInFull) {
    // The stored bill loses its freight behind the screen: its lines still
    // carry the freight of before.
    {
        std::unique_ptr<kv::ui::KestavView> stored(ctl->dbLinkCmpRW()->OpenView(QStringLiteral("LX0300")));
        stored->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB5001"));
        ASSERT_TRUE(stored->Read());
        stored->fields()->Item(QStringLiteral("FREIGHTAMT"))->setValue(QStringLiteral("0"));
        stored->Update();
    }
    focus(ctl->fecFreightNo);
    keys({"type", "FB5001"});
    keys({"key", "Tab"});
    ASSERT_EQ(QStringLiteral("FB5001"), bill());
    picture(ctl.get(), QStringLiteral("help-screen"));
    ctl->grab(QRect(0, 0, ctl->width(), ctl->SSTab1->y() - 4)).save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("help-header.png"));
    ctl->SSTab1->grab().save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("help-orders.png"));
    ctl->avlPODetail->grab().save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("help-grid.png"));
    messages.takeLog();
    QStringList rows;
    whenModal([&](QWidget* w) {
        rows = errorRows(w);
        w->grab().save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("help-errors.png"));
        keysLater({"key", "Return"});
    });
    focus(ctl->cmdPost);
    keys({"key", "space"});
    // A message of the screen with its number, then one of the posting's
    // checks that has none: both whole.
    ASSERT_EQ(2, rows.size()) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("4556 "))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral(" Freight bill FB5001 does not add up: its lines carry 1200.000 of "
                                                   "freight, the bill 0.000.")))
        << rows[1].toStdString();
    EXPECT_EQ(QStringLiteral("0"), value(QStringLiteral("adsLXFBC"), QStringLiteral("POSTED")));
}

TEST_F(PicturesTest, PrintShowsTheReportOfTheBill) {
    focus(ctl->fecFreightNo);
    keys({"type", "FB5001"});
    keys({"key", "Tab"});
    ASSERT_EQ(QStringLiteral("FB5001"), bill());
    QString title;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        w->grab().save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("help-report.png"));
        keysLater({"key", "Escape"});
    });
    focus(ctl->cmdPrint);
    keys({"key", "space"});
    EXPECT_EQ(QStringLiteral("Freight bill FB5001 - LX5000"), title);
}

}  // namespace
