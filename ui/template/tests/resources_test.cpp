// The resource libraries built from resources/ui: every text the template and
// the screen use is there, the layout and font blocks read as they should,
// the language comes from the session or the user's setting, and a missing
// language falls back to ENG.  Also the general error handler, which shows
// its message with the common texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include "control_props.h"
#include "error_handlers.h"
#include "res_layout.h"
#include "ui_resources.h"
#include "ui_services.h"

using namespace kv::tmpl;

namespace {

// The folder of the built resource libraries, used by every test that does not build its own
// folder.
const QString kBin = QStringLiteral(KV_RESOURCE_DIR);

// A folder holding the ENG libraries, and those of `lang` as copies of ENG.
QString folderWith(const QTemporaryDir& dir, const QString& lang) {
    // A default UiResources is used only for its library file names. The loop expects libraryFiles
    // to give the same count and order for every language, so other[i] names the copy of eng[i].
    UiResources names;
    const QStringList eng = names.libraryFiles(QStringLiteral("ENG"));
    const QStringList other = names.libraryFiles(lang);
    for (int i = 0; i < eng.size(); ++i) {
        QFile::copy(QDir(kBin).filePath(eng[i]), QDir(dir.path()).filePath(eng[i]));
        // An empty lang copies the ENG libraries alone, which leaves a folder where every other
        // language is missing.
        if (!lang.isEmpty()) QFile::copy(QDir(kBin).filePath(eng[i]), QDir(dir.path()).filePath(other[i]));
    }
    return dir.path();
}

}  // namespace

// The test checks that each listed id is present in the common, ui and module libraries. 1017 is
// absent from the common range but expected in the module library.
TEST(Resources, EnglishLibrariesHoldEveryText) {
    UiResources res({}, kBin);
    ASSERT_TRUE(res.localize(QStringLiteral("ENG")));
    ASSERT_TRUE(res.complete());
    QList<int> common{101, 102, 103, 104};
    for (int n = 1001; n <= 1041; ++n)
        if (n != 1005 && n != 1017 && n != 1029) common << n;
    common << 1045 << 1047;
    for (int n = 2201; n <= 2212; ++n) common << n;
    for (int n : common) EXPECT_TRUE(res.common()->hasString(n)) << "common " << n;
    QList<int> ui{101};
    for (int n = 4000; n <= 4017; ++n)
        if (n != 4008) ui << n;
    ui << 4101 << 4102 << 4221 << 4222 << 4223 << 4501 << 4551 << 4552 << 4553 << 4554 << 4555 << 4556 << 4557
       << 4558 << 4561 << 4562 << 4563;
    for (int n = 4201; n <= 4211; ++n) ui << n;
    for (int n = 4251; n <= 4287; ++n) ui << n;
    for (int n : ui) EXPECT_TRUE(res.ui()->hasString(n)) << "ui " << n;
    for (int n : {1017, 1075, 1078}) EXPECT_TRUE(res.module()->hasString(n)) << "module " << n;
    EXPECT_EQ(res.common()->string(102), QStringLiteral("Error"));
    // Texts that are later filled with arguments must keep their %1 or %2 placeholders.
    EXPECT_TRUE(res.ui()->string(4556).contains(QStringLiteral("%1")));
    EXPECT_TRUE(res.common()->string(1047).contains(QStringLiteral("%2")));
    EXPECT_FALSE(res.ui()->picture(101, PictureKind::Icon).isNull());
    EXPECT_FALSE(res.common()->picture(2201, PictureKind::Bitmap).isNull());
    // Pictures are looked up by kind, so the bitmap 2201 gives nothing when asked for as an icon.
    // An unknown data id gives an empty optional.
    EXPECT_TRUE(res.common()->picture(2201, PictureKind::Icon).isNull());
    EXPECT_FALSE(res.common()->data(999).has_value());
}

TEST(Resources, LayoutAndFontBlocks) {
    UiResources res({}, kBin);
    res.localize(QStringLiteral("ENG"));
    int n = 0, n1 = 0;
    // The layout ids are found by the control's name, and the second id is the first plus one; an
    // unknown name returns false.
    ASSERT_TRUE(getLangLayoutIDs(QStringLiteral("kestavlx2000uictrl"), res.ui(), n, n1));
    EXPECT_EQ(n1, n + 1);
    EXPECT_FALSE(getLangLayoutIDs(QStringLiteral("OtherCtrl"), res.ui(), n, n1));
    double h = 100, w = 100;
    // getDesignSize returns true only when it changes h or w, so a second call that finds the same
    // size returns false.
    EXPECT_TRUE(getDesignSize(res.ui(), n, h, w));
    EXPECT_GT(h, 100);
    EXPECT_FALSE(getDesignSize(res.ui(), n, h, w));  // same size again: nothing changes
    QStringList lines;
    // Each line of a layout block has the form name,property,value.
    ASSERT_TRUE(getResLines(res.common(), 2202, lines));  // CRLF-separated lines
    EXPECT_TRUE(lines.contains(QStringLiteral("cmdOK,Left,5550")));
    QWidget form;
    auto* label = new QLabel(QStringLiteral("x"), &form);
    // applyResFonts set the form's font family and reached the child label, which got point size
    // 9.
    EXPECT_TRUE(applyResFonts(res.common(), &form, true));
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(label->font().pointSize(), 9);
}

// Block 2202 places cmdOK at left 5550 and top 6750, and applying it leaves the tab control on its
// current page. An unknown block returns false.
TEST(Resources, PlacementBlockMovesControlsAndKeepsTabPages) {
    UiResources res({}, kBin);
    res.localize(QStringLiteral("ENG"));
    QWidget box;
    auto* ok = new QLabel(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* tabs = new QTabWidget(&box);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(new QWidget, QStringLiteral("a"));
    tabs->addTab(new QWidget, QStringLiteral("b"));
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(applyLayoutBlock(res.common(), {ok, tabs}, 2202));
    EXPECT_EQ(ctlGeometry(ok).left, 5550);
    EXPECT_EQ(ctlGeometry(ok).top, 6750);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(applyLayoutBlock(res.common(), {ok}, 4242));
}

// The folder holds ENG only, so asking for FRA loads ENG and still returns true. A second request
// for the loaded language returns false.
TEST(Resources, MissingLanguageFallsBackToEnglish) {
    QTemporaryDir dir;
    UiResources res({}, folderWith(dir, QString()));
    EXPECT_TRUE(res.localize(QStringLiteral("FRA")));
    EXPECT_EQ(res.code(), QStringLiteral("ENG"));
    EXPECT_TRUE(res.complete());
    EXPECT_FALSE(res.localize(QStringLiteral("ENG")));  // already loaded: nothing reloads
}

TEST(Resources, PresentLanguageIsLoaded) {
    QTemporaryDir dir;
    UiResources res({}, folderWith(dir, QStringLiteral("FRA")));
    EXPECT_TRUE(res.localize(QStringLiteral("FRA")));
    EXPECT_EQ(res.code(), QStringLiteral("FRA"));
}

// Only one ENG library is present. The FRA request falls back to ENG and then throws UiError
// naming the first library it could not find; FAIL catches the case where nothing is thrown.
TEST(Resources, NoLibrariesAtAllNamesTheMissingFile) {
    QTemporaryDir dir;
    QFile::copy(QDir(kBin).filePath(QStringLiteral("KestavLX2000ENG.rcc")),
                QDir(dir.path()).filePath(QStringLiteral("KestavLX2000ENG.rcc")));
    UiResources res({}, dir.path());
    try {
        res.localize(QStringLiteral("FRA"));
        FAIL();
    } catch (const UiError& e) {
        EXPECT_EQ(e.info().number, kErrResourcesMissing);
        EXPECT_TRUE(e.info().description.contains(QStringLiteral("LX55AENGClient.rcc")));
    }
    EXPECT_FALSE(res.complete());
    EXPECT_EQ(res.failedLibrary(), QStringLiteral("LX55AENGClient.rcc"));
}

TEST(Resources, LanguageFromSessionOrUserSetting) {
    QTemporaryDir dir;
    // setPath points user-scope settings at the temporary folder, so the test neither reads nor
    // writes the real user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(chooseLanguage(std::nullopt), QStringLiteral("ENG"));  // nothing stored
    {
        QSettings s(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
        s.setValue(QStringLiteral("DESKTOP/Language"), QStringLiteral("fra"));
    }
    // A stored lower-case code comes back upper-case, and a session's language wins over the
    // stored one. Clearing the stored value brings back ENG.
    EXPECT_EQ(chooseLanguage(std::nullopt), QStringLiteral("FRA"));
    EXPECT_EQ(chooseLanguage(QStringLiteral("deu")), QStringLiteral("DEU"));  // an open session wins
    {
        QSettings s(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
        s.setValue(QStringLiteral("DESKTOP/Language"), QString());
    }
    EXPECT_EQ(chooseLanguage(std::nullopt), QStringLiteral("ENG"));
}

namespace {

// Scripted services: records what the handler showed.
struct ScriptedServices {
    int sessionShows = 0;
    // The value that the replaced showSessionErrors reports, meaning whether the session display
    // showed anything.
    bool sessionHadErrors = false;
    QList<MessageRequest> messages;
    ScriptedServices() {
        uiServices().showSessionErrors = [this](QObject*) {
            ++sessionShows;
            return sessionHadErrors;
        };
        uiServices().showMessage = [this](const MessageRequest& m) {
            messages.append(m);
            return int(kBtnOk);
        };
    }
    ~ScriptedServices() { resetUiServices(); }
};

// The test expects the handler to call FireCloseSplashScreen on the host it is given, once per
// error; closed counts those calls.
class SplashHost : public QObject {
    Q_OBJECT
public:
    int closed = 0;
    Q_INVOKABLE void FireCloseSplashScreen() { ++closed; }
};

}  // namespace

TEST(StdErrorHandler, ShowsWithCommonTextsAndPassesOn) {
    UiResources res({}, kBin);
    res.localize(QStringLiteral("ENG"));
    ScriptedServices s;
    SplashHost host;
    const ErrorInfo err{1036, "Veltran", "The link failed.", "LX55AENG.chm", 10010};
    const auto out = stdKestavErrorHandler(err, &host, nullptr, res.common(), true, false);
    ASSERT_TRUE(out);
    // The error passes on unchanged, and the splash screen is closed before the session errors and
    // the box are shown.
    EXPECT_EQ(*out, err);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(s.sessionShows, 1);
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0].title, QStringLiteral("Error 1036"));
    EXPECT_EQ(s.messages[0].text, QStringLiteral("The link failed.")) << "only the sentence a user can act on";
    EXPECT_EQ(s.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(s.messages[0].helpContext, 10010);
}

TEST(StdErrorHandler, Variants) {
    ScriptedServices s;
    // Every step uses the same s, so the message counts add up: one box after the second call,
    // still one after the third and the fourth.
    const ErrorInfo err{5, "Veltran", "bad", {}, 0};
    // show-message false: no box, but the session's pending errors are still shown; swallowed
    EXPECT_FALSE(stdKestavErrorHandler(err, nullptr, nullptr, nullptr, false, true));
    EXPECT_EQ(s.sessionShows, 1);
    EXPECT_TRUE(s.messages.isEmpty());
    // without the common library the fixed text is shown
    EXPECT_TRUE(stdKestavErrorHandler(err, nullptr, nullptr, nullptr, true, false));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0].text, QStringLiteral("Localized resources aren't available."));
    // the session display showed the errors: no second box
    s.sessionHadErrors = true;
    stdKestavErrorHandler(err, nullptr, nullptr, nullptr, true, false);
    EXPECT_EQ(s.messages.size(), 1);
    // no error: cleared, nothing shown
    s.sessionHadErrors = false;
    // With no error at all the handler returns nothing and shows no box.
    EXPECT_FALSE(stdKestavErrorHandler(std::nullopt, nullptr, nullptr, nullptr, true, false));
    EXPECT_EQ(s.messages.size(), 1);
}

#include "resources_test.moc"
