// The Customize box over a real session and site: the first opening's
// state, unchecking then Cancel, saving for two further profiles, a new
// profile through the profile maintenance program, OK without a working
// profile, a stored name the UI no longer has, and missing resources.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "customize_box.h"
#include "help_viewer.h"
#include "kestav_field_edit.h"
#include "modal_ui_host.h"
#include "profile_maintenance.h"
#include "site/site.h"
#include "ui_fixture.h"
#include "ui_resources.h"

using namespace kv::tmpl;
using kv::ui::KestavFieldEditControl;

namespace {

// Directory of the compiled UI resources, fixed at build time; the fixture's UiResources loads
// from it.
const QString kBin = QStringLiteral(KV_RESOURCE_DIR);

// Each test gets a shown form with six named widgets and a site with three profiles. The session's
// ADMIN user is assigned to CLERKS, so anything saved for CLERKS is applied to this form.
class CustomizeBoxTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        // Clears answers and overrides left by an earlier test, so each test's message and dialog
        // answers start fresh.
        resetUiServices();
        // Localized to ENG so that the captions and message texts compared in the tests are the
        // English ones.
        res.localize(QStringLiteral("ENG"));
        std::unique_ptr<kv::site::Site> s;
        ASSERT_TRUE(kv::site::Site::open(site.dir(), s).ok());
        ASSERT_TRUE(s->addProfile("CLERKS", "Data entry clerks").ok());
        ASSERT_TRUE(s->addProfile("AUDIT", "Auditors").ok());
        ASSERT_TRUE(s->addProfile("SALES", "Sales desk").ok());
        ASSERT_TRUE(s->assignProfile("ADMIN", "CLERKS").ok());

        // The layout is filled after every widget exists: the loop below collects each direct
        // child of the form in creation order.
        auto* layout = new QVBoxLayout(&form);
        post = add(new QPushButton(QStringLiteral("&Post"), &form), "cmdPost");
        print = add(new QPushButton(QStringLiteral("&Print"), &form), "cmdPrint");
        // Built apart from add() because its caption must be set first; that caption is what the
        // tree shows as "Freight Amount".
        amount = new KestavFieldEditControl(&form);
        amount->setCaption(QStringLiteral("Freight Amount"));
        add(amount, "fecFreightAmt");
        total = add(new QLabel(QStringLiteral("Total"), &form), "lblTotal");
        // Registered in the full list like the others, but addCustomizableControls leaves it and
        // the tab control out of the customizable list, which the first test checks as a count of
        // four.
        closeButton = add(new QPushButton(QStringLiteral("&Close"), &form), "APP_Close_Button");
        add(new QTabWidget(&form), "tabPO");
        for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) layout->addWidget(w);
        // Fills cust from all, keeping only the controls a profile may hide; every box run and
        // every apply works on cust, not all.
        addCustomizableControls(all, cust);
        // Everything customizeBox and applySavedCustomizations read comes through target: the
        // controls, the session, the form, the localized resources, the help file and the close
        // button.
        target.controls = &cust;
        target.session = mgr.Session();
        target.uiControl = &form;
        target.common = res.common();
        target.helpFile = QStringLiteral(KV_SOURCE_RESOURCES "/help/LX55AENG.chm");
        target.serverName = QStringLiteral("local");
        target.closeButton = closeButton;
        // Shown so that isHidden and isVisible mean something and the screenshot has content.
        form.resize(320, 240);
        form.show();
    }
    // Closes any help viewer a test opened, so the next test starts without one.
    void TearDown() override { kv::ui::help::close(); }

    template <class W>
    W* add(W* w, const char* name) {
        // Names the widget and registers it in the full list. Returns it with its own type so the
        // fixture can keep a typed pointer.
        w->setObjectName(QString::fromLatin1(name));
        all.Add(w);
        return w;
    }
    // Runs the box with a script acting on it; answers the working profile.
    QString run(const QString& working, std::function<void(KESTAVUICustomizeBox*)> script) {
        // The answerer runs the script only on the Customize box; any other dialog is rejected
        // untouched.
        messages.answerDialog([script](QDialog* d) {
            auto* box = qobject_cast<KESTAVUICustomizeBox*>(d);
            if (!box) return int(QDialog::Rejected);
            script(box);
            return int(QDialog::Rejected);  // a box the script left open is cancelled
        });
        // customizeBox answers the working profile the box ended with, which the tests feed into
        // the next run to reopen the box with it.
        return customizeBox(target, working);
    }
    // Matches on the control name kept in the item's UserRole data, not on the display text, which
    // also carries the caption. Answers nullptr when no top-level item has that name.
    static QTreeWidgetItem* node(KESTAVUICustomizeBox* box, const char* name) {
        for (int i = 0; i < box->tvwShow()->topLevelItemCount(); ++i)
            if (box->tvwShow()->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String(name))
                return box->tvwShow()->topLevelItem(i);
        return nullptr;
    }
    static QListWidgetItem* other(KESTAVUICustomizeBox* box, const char* id) {
        // Other profiles are matched by their exact id text. A missing id, such as the working
        // profile, gives nullptr.
        const auto found = box->lvwOtherProfiles()->findItems(QString::fromLatin1(id), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList stored(const char* profile) {
        // Reads the list stored for one profile under the key "Veltran", the same key the
        // stored-name test saves under.
        return mgr.Session()->ProfileCustomization(QString::fromLatin1(profile), QStringLiteral("Veltran"));
    }

    // Default names with the build's resource directory; res.common() becomes target.common.
    UiResources res{UiResources::Names{}, kBin};
    QWidget form;
    KESTAVControls all;
    KESTAVCustCtls cust;
    CustomizeTarget target;
    QPushButton* post = nullptr;
    QPushButton* print = nullptr;
    KestavFieldEditControl* amount = nullptr;
    QLabel* total = nullptr;
    QPushButton* closeButton = nullptr;
};

TEST_F(CustomizeBoxTest, TheFirstOpeningShowsEverythingAndLetsNothingBeEdited) {
    // Six widgets were added, but only four are customizable.
    ASSERT_EQ(4, cust.Count()) << "the Close button and the tab control are not customizable";
    bool ran = false;
    // An empty working profile means none is chosen yet. Every editing control then stays
    // disabled, and only Cancel can act.
    const QString working = run({}, [&](KESTAVUICustomizeBox* box) {
        ran = true;
        EXPECT_EQ(QStringLiteral("Customize"), box->windowTitle());
        EXPECT_EQ(QStringLiteral("&Working Profile"), box->lblWorking()->text());
        EXPECT_EQ(QStringLiteral("S&how these controls on the form"), box->lblShow()->text());
        EXPECT_TRUE(box->cboWorkingProfile()->isEnabled());
        EXPECT_EQ(-1, box->cboWorkingProfile()->currentIndex()) << "no working profile yet";
        // The three profiles from SetUp, listed in sorted order, so AUDIT comes first although it
        // was added second.
        EXPECT_EQ(3, box->cboWorkingProfile()->count());
        EXPECT_EQ(QStringLiteral("AUDIT"), box->cboWorkingProfile()->itemText(0)) << "sorted";
        // With no working profile, all three profiles appear among the others.
        EXPECT_EQ(3, box->lvwOtherProfiles()->count());
        EXPECT_TRUE(box->cmdNewProfile()->isEnabled());
        EXPECT_FALSE(box->cmdNewProfile()->icon().isNull()) << "bitmap 2201";
        ASSERT_EQ(4, box->tvwShow()->topLevelItemCount());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Qt::Checked, box->tvwShow()->topLevelItem(i)->checkState(0));
        // The item text is the bracketed control name, four spaces, then the quoted caption, with
        // the button's ampersand kept.
        EXPECT_EQ(QStringLiteral("[cmdPost]    \"&Post\""), box->tvwShow()->topLevelItem(0)->text(0));
        EXPECT_EQ(QStringLiteral("[fecFreightAmt]    \"Freight Amount\""), node(box, "fecFreightAmt")->text(0));
        EXPECT_FALSE(box->tvwShow()->isEnabled());
        EXPECT_FALSE(box->lvwOtherProfiles()->isEnabled());
        EXPECT_FALSE(box->cmdOK()->isEnabled());
        EXPECT_FALSE(box->cmdSave()->isEnabled());
        EXPECT_TRUE(box->cmdCancel()->isEnabled());
        EXPECT_EQ(150, box->tvwShow()->property("HelpContextID").toInt());
        box->cmdCancel()->click();
    });
    EXPECT_TRUE(ran);
    // Cancel with no working profile answers an empty string.
    EXPECT_EQ(QString(), working);
}

TEST_F(CustomizeBoxTest, UncheckingHidesAtOnceAndCancelRestores) {
    const QString working = run({}, [&](KESTAVUICustomizeBox* box) {
        // Choosing a profile fills its description, removes it from the others and turns editing
        // on.
        box->ChooseWorkingProfile(QStringLiteral("CLERKS"));
        EXPECT_EQ(QStringLiteral("Data entry clerks"), box->txtWPDesc()->text());
        EXPECT_EQ(nullptr, other(box, "CLERKS")) << "the working profile is not among the others";
        EXPECT_TRUE(box->cmdSave()->isEnabled());
        // Changing a check state hides and disables the control at once, before any Save.
        node(box, "cmdPost")->setCheckState(0, Qt::Unchecked);
        EXPECT_TRUE(post->isHidden()) << "the effect on the UI is immediate";
        EXPECT_FALSE(post->isEnabled());
        box->cmdCancel()->click();
    });
    EXPECT_EQ(QStringLiteral("CLERKS"), working) << "kept for the next opening";
    // Cancel applies the stored list again. CLERKS has none, so Post comes back shown and enabled.
    EXPECT_FALSE(post->isHidden()) << "Cancel: the stored customization (none) is applied again";
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(stored("CLERKS").isEmpty());
    // The control's own flags are left to their requesters.
    all.item(QStringLiteral("cmdPost"))->setUIEnabledFlag(false);
    run(working, [](KESTAVUICustomizeBox* box) { box->cmdCancel()->click(); });
    EXPECT_FALSE(post->isEnabled()) << "customization does not override the screen's own request";
}

TEST_F(CustomizeBoxTest, SavesOneListForTheWorkingAndTwoOtherProfilesInOneCall) {
    QString shot;
    // Two controls are unchecked and two other profiles are ticked. One Save then writes the same
    // list to CLERKS, AUDIT and SALES.
    const QString working = run({}, [&](KESTAVUICustomizeBox* box) {
        box->ChooseWorkingProfile(QStringLiteral("CLERKS"));
        node(box, "cmdPrint")->setCheckState(0, Qt::Unchecked);
        node(box, "fecFreightAmt")->setCheckState(0, Qt::Unchecked);
        other(box, "AUDIT")->setCheckState(Qt::Checked);
        other(box, "SALES")->setCheckState(Qt::Checked);
        // Taken while the box is open; the end of the test only checks that an image path came
        // back.
        shot = uitest::UiFixture::screenshot(box, QStringLiteral("customize_box"));
        box->cmdSave()->click();
        EXPECT_TRUE(box->isVisible()) << "Save keeps the box open";
        box->cmdOK()->click();
    });
    // The stored list holds the names of the unchecked controls. Here that is Print, then the
    // freight amount field, in the order they were registered.
    const QStringList expected{QStringLiteral("cmdPrint"), QStringLiteral("fecFreightAmt")};
    EXPECT_EQ(expected, stored("CLERKS"));
    EXPECT_EQ(expected, stored("AUDIT"));
    EXPECT_EQ(expected, stored("SALES"));
    // ADMIN belongs to CLERKS: applied after the box closed.
    EXPECT_TRUE(print->isHidden());
    EXPECT_TRUE(amount->isHidden());
    EXPECT_FALSE(post->isHidden());
    // Reopened: the working profile is chosen and its list shown.
    run(working, [&](KESTAVUICustomizeBox* box) {
        EXPECT_EQ(QStringLiteral("CLERKS"), box->cboWorkingProfile()->currentText());
        EXPECT_EQ(Qt::Unchecked, node(box, "cmdPrint")->checkState(0));
        EXPECT_EQ(Qt::Checked, node(box, "cmdPost")->checkState(0));
        // Ticks on other profiles are not kept between openings; each profile must be picked again
        // on every save.
        EXPECT_EQ(Qt::Unchecked, other(box, "AUDIT")->checkState()) << "other profiles start unchecked";
        // Saving with every node checked stores an empty list.
        node(box, "cmdPrint")->setCheckState(0, Qt::Checked);
        node(box, "fecFreightAmt")->setCheckState(0, Qt::Checked);
        box->OK();
    });
    EXPECT_TRUE(stored("CLERKS").isEmpty());
    EXPECT_EQ(expected, stored("AUDIT")) << "only the working profile this time";
    EXPECT_FALSE(print->isHidden());
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(CustomizeBoxTest, OkWithoutAWorkingProfileWarnsAndSavesNothing) {
    run({}, [&](KESTAVUICustomizeBox* box) {
        // The queued answer dismisses the warning that OK raises when no working profile is set.
        messages.answerMessage(QMessageBox::Ok);  // the warning
        // setCheckState still works on a disabled tree from code, so the check that follows shows
        // OK ignores the change.
        node(box, "cmdPost")->setCheckState(0, Qt::Unchecked);  // as a macro could, though the tree is disabled
        box->OK();
        EXPECT_FALSE(box->isVisible()) << "the box closes";
    });
    const auto log = messages.takeLog();
    // The warning is the first of the two logged entries; only that entry is checked here.
    ASSERT_EQ(2, log.size());
    EXPECT_EQ(QStringLiteral("Warning"), log[0].title);
    EXPECT_EQ(int(QMessageBox::Warning), log[0].icon);
    EXPECT_TRUE(log[0].text.startsWith(QStringLiteral("[Customize]\r\n\r\nChoose a working profile"))) << log[0].text.toStdString();
    // No profile received a list, and on close Post was shown again despite the uncheck.
    for (const char* p : {"CLERKS", "AUDIT", "SALES"}) EXPECT_TRUE(stored(p).isEmpty()) << p;
    EXPECT_FALSE(post->isHidden());
}

TEST_F(CustomizeBoxTest, AStoredNameTheUiNoLongerHasIsReportedAndTheRestHidden) {
    // Stores a list for CLERKS naming one control the form lacks, between two it has.
    mgr.Session()->SaveCustomization({QStringLiteral("CLERKS")}, QStringLiteral("Veltran"),
                                     {QStringLiteral("cmdGone"), QStringLiteral("cmdPost"), QStringLiteral("lblTotal")});
    messages.answerMessage(QMessageBox::Ok);
    // Applies stored lists without opening the box. The unknown name gives one error message, and
    // the known names are still hidden.
    applySavedCustomizations(target);
    const auto log = messages.takeLog();
    ASSERT_EQ(1, log.size()) << "one message, for the one unknown name";
    EXPECT_TRUE(log[0].title.startsWith(QStringLiteral("Error"))) << log[0].title.toStdString();
    EXPECT_TRUE(log[0].text.contains(QStringLiteral("\"cmdGone\""))) << log[0].text.toStdString();
    EXPECT_TRUE(post->isHidden());
    EXPECT_TRUE(total->isHidden());
    EXPECT_FALSE(print->isHidden());
}

TEST_F(CustomizeBoxTest, ANewProfileComesFromTheProfileMaintenanceProgram) {
    QString result;
    const QString working = run({}, [&](KESTAVUICustomizeBox* box) {
        // Replaces the answerer while the box is open, so the nested profile maintenance dialog is
        // the one answered. It types an id, types a description and clicks Create.
        messages.answerDialog([](QDialog* d) {
            auto* p = qobject_cast<kv::ui::ProfileMaintenanceDialog*>(d);
            if (!p) return int(QDialog::Rejected);
            p->idBox()->setText(QStringLiteral("buyers"));
            p->descriptionBox()->setText(QStringLiteral("Buyers"));
            p->findChild<QPushButton*>(QStringLiteral("cmdCreate"))->click();
            return int(QDialog::Accepted);
        });
        box->cmdNewProfile()->click();
        // The lowercase id typed in the program comes back uppercased and becomes the working
        // profile, with its description.
        EXPECT_EQ(QStringLiteral("BUYERS"), box->workingProfileId());
        EXPECT_EQ(QStringLiteral("BUYERS"), box->cboWorkingProfile()->currentText());
        EXPECT_EQ(QStringLiteral("Buyers"), box->txtWPDesc()->text());
        EXPECT_TRUE(box->cmdOK()->isEnabled()) << "a working profile: editing is on";
        // The new profile is the working one, so the others are still the three from SetUp.
        EXPECT_EQ(3, box->lvwOtherProfiles()->count());
        // Cancelled in the program: the working profile stays.
        messages.answerDialog([](QDialog*) { return int(QDialog::Rejected); });
        box->cmdNewProfile()->click();
        EXPECT_EQ(QStringLiteral("BUYERS"), box->workingProfileId());
        box->cmdCancel()->click();
    });
    // The created profile survives the Cancel: the box answers it, and the session lists it.
    EXPECT_EQ(QStringLiteral("BUYERS"), working);
    QStringList ids, descriptions;
    mgr.Session()->profiles(ids, descriptions);
    EXPECT_TRUE(ids.contains(QStringLiteral("BUYERS")));
}

TEST_F(CustomizeBoxTest, WithoutResourcesTheBoxIsNotShown) {
    // With no localized resources, customizeBox shows only a critical message and answers the
    // working profile it was given, unchanged.
    target.common = nullptr;
    messages.answerMessage(QMessageBox::Ok);
    EXPECT_EQ(QStringLiteral("AUDIT"), customizeBox(target, QStringLiteral("AUDIT")));
    const auto log = messages.takeLog();
    ASSERT_EQ(1, log.size()) << "the message only, no box";
    // The bracketed box name, a blank line, then the reason, with CRLF line ends.
    EXPECT_EQ(QStringLiteral("[\"Customize\" Box]\r\n\r\nLocalized resources aren't available."), log[0].text);
    EXPECT_EQ(int(QMessageBox::Critical), log[0].icon);
}

TEST_F(CustomizeBoxTest, OnlyAnAdministratorCreatesProfiles) {
    // A clerk's session: the program refuses and returns no profile.
    std::unique_ptr<kv::site::Site> s;
    ASSERT_TRUE(kv::site::Site::open(site.dir(), s).ok());
    // A second user, CLERK, is placed in group ENTRY of TEST, whose program list names only LXFBC,
    // and a session is opened for that user.
    ASSERT_TRUE(s->addUser("CLERK", std::nullopt).ok());
    ASSERT_TRUE(s->addGroup("TEST", "ENTRY", "LX", {"LXFBC"}).ok());
    ASSERT_TRUE(s->assignUser("TEST", "CLERK", "ENTRY").ok());
    kv::ui::KestavSessionMgr clerk;
    clerk.Open(kv::ui::KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"), QStringLiteral("CLERK")),
               QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QString());
    // If this setup still passes the **ADMIN** check, the refusal cannot be observed, so the test
    // is skipped.
    if (clerk.OpenDBLink(1, 0)->SecurityCheck(QStringLiteral("**ADMIN**"))) GTEST_SKIP() << "the test company grants everyone everything";
    messages.answerMessage(QMessageBox::Ok);
    kv::ui::KestavModalUIHost host;
    // Launches the program through the modal host as the clerk. It answers no profile and logs one
    // message naming the **ADMIN** right.
    host.Init(clerk.Session()->LaunchInfo(QStringLiteral("AS8001"), QString()), QString());
    EXPECT_EQ(QString(), host.RunModal(nullptr));
    const auto log = messages.takeLog();
    ASSERT_EQ(1, log.size());
    EXPECT_TRUE(log[0].text.contains(QStringLiteral("**ADMIN**"))) << log[0].text.toStdString();
}

}  // namespace
