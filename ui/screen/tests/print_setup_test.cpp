// File > Print Setup on the freight bill screen over the demo site: Qt's
// page setup dialog on the printer the screen keeps for the user, the page
// layout remembered as the user's setting and offered again at the next
// opening; Cancel keeps what was stored.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>

#include "kestav_session.h"
#include "page_layout_text.h"
#include "screen_fixture.h"

namespace {

class PrintSetupTest : public screentest::ScreenFixture {
protected:
    // The page setup the user's setting holds.
    std::optional<QPageLayout> stored() {
        auto* s = qobject_cast<kv::ui::KestavSession*>(ctl->UISessionObject());
        return s ? kv::ui::pageLayoutFromText(s->GetUserProperty(QStringLiteral("LX2000"),
                                                                 QLatin1String(kv::ui::kPageLayoutSetting)))
                 : std::nullopt;
    }
    // Opens File > Print Setup; the script acts on the dialog and answers it.
    void printSetup(std::function<int(QPageSetupDialog*)> script) {
        bool ran = false;
        messages.answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<QPageSetupDialog*>(d);
            if (!dialog) return int(QDialog::Rejected);
            ran = true;
            return script(dialog);
        });
        ctl->action(QStringLiteral("mnuFile_PrintSetup"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(ran) << "the page setup dialog opens";
        for (const kv::ui::MessageService::Shown& m : messages.takeLog())
            EXPECT_EQ(m.kind, QStringLiteral("QPageSetupDialog")) << "no message: " << m.text.toStdString();
    }
};

}  // namespace

TEST_F(PrintSetupTest, ThePageLayoutIsRememberedForTheUserAndOfferedAgain) {
    EXPECT_FALSE(stored().has_value());
    printSetup([&](QPageSetupDialog* dialog) {
        auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
        EXPECT_NE(landscape, nullptr);
        if (landscape) landscape->click();
        dialog->grab().save(qEnvironmentVariable("KV_UI_ARTIFACTS") + QStringLiteral("/print_setup.png"));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->orientation(), QPageLayout::Landscape);

    // Another opening: the dialog starts from the stored layout; Cancel changes nothing.
    ctl->CloseUIApp();
    open();
    printSetup([&](QPageSetupDialog* dialog) {
        EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        auto* portrait = dialog->findChild<QRadioButton*>(QStringLiteral("portrait"));
        if (portrait) portrait->click();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->orientation(), QPageLayout::Landscape);
}

TEST(PageLayoutText, KeepsSizeOrientationAndMargins) {
    const QPageLayout layouts[] = {
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 12.5, 10, 20), QPageLayout::Millimeter),
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter),
        QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                    QPageLayout::Millimeter),
    };
    for (const QPageLayout& l : layouts) {
        const QString text = kv::ui::pageLayoutToText(l);
        const std::optional<QPageLayout> back = kv::ui::pageLayoutFromText(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_TRUE(back->pageSize().isEquivalentTo(l.pageSize())) << text.toStdString();
        EXPECT_EQ(back->orientation(), l.orientation()) << text.toStdString();
        EXPECT_EQ(back->margins(QPageLayout::Millimeter), l.margins(QPageLayout::Millimeter)) << text.toStdString();
    }
    EXPECT_FALSE(kv::ui::pageLayoutFromText(QStringLiteral("PAGESIZE=Nonsense\n")).has_value());
    EXPECT_FALSE(kv::ui::pageLayoutFromText(QString()).has_value());
}
