// The message service answered by script, the session error display, and
// the About box run through it.
#include <QApplication>
#include <QTreeWidget>

#include "about_box.h"
#include "error_display.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// Adds nothing to UiFixture; the tests use its messages and mgr members.
class MessagesTest : public UiFixture {};

TEST_F(MessagesTest, MessageBoxesAreRealWindowsAnsweredByScript) {
    bool sawWindow = false;
    // The hook records whether the box was visible when shown. This proves a real window appeared
    // before the scripted answer closed it.
    messages.setShownHook([&](QWidget* w) { sawWindow = w->isVisible(); });
    messages.answerMessage(QMessageBox::No);
    EXPECT_EQ(QMessageBox::No, messages.message(nullptr, QMessageBox::Question, QStringLiteral("Veltran"),
                                                QStringLiteral("Save changes to FB1?"),
                                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    EXPECT_TRUE(sawWindow) << "the box was shown before it was answered";
    // With no answer left the service does not block: Cancel, marked unanswered.
    EXPECT_EQ(QMessageBox::Cancel, messages.message(nullptr, QMessageBox::Warning, QStringLiteral("Veltran"),
                                                    QStringLiteral("Really?"), QMessageBox::Ok | QMessageBox::Cancel));
    // The log holds both boxes; only the second is marked unanswered.
    const auto log = messages.takeLog();
    ASSERT_EQ(2, log.size());
    EXPECT_EQ(QStringLiteral("Save changes to FB1?"), log[0].text);
    EXPECT_EQ(int(QMessageBox::No), log[0].answer);
    EXPECT_FALSE(log[0].unanswered);
    EXPECT_TRUE(log[1].unanswered);
}

TEST_F(MessagesTest, TheErrorDisplayShowsPendingErrorsOnceAndClearsThem) {
    KestavSession* s = mgr.Session();
    const QString longText = QStringLiteral(
        "Line 1 of purchase order PO1001 is no longer outstanding (it was completed or received meanwhile). "
        "Remove the order from the freight bill and add it again, or post the bill without it.");
    // Added without a number, so its number column is empty.
    s->AddError(QStringLiteral("Freight vendor V1 is on hold."), KV_SEVERITY_WARNING, QStringLiteral("Veltran"));
    s->AddError(QStringLiteral("The bill has no orders."), KV_SEVERITY_ERROR, QStringLiteral("Veltran"), 4242);
    s->AddError(longText, KV_SEVERITY_ERROR, QStringLiteral("Veltran"), 4566);
    ASSERT_EQ(3, s->errorCount());
    // Errors() returns maps keyed by field name; the source given to AddError is kept under
    // "Source".
    EXPECT_EQ(QStringLiteral("Veltran"), s->Errors()[0].toMap()[QStringLiteral("Source")].toString());
    QStringList rows;
    int longRowHeight = 0, shortRowHeight = 0, lineHeight = 0;
    // The dialog script reads each row as "severity|number|message" from the tree's first three
    // columns. It processes events so row geometry is laid out, measures rows 1 and 2, takes a
    // screenshot and accepts.
    messages.answerDialog([&](QDialog* d) {
        auto* display = qobject_cast<ErrorDisplayDialog*>(d);
        for (int i = 0; display && i < display->list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = display->list()->topLevelItem(i);
            rows << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
        }
        QTreeWidget* list = display->list();
        QApplication::processEvents();
        // Row 1 holds a short message and row 2 the long one. Both heights are compared with the
        // font's line spacing below.
        shortRowHeight = list->visualItemRect(list->topLevelItem(1)).height();
        longRowHeight = list->visualItemRect(list->topLevelItem(2)).height();
        lineHeight = list->fontMetrics().lineSpacing();
        UiFixture::screenshot(d, QStringLiteral("error_display"));
        return int(QDialog::Accepted);
    });
    // Returns true because errors were pending and the dialog was shown.
    EXPECT_TRUE(errordisplay::show(s->session()));
    EXPECT_EQ((QStringList{"Warning||Freight vendor V1 is on hold.", "Error|4242|The bill has no orders.",
                           "Error|4566|" + longText}),
              rows)
        << "a message without a number shows none";
    EXPECT_LT(shortRowHeight, 2 * lineHeight);
    EXPECT_GE(longRowHeight, 2 * lineHeight) << "a long message is wrapped in full, not cut off";
    // Showing clears the pending errors, so a second call shows nothing and needs no scripted
    // answer.
    EXPECT_EQ(0, s->errorCount());
    EXPECT_FALSE(errordisplay::show(s->session())) << "nothing pending, nothing shown";
}

TEST_F(MessagesTest, ReportErrorFallsBackToAMessageWhenNothingIsPending) {
    messages.answerMessage(QMessageBox::Ok);
    // With no pending session errors, the error arrives as a critical box. The title comes from
    // the number and the text from the description alone, without the source LX0300.
    reportError(UiError(124, QStringLiteral("LX0300"), QStringLiteral("You may not delete bills.")), mgr.Session()->session(), nullptr);
    const auto log = messages.takeLog();
    ASSERT_EQ(1, log.size());
    EXPECT_EQ(int(QMessageBox::Critical), log[0].icon);
    EXPECT_EQ(QStringLiteral("Error 124"), log[0].title);
    EXPECT_EQ(QStringLiteral("You may not delete bills."), log[0].text) << "only the sentence a user can act on";
}

TEST_F(MessagesTest, TheAboutBoxNamesTheProgramAndTheSession) {
    QString text;
    // The script copies the box's text before accepting, so the content can be checked after run
    // returns.
    messages.answerDialog([&](QDialog* d) {
        text = qobject_cast<AboutBox*>(d)->text();
        return int(QDialog::Accepted);
    });
    // run returns the dialog's result, here the Accepted value from the script.
    EXPECT_EQ(QDialog::Accepted, AboutBox::run(QStringLiteral("Veltran"), QStringLiteral("LX"), QStringLiteral("55A"),
                                               QStringLiteral("LX2000"), mgr.Session(), QIcon(), nullptr));
    EXPECT_TRUE(text.contains(QStringLiteral("version 55A")));
    EXPECT_TRUE(text.contains(QStringLiteral("Company TEST, user ADMIN, session date 2026-12-13"))) << text.toStdString();
}

}  // namespace
