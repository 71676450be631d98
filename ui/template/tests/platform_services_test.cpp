// The template over the platform's real components: its error handlers
// reaching the session's error display, its boxes going through the message
// service with Help opening the help viewer, captions of the real field edit
// control, wrappers owned by their collections, TabIndex driving the real
// tab order, and the tab page a control is on.
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control_props.h"
#include "error_display.h"
#include "error_format.h"
#include "error_handlers.h"
#include "help_viewer.h"
#include "kestav_collections.h"
#include "kestav_field_edit.h"
#include "tab_manager.h"
#include "ui_fixture.h"
#include "ui_resources.h"
#include "ui_services.h"

using namespace kv::tmpl;
using kv::ui::KestavFieldEditControl;

namespace {

// kBin is the folder of the built resource libraries. kHelp is the help file path that the errors
// and message requests below carry.
const QString kBin = QStringLiteral(KV_RESOURCE_DIR);
const QString kHelp = QStringLiteral(KV_SOURCE_RESOURCES "/help/LX55AENG.chm");

// SetUp resets the UI services so that handlers installed by another test do not linger, then
// loads the ENG libraries. TearDown closes the help viewer that a Help answer opens.
class PlatformServicesTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        resetUiServices();
        res.localize(QStringLiteral("ENG"));
    }
    void TearDown() override { kv::ui::help::close(); }
    // res is built before SetUp runs, with the default library names and the built folder.
    UiResources res{UiResources::Names{}, kBin};
};

// A session error is added first so the handler finds something pending and shows it in the error
// display rather than in its own box.
TEST_F(PlatformServicesTest, TheStdHandlerShowsTheSessionsPendingErrors) {
    kv::ui::KestavSession* s = mgr.Session();
    s->AddError(QStringLiteral("Vendor V1 is on hold."), KV_SEVERITY_ERROR, QStringLiteral("Veltran"), 4502);
    QStringList shown;
    // The callback answers the next dialog and collects column 2 of each top-level row. The cast
    // is null for any other dialog, and the loop condition then skips it.
    messages.answerDialog([&](QDialog* d) {
        auto* display = qobject_cast<kv::ui::ErrorDisplayDialog*>(d);
        for (int i = 0; display && i < display->list()->topLevelItemCount(); ++i)
            shown << display->list()->topLevelItem(i)->text(2);
        return int(QDialog::Accepted);
    });
    const ErrorInfo err{4502, "Veltran", "Vendor V1 is on hold.", kHelp, 150};
    // With the last argument true the handler returns nothing. The display shows the session's
    // errors and removes them from the session.
    const auto out = stdKestavErrorHandler(err, nullptr, s, res.common(), true, true);
    EXPECT_FALSE(out) << "swallowed";
    EXPECT_EQ(QStringList{QStringLiteral("Vendor V1 is on hold.")}, shown);
    EXPECT_EQ(0, s->errorCount()) << "shown errors leave the session";
    auto log = messages.takeLog();
    ASSERT_EQ(1, log.size()) << "the display showed the error: no second box";
    EXPECT_EQ(QStringLiteral("kv::ui::ErrorDisplayDialog"), log[0].kind);

    // Nothing pending: the handler's own box, through the message service;
    // its Help opens the help viewer at the error's context.
    messages.answerMessage(QMessageBox::Help);
    messages.answerMessage(QMessageBox::Ok);
    EXPECT_TRUE(stdKestavErrorHandler(err, nullptr, s, res.common(), true, false)) << "passed on";
    log = messages.takeLog();
    ASSERT_EQ(3, log.size());
    // The title is "Error " followed by the number, and the text is the description alone.
    EXPECT_EQ(QStringLiteral("Error 4502"), log[0].title);
    EXPECT_EQ(QStringLiteral("Vendor V1 is on hold."), log[0].text);
    EXPECT_EQ(QStringLiteral("help"), log[1].kind);
    EXPECT_FALSE(log[1].unanswered) << "the help page was shown";
    ASSERT_NE(nullptr, kv::ui::help::viewer());
    // The help context 150 carried by err is what the viewer opened at.
    EXPECT_EQ(150, kv::ui::help::viewer()->helpContext());
}

// The data source handler shows the errors of the bills data source's session: the count drops to
// 0 and the display is the only log entry. It still returns the composed description, because it
// passes the error on.
TEST_F(PlatformServicesTest, TheDataSourceHandlerShowsItsSessionsErrors) {
    activateBills();
    mgr.Session()->AddError(QStringLiteral("The bill FB1 is posted."), KV_SEVERITY_WARNING, QStringLiteral("Veltran"));
    messages.answerDialog([](QDialog*) { return int(QDialog::Accepted); });
    const auto out = dsKestavErrorHandler(ErrorInfo{1, "LX0300", "refused", {}, 0}, bills.get(), QStringLiteral("Update"),
                                          kProcSub, QStringLiteral("adsLXFBC"), {});
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->description.startsWith(QStringLiteral("Error #1 - adsLXFBC (KESTAVDSControl) [Sub: Update]")));
    EXPECT_EQ(0, mgr.Session()->errorCount());
    EXPECT_EQ(1, messages.takeLog().size());
}

// The Help answer is logged with the context number as its text, and the viewer's page file is
// named after that number. The Yes answer that follows is returned as kBtnYes.
TEST_F(PlatformServicesTest, QuestionsGoThroughTheMessageServiceWithHelp) {
    MessageRequest q;
    q.text = QStringLiteral("Delete order PO1 from this bill?");
    q.title = QStringLiteral("Veltran");
    q.icon = MessageIcon::Question;
    q.buttons = kBtnYes | kBtnNo | kBtnHelp;
    q.defaultButton = kBtnNo;
    q.helpFile = kHelp;
    q.helpContext = 10000;
    messages.answerMessage(QMessageBox::Help);
    messages.answerMessage(QMessageBox::Yes);
    EXPECT_EQ(kBtnYes, uiServices().showMessage(q));
    const auto log = messages.takeLog();
    ASSERT_EQ(3, log.size());
    EXPECT_EQ(q.text, log[0].text);
    EXPECT_EQ(int(QMessageBox::Question), log[0].icon);
    EXPECT_EQ(QStringLiteral("10000"), log[1].text);
    EXPECT_TRUE(kv::ui::help::viewer()->browser()->source().toLocalFile().endsWith(QStringLiteral("10000.html")));
    // Unattended, with no answer queued, a question never blocks: its safe answer.
    EXPECT_EQ(kBtnNo, uiServices().showMessage(q));
    EXPECT_TRUE(messages.takeLog().value(0).unanswered);
}

// Caption is checked in order of precedence. With no caption and no labels it is the bound field's
// description; a right label replaces that, and an explicit caption replaces both. The description
// is asserted non-empty so the first comparison cannot pass on two empty strings.
TEST_F(PlatformServicesTest, CaptionFallsBackOnTheRealControlsFieldDescription) {
    activateBills();
    KestavFieldEditControl fec;
    fec.setObjectName(QStringLiteral("fecFreightAmt"));
    fec.setDataSource(bills.get());
    fec.setFieldName(QStringLiteral("FREIGHTAMT"));
    KESTAVControls controls;
    KESTAVControl* w = controls.Add(&fec);
    const QString description = bills->fields()->Item(QStringLiteral("FREIGHTAMT"))->description();
    ASSERT_FALSE(description.isEmpty());
    EXPECT_EQ(description, w->Caption()) << "no caption, no labels: the field's description";
    fec.setRightLabel(QStringLiteral("USD"));
    EXPECT_EQ(QStringLiteral("USD"), w->Caption());
    fec.setCaption(QStringLiteral("Freight Amount"));
    EXPECT_EQ(QStringLiteral("Freight Amount"), w->Caption());
    // A class of the same name elsewhere is not the platform's control.
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    // A plain QWidget has none of the field edit control's label properties, so the caption taken
    // from labels is empty.
    EXPECT_EQ(QString(), controls.Add(&other)->captionFromLabels());
}

// The QPointers go null when their objects are deleted. Removing cmdPost deletes its control
// wrapper, but the customization wrapper built on it survives with an empty name until
// cust.clear() deletes it.
TEST(TemplateWrappers, WrappersAreChildrenOfTheirCollection) {
    QPushButton button;
    button.setObjectName(QStringLiteral("cmdPost"));
    KESTAVControls controls;
    KESTAVCustCtls cust;
    KESTAVDSControls sources;
    kv::ui::KestavDataSource ds;
    ds.setObjectName(QStringLiteral("adsLXFBC"));
    const QPointer<KESTAVControl> w = controls.Add(&button);
    const QPointer<KESTAVCustCtl> c = cust.Add(w);
    const QPointer<KESTAVDSControl> d = sources.Add(&ds);
    // A script engine leaves objects with a parent to C++.
    EXPECT_EQ(&controls, w->parent());
    EXPECT_EQ(&cust, c->parent());
    EXPECT_EQ(&sources, d->parent());
    EXPECT_EQ(w.data(), controls.Item(QStringLiteral("cmdPost")));
    // They live until their collection lets them go.
    controls.Remove(QStringLiteral("cmdPost"));
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(c) << "the customization wrapper stays, wrapping nothing";
    EXPECT_EQ(QString(), c->name());
    cust.clear();
    sources.clear();
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(d.isNull());
}

// The four widgets are laid out in the order fields then Save, and TabIndex then reverses the
// fields and puts Save first. Starting from Save, three Tab presses should reach the fields in
// TabIndex order.
TEST(TemplateTabOrder, TabIndexDrivesWhereTabGoes) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    QList<KestavFieldEditControl*> fecs;
    for (const char* name : {"fecFreightNo", "fecFreightDesc", "fecFreightDt"}) {
        auto* f = new KestavFieldEditControl(&form);
        f->setObjectName(QString::fromLatin1(name));
        f->setCaption(QString::fromLatin1(name));
        layout->addWidget(f);
        fecs << f;
    }
    auto* save = new QPushButton(QStringLiteral("Save"), &form);
    save->setObjectName(QStringLiteral("APP_Save_Button"));
    layout->addWidget(save);
    KESTAVControls controls;
    for (QWidget* w : {static_cast<QWidget*>(fecs[0]), static_cast<QWidget*>(fecs[1]), static_cast<QWidget*>(fecs[2]),
                       static_cast<QWidget*>(save)})
        controls.Add(w);
    // Reverse the field order and put Save first.
    controls.item(QStringLiteral("APP_Save_Button"))->setTabIndex(0);
    controls.item(QStringLiteral("fecFreightDt"))->setTabIndex(1);
    controls.item(QStringLiteral("fecFreightDesc"))->setTabIndex(2);
    controls.item(QStringLiteral("fecFreightNo"))->setTabIndex(3);
    form.show();
    // Key clicks move focus only in an active window. The ASSERT stops the test instead of letting
    // it record focus that never moved.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    save->setFocus();
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        while (f && !qobject_cast<KestavFieldEditControl*>(f)) f = f->parentWidget();
        visited << (f ? f->objectName() : QStringLiteral("?"));
    }
    EXPECT_EQ((QStringList{"fecFreightDt", "fecFreightDesc", "fecFreightNo"}), visited);
    // The tab manager's last stop is where Shift+Tab into the UI lands.
    QList<QObject*> all{fecs[0], fecs[1], fecs[2], save};
    // classConstruct takes the four objects, and getLastFocusableTabStop returns the one with the
    // highest TabIndex.
    clsTabManager tabs;
    ASSERT_TRUE(tabs.classConstruct(&all));
    EXPECT_EQ(fecs[0], tabs.getLastFocusableTabStop()) << "fecFreightNo has the highest TabIndex";
    EXPECT_EQ(4, tabs.count()) << "a field edit control is a tab stop";
}

// addTab reparents each page under the tab widget, so ctlTabPage can walk up the parents. The
// button inside the frame on totals is found on page 1 even though it sits one level deeper. A
// widget with no tab widget above it, the tab widget itself and nullptr all give page -1.
TEST(TemplateTabPages, TellsWhichPageAControlIsOn) {
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    auto* orders = new QWidget;
    auto* totals = new QWidget;
    tabs->addTab(orders, QStringLiteral("Orders"));
    tabs->addTab(totals, QStringLiteral("Totals"));
    auto* frame = new QFrame(totals);
    auto* inFrame = new QPushButton(frame);
    auto* onOrders = new QPushButton(orders);
    auto* outside = new QPushButton(&form);
    EXPECT_EQ(1, ctlTabPage(inFrame).page);
    EXPECT_EQ(tabs, ctlTabPage(inFrame).tabs);
    EXPECT_EQ(0, ctlTabPage(onOrders).page);
    EXPECT_EQ(-1, ctlTabPage(outside).page);
    EXPECT_EQ(nullptr, ctlTabPage(outside).tabs);
    EXPECT_EQ(-1, ctlTabPage(tabs).page) << "the tab control itself is on no page";
    EXPECT_EQ(-1, ctlTabPage(nullptr).page);
}

}  // namespace
