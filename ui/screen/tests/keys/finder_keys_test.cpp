// The screen at the keyboard, in real windows on a virtual X display: keys
// go through the X server (xdotool) to whatever has the focus, as a clerk's
// keyboard does.  The finders (F4 and Alt+Down open the focused field's
// finder, what is typed right away goes to its search box, Enter takes the
// selected record, Esc closes it) and F1 (the help page of the focused area).
#include <QFileInfo>
#include <QTextBrowser>

#include "help_viewer.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view_list.h"
#include "key_fixture.h"

namespace {

using KeyboardTest = screentest::KeysAnswerFixture;

TEST_F(KeyboardTest, F4OpensTheBillFinderAndTheKeysTypedAtOnceSearchIt) {
    focus(ctl->fecFreightNo);
    // F4 and the number at once, as a clerk types them, then Enter.
    keys({"key", "--delay", "1", "F4", "f", "b", "5", "0", "0", "2", "Return"});
    EXPECT_EQ(QStringList{QStringLiteral("kv::ui::FinderDialog Freight bills -> 1")}, windows());
    EXPECT_EQ(QStringLiteral("FB5002"), bill()) << "the bill searched for was taken and recalled";
    EXPECT_FALSE(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")).isEmpty());
}

TEST_F(KeyboardTest, AltDownOpensTheVendorFinderAndEscClosesIt) {
    const QString vendor = value(QStringLiteral("adsLXFBC"), QStringLiteral("FRGHTVEND"));
    focus(ctl->fecFreightVendor);
    keys({"key", "alt+Down", "sleep", "0.5", "key", "Escape"});
    EXPECT_EQ(QStringList{QStringLiteral("kv::ui::FinderDialog Vendors -> 0")}, windows());
    EXPECT_EQ(vendor, value(QStringLiteral("adsLXFBC"), QStringLiteral("FRGHTVEND"))) << "Esc chose nothing";
    EXPECT_TRUE(ctl->fecFreightVendor->isAncestorOf(QApplication::focusWidget())) << "the focus is back";

    // The purchase order finder, by what it finds (on a stored bill).
    recall(QStringLiteral("FB5001"));
    focus(ctl->fecPoNumber);
    keys({"key", "F4", "sleep", "0.5", "key", "Escape"});
    EXPECT_EQ(QStringList{QStringLiteral("kv::ui::FinderDialog Purchase orders -> 0")}, windows());
}

TEST_F(KeyboardTest, F1OpensThePageOfTheFocusedArea) {
    recall(QStringLiteral("FB5001"));  // a stored bill: Post takes the focus
    struct Case {
        QWidget* w;
        const char* page;
    } cases[] = {
        {ctl->fecFreightDesc, "header.html"}, {ctl->fecFreightVendor, "header.html"},
        {ctl->fecPoNumber, "orders.html"},    {ctl->avlPODetail, "grid.html"},
        {ctl->cmdRefresh, "refresh.html"},    {ctl->cmdPost, "posting.html"},
        {ctl->cmdPrint, "120.html"},
    };
    for (const Case& c : cases) {
        focus(c.w);
        keys({"key", "F1"});
        kv::ui::HelpViewer* v = kv::ui::help::viewer();
        ASSERT_NE(nullptr, v) << c.page;
        EXPECT_EQ(QLatin1String(c.page), QFileInfo(v->browser()->source().toLocalFile()).fileName());
        EXPECT_TRUE(v->browser()->source().toLocalFile().startsWith(kv::ui::KestavSession::installedHelp()))
            << "the help installed beside the programs: " << v->browser()->source().toLocalFile().toStdString();
        kv::ui::help::close();
        ctl->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ctl.get()));
    }
}

}  // namespace
