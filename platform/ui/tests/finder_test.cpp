// The field edit control over the bill data source: editors fitted to the
// field types, a value stored with its events, and the finder listing the
// view's records, searching and returning the chosen bill number.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "finder_model.h"
#include "kestav_field_edit.h"
#include "kestav_view.h"
#include "ui_fixture.h"
#include "view_finder.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// SetUp stores three bills, FB1 to FB3, and then calls Init, so each test starts from Init's
// record with those three in storage.
class FieldEditTest : public UiFixture {
protected:
    void SetUp() override {
        activateBills();
        addBill("FB1", "Ocean freight");
        addBill("FB2", "Air freight");
        addBill("FB3", "Rail freight");
        bills->Init();
    }
    // The bill number's control with a finder over the bills.
    KestavFieldEditControl* billNumber(QVariantList shown, QVariantList searched) {
        // The finder's view and field lists are filled in before Reload, which the control needs
        // to take them up. returnFieldIds 1 makes the chosen record's field 1 the returned value.
        KestavFieldEditControl* no = make("FREIGHTNO", "Freight bill");
        ViewFinder* f = no->viewFinder();
        f->viewId = QStringLiteral("LX0300");
        f->displayFieldIds = std::move(shown);
        f->searchFieldIds = std::move(searched);
        f->returnFieldIds = 1;
        no->Reload();
        return no;
    }
    // Each control is parented to the form and added to the form's layout, so it lives and is
    // destroyed with the fixture's form.
    KestavFieldEditControl* make(const char* field, const char* caption) {
        auto* c = new KestavFieldEditControl(&form);
        c->setCaption(QString::fromLatin1(caption));
        c->setDataSource(bills.get());
        c->setFieldName(QString::fromLatin1(field));
        form.layout()->addWidget(c);
        return c;
    }
    QWidget form;
    // This is declared after form. Members initialise in declaration order, so the form already
    // exists when this layout is constructed on it.
    QVBoxLayout* layout = new QVBoxLayout(&form);
};

TEST_F(FieldEditTest, EditorsFitTheFieldAndStoreTheirValues) {
    KestavFieldEditControl* no = make("FREIGHTNO", "Freight bill");
    KestavFieldEditControl* desc = make("DESC", "Description");
    KestavFieldEditControl* date = make("FREIGHTDT", "Bill date");
    KestavFieldEditControl* basis = make("DISTTYPE", "Distribution");
    KestavFieldEditControl* amount = make("FREIGHTAMT", "Freight amount");
    amount->setRightLabel(QStringLiteral("USD"));
    EXPECT_NE(nullptr, qobject_cast<QLineEdit*>(no->editor()));
    EXPECT_NE(nullptr, qobject_cast<QLineEdit*>(date->editor())) << "a date is typed";
    auto* list = qobject_cast<QComboBox*>(basis->editor());
    ASSERT_NE(nullptr, list) << "a list field gets a drop-down of its values";
    EXPECT_EQ(4, list->count());  // volume, weight, quantity, cost
    auto* money = qobject_cast<QLineEdit*>(amount->editor());
    ASSERT_NE(nullptr, money);
    ASSERT_NE(nullptr, money->validator()) << "a decimal editor takes numbers only";
    // The validator accepts four decimals while typing. The field's own limit is enforced only
    // when the value is saved, as the refusal of the same text below shows.
    QString typed = QStringLiteral("1.2345");
    int at = 0;
    EXPECT_EQ(QValidator::Acceptable, money->validator()->validate(typed, at)) << "no key is dropped while typing";
    typed = QStringLiteral("1.2a");
    EXPECT_EQ(QValidator::Invalid, money->validator()->validate(typed, at)) << "numbers only";

    QStringList log;
    record(bills.get(), log);
    // The field holds three decimals: 125.5 is stored as 125.500, and the editor reloads that text
    // from the view.
    amount->setText(QStringLiteral("125.5"));
    ASSERT_TRUE(amount->SaveValueToField());
    EXPECT_EQ(QStringLiteral("125.500"), bills->fields()->Item(QStringLiteral("FREIGHTAMT"))->value().toString());
    EXPECT_EQ(QStringLiteral("125.500"), amount->text()) << "the editor shows what the view holds";
    EXPECT_TRUE(log.contains(QStringLiteral("R7:FREIGHTAMT")));
    // More decimals than the field holds: refused with a message, not cut.
    amount->setText(QStringLiteral("1.2345"));
    // Taking the log here discards earlier messages, so the count below sees only this refusal.
    messages.takeLog();
    EXPECT_FALSE(amount->SaveValueToField());
    EXPECT_EQ(1, messages.takeLog().size()) << "the refusal is told";
    EXPECT_EQ(QStringLiteral("125.500"), bills->fields()->Item(QStringLiteral("FREIGHTAMT"))->value().toString());
    EXPECT_EQ(QStringLiteral("125.500"), amount->text());
    // Setting a value on the control writes it to the field without a SaveValueToField call, as
    // the field's date shows right after.
    date->setValue(QDate(2026, 12, 13));
    EXPECT_EQ(QDate(2026, 12, 13), bills->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate());
    // With this list, index 1 stores the value 1 in DISTTYPE.
    list->setCurrentIndex(1);
    ASSERT_TRUE(basis->SaveValueToField());
    EXPECT_EQ(1, bills->fields()->Item(QStringLiteral("DISTTYPE"))->value().toInt());
    desc->setValue(QStringLiteral("Typed"));
    EXPECT_EQ(QStringLiteral("Typed"), desc->text());

    // The editors follow the record.
    bills->Init();
    bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB2"));
    ASSERT_TRUE(bills->Read());
    EXPECT_EQ(QStringLiteral("Air freight"), desc->text());
    auto* descLine = qobject_cast<QLineEdit*>(desc->editor());
    // The base colour is captured before read-only is turned on, to show that read-only changes it
    // and that turning it off restores exactly this colour.
    const QColor typing = descLine->palette().color(QPalette::Base);
    desc->setReadOnly(true);
    EXPECT_TRUE(descLine->isReadOnly());
    EXPECT_NE(typing, descLine->palette().color(QPalette::Base)) << "a read-only field does not look like one to type in";
    desc->setReadOnly(false);
    EXPECT_EQ(typing, descLine->palette().color(QPalette::Base));
    desc->setReadOnly(true);
    // The screenshot is taken with the description still read-only.
    form.resize(460, 200);
    form.show();
    screenshot(&form, QStringLiteral("field_edit"));
}

// A text longer than its field is refused with a message and the field keeps
// its value: the editor never cuts it short without a word.  Blanks at the
// end are padding and do not count.  Fields hold bytes and texts are UTF-8:
// an accented letter takes two, and the refusal says so and how much fits.
TEST_F(FieldEditTest, ATextLongerThanItsFieldIsRefusedNotCut) {
    const QString e(QChar(0xE9));     // é, 2 bytes
    const QString euro(QChar(0x20AC));  // €, 3 bytes
    // Worked sizes: "Cost " plus 19 euro signs is 24 characters and 5 + 57 = 62 bytes. The first
    // 23 characters take 59 bytes and fit in 60. The "Soci…" case is 4 + 2 + 1 + 2 + 1 + 50 = 60
    // bytes exactly, so it fits. A number of 24 X's plus two blanks is stored as 24 X's, because
    // trailing blanks are not counted.
    struct Case {
        const char* field;
        QString typed;
        QString stored;   // empty: refused
        QString message;  // the refusal's sentence
    } cases[] = {
        {"FREIGHTNO", QString(24, QLatin1Char('X')) + QStringLiteral("  "), QString(24, QLatin1Char('X')), {}},
        {"FREIGHTNO", QString(25, QLatin1Char('X')), {},
         QStringLiteral("The text has 25 characters, more than the 24 the field holds.")},
        {"DESC", e.repeated(30), e.repeated(30), {}},
        {"DESC", QStringLiteral("Soci") + e + QStringLiteral("t") + e + QStringLiteral(" ") + QString(50, QLatin1Char('x')),
         QStringLiteral("Soci") + e + QStringLiteral("t") + e + QStringLiteral(" ") + QString(50, QLatin1Char('x')), {}},
        {"DESC", e.repeated(31), {},
         QStringLiteral("The text has 31 characters that take 62 bytes, more than the 60 bytes the field holds: "
                        "a letter such as \"") + e + QStringLiteral("\" takes 2 bytes. The first 30 characters fit.")},
        {"DESC", euro.repeated(20), euro.repeated(20), {}},
        {"DESC", QStringLiteral("Cost ") + euro.repeated(19), {},
         QStringLiteral("The text has 24 characters that take 62 bytes, more than the 60 bytes the field holds: "
                        "a letter such as \"") + euro + QStringLiteral("\" takes 3 bytes. The first 23 characters fit.")},
    };
    // Message boxes are scripted here, so each refusal needs an answer queued beforehand.
    messages.setScripted(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        KestavFieldEditControl* edit = make(c.field, "Field");
        auto* line = qobject_cast<QLineEdit*>(edit->editor());
        ASSERT_NE(nullptr, line);
        // FB7 is stored first, so a refused save can be seen leaving it in both the field and the
        // editor.
        edit->setValue(QStringLiteral("FB7"));
        edit->setText(c.typed);
        // An Ok answer is queued only for the cases that are refused, which is when exactly one
        // message box appears.
        if (c.stored.isEmpty()) messages.answerMessage(QMessageBox::Ok);
        // The save succeeds exactly when the case expects no refusal message.
        EXPECT_EQ(c.message.isEmpty(), edit->SaveValueToField());
        const auto log = messages.takeLog();
        const QString kept = bills->fields()->Item(QLatin1String(c.field))->value().toString();
        if (c.stored.isEmpty()) {
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log[0].text.contains(c.message)) << log[0].text.toStdString();
            EXPECT_EQ(QStringLiteral("FB7"), kept) << "the field keeps its value";
            EXPECT_EQ(QStringLiteral("FB7"), line->text());
        } else {
            EXPECT_TRUE(log.isEmpty());
            EXPECT_EQ(c.stored, kept) << "every character is kept whole";
        }
    }
    // Scripting is turned off again after the cases.
    messages.setScripted(false);
}

TEST_F(FieldEditTest, TheFinderReturnsTheChosenRecordsValue) {
    KestavFieldEditControl* no = make("FREIGHTNO", "Freight bill");
    ViewFinder* f = no->viewFinder();
    f->viewId = QStringLiteral("LX0300");
    f->displayFieldIds = {1, 3};
    f->searchFieldIds = {3};
    f->returnFieldIds = 1;
    no->Reload();
    EXPECT_FALSE(no->finderButton()->isHidden());
    int shownRows = 0;
    QString firstShown;
    // The hook screenshots each dialog as it is shown. The answer below clears it on its first
    // call, so only the first finder is pictured.
    messages.setShownHook([](QWidget* w) { UiFixture::screenshot(w, QStringLiteral("finder")); });
    messages.answerDialog([&](QDialog* d) {
        messages.setShownHook(nullptr);  // keep the picture of the first finder
        auto* finder = qobject_cast<FinderDialog*>(d);
        if (!finder) return int(QDialog::Rejected);
        // The first column shown is field 1 and the second is field 3, so column 1 of row 0 holds
        // FB1's description.
        shownRows = finder->model()->rowCount();
        firstShown = finder->model()->index(0, 1).data().toString();
        // Only field 3 is searched. "AIR" keeps just "Air freight", whose row is current when
        // chosen, so FB2 is returned.
        finder->searchBox()->setText(QStringLiteral("AIR"));  // searched without regard to case
        finder->choose(finder->table()->currentIndex().row());
        return int(QDialog::Accepted);
    });
    QStringList log;
    record(bills.get(), log);
    ASSERT_TRUE(no->RunFinder());
    EXPECT_EQ(3, shownRows);
    EXPECT_EQ(QStringLiteral("Ocean freight"), firstShown);
    EXPECT_EQ(QStringLiteral("FB2"), no->value().toString());
    EXPECT_EQ(QStringLiteral("FB2"), bills->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString());
    // The returned key is stored with the same K7 entry that typing the key raises.
    EXPECT_TRUE(log.contains(QStringLiteral("K7:FREIGHTNO"))) << "the returned key is entered like a typed one";

    // A filter narrows the records; cancelling leaves the value alone.
    no->setFinderFilter(QStringLiteral("FREIGHTNO = FB3"));
    messages.answerDialog([&](QDialog* d) {
        shownRows = qobject_cast<FinderDialog*>(d)->model()->rowCount();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(no->RunFinder());
    EXPECT_EQ(1, shownRows);
    EXPECT_EQ(QStringLiteral("FB2"), no->value().toString());
}

// A finder reaches every record of a large view: rows are read as the list
// scrolls, and the search goes to the database, so the 5,001st bill and the
// last are found and chosen like the first.
TEST_F(FieldEditTest, TheFinderReachesEveryRecord) {
    // The bills are numbered B00001 to B05004, padded to five digits, and inserted in one
    // transaction. Only B05001 gets the description "Late Arrival". In the list they come before
    // FB1 to FB3, so row 5000 is B05001, the last row is FB3, and there are 5,007 rows in all.
    constexpr int kBills = 5004;
    {
        std::unique_ptr<KestavView> v(link->OpenView(QStringLiteral("LX0300")));
        link->inTransaction([&] {
            for (int i = 1; i <= kBills; ++i) {
                v->Init();
                v->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')));
                v->fields()->Item(QStringLiteral("DESC"))->setValue(i == 5001 ? QStringLiteral("Late Arrival") : QStringLiteral("bill"));
                v->Insert();
            }
        });
    }
    KestavFieldEditControl* no = billNumber({1, 3}, {1, 3});

    QString title, firstStatus, lastShown, shown5001, endStatus, searched;
    int rowsAtOpen = 0, rowsAtEnd = 0;
    messages.answerDialog([&](QDialog* d) {
        auto* finder = qobject_cast<FinderDialog*>(d);
        title = d->windowTitle();
        rowsAtOpen = finder->model()->rowCount();
        firstStatus = finder->status()->text();
        // Scrolling to the end of the list reads on, block by block.
        QScrollBar* bar = finder->table()->verticalScrollBar();
        // Each pass scrolls to the bottom and processes events, which lets the model read the next
        // block. The guard stops the loop after 1000 passes if atEnd never turns true.
        for (int guard = 0; guard < 1000 && !finder->model()->atEnd(); ++guard) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
        }
        rowsAtEnd = finder->model()->rowCount();
        lastShown = finder->model()->index(rowsAtEnd - 1, 0).data().toString();
        shown5001 = finder->model()->index(5000, 0).data().toString();
        endStatus = finder->status()->text();
        // Searching the description, in another case, finds the 5,001st bill at once.
        finder->searchField()->setCurrentIndex(1);
        finder->searchBox()->setText(QStringLiteral("late arr"));
        searched = QString::number(finder->model()->rowCount()) + QLatin1Char(' ') + finder->status()->text();
        finder->choose(finder->table()->currentIndex().row());
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(no->RunFinder());
    EXPECT_EQ(QStringLiteral("Freight bills"), title) << "titled by what it finds";
    // The count equals kBlock, and the status names 100 rows, so both checks hold only when kBlock
    // is 100.
    EXPECT_EQ(FinderModel::kBlock, rowsAtOpen) << "the first block only";
    EXPECT_EQ(QStringLiteral("100 shown; more follow as you scroll down."), firstStatus);
    EXPECT_EQ(kBills + 3, rowsAtEnd) << "with FB1, FB2 and FB3";
    EXPECT_EQ(QStringLiteral("B05001"), shown5001);
    EXPECT_EQ(QStringLiteral("FB3"), lastShown);
    EXPECT_EQ(QStringLiteral("5007 records."), endStatus);
    EXPECT_EQ(QStringLiteral("1 1 record."), searched);
    EXPECT_EQ(QStringLiteral("B05001"), no->value().toString());

    // Positioned at the control's value, also far down the list.
    no->viewFinder()->initKeyType = 1;
    int current = -1;
    messages.answerDialog([&](QDialog* d) {
        current = qobject_cast<FinderDialog*>(d)->table()->currentIndex().row();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(no->RunFinder());
    EXPECT_EQ(5000, current);
}

// Choosing another field to search in searches the text typed again.
TEST_F(FieldEditTest, AnotherSearchFieldSearchesAgain) {
    // The search fields are ordered 3 then 1, so index 0 searches the description and index 1 the
    // number. Switching the field reruns "fb", which matches all three numbers. The text with a
    // quote and OR matches nothing and is not read as filter syntax.
    KestavFieldEditControl* no = billNumber({1, 3}, {3, 1});
    QStringList seen;
    messages.answerDialog([&](QDialog* d) {
        auto* finder = qobject_cast<FinderDialog*>(d);
        auto rows = [&] {
            QStringList out;
            for (int r = 0; r < finder->model()->rowCount(); ++r) out << finder->model()->index(r, 0).data().toString();
            return out.join(QLatin1Char(','));
        };
        finder->searchBox()->setText(QStringLiteral("fb"));
        seen << rows() << finder->status()->text();  // no description holds "fb"
        finder->searchField()->setCurrentIndex(1);
        seen << rows() << finder->status()->text();  // every number does
        finder->searchBox()->setText(QStringLiteral("\" OR FREIGHTNO > \""));
        seen << rows();  // a quote in the text is text
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(no->RunFinder());
    EXPECT_EQ((QStringList{QString(), QStringLiteral("No record holds \"fb\" in Description."),
                           QStringLiteral("FB1,FB2,FB3"), QStringLiteral("3 records."), QString()}),
              seen);
}

// The control is made with an empty caption, so LeftLabel starts empty. Setting LeftLabel also
// sets Caption. Field returns the bound KestavField object, and while the data source is inactive
// it gives null and an empty description.
TEST_F(FieldEditTest, PublishesItsLabelsAndBoundField) {
    KestavFieldEditControl* no = make("FREIGHTNO", "");
    no->setRightLabel(QStringLiteral("(24 characters)"));
    KestavField* f = bills->fields()->Item(QStringLiteral("FREIGHTNO"));
    ASSERT_FALSE(f->description().isEmpty());
    // Late-bound, as the template's wrapper and a macro read them.
    EXPECT_EQ(QString(), no->property("LeftLabel").toString());
    no->setProperty("LeftLabel", QStringLiteral("Freight bill"));
    EXPECT_EQ(QStringLiteral("Freight bill"), no->property("Caption").toString()) << "the left label is the caption";
    EXPECT_EQ(QStringLiteral("(24 characters)"), no->property("RightLabel").toString());
    EXPECT_EQ(static_cast<QObject*>(f), no->property("Field").value<QObject*>());
    EXPECT_EQ(f->description(), no->property("FieldDescription").toString());
    bills->setActive(false);
    EXPECT_EQ(nullptr, no->property("Field").value<QObject*>()) << "no field while the data source is closed";
    EXPECT_EQ(QString(), no->property("FieldDescription").toString());
}

TEST_F(FieldEditTest, ClearEmptiesTheEditorAndKeepsTheBinding) {
    KestavFieldEditControl* desc = make("DESC", "Description");
    KestavFieldEditControl* date = make("FREIGHTDT", "Bill date");
    KestavFieldEditControl* basis = make("DISTTYPE", "Distribution");
    desc->setValue(QStringLiteral("Ocean"));
    date->setValue(QDate(2026, 12, 13));
    // Clear is invoked by name through the meta-object system. It empties each editor's text but
    // writes nothing to the fields, and reading FB3 afterwards refills the bound description.
    for (KestavFieldEditControl* c : {desc, date, basis}) ASSERT_TRUE(QMetaObject::invokeMethod(c, "Clear"));
    EXPECT_EQ(QString(), desc->text());
    EXPECT_EQ(QString(), date->text());
    EXPECT_EQ(QString(), basis->text());
    EXPECT_EQ(QStringLiteral("Ocean"), bills->fields()->Item(QStringLiteral("DESC"))->value().toString())
        << "clearing a control stores nothing";
    bills->Init();
    bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB3"));
    ASSERT_TRUE(bills->Read());
    EXPECT_EQ(QStringLiteral("Rail freight"), desc->text()) << "still bound";
}

TEST_F(FieldEditTest, TheKeyControlsEditSwitchesAndItsCallForAChangedRecord) {
    KestavFieldEditControl* no = make("FREIGHTNO", "Freight bill");
    ViewFinder* f = no->viewFinder();
    f->viewId = QStringLiteral("LX0300");
    f->displayFieldIds = {1, 3};
    f->returnFieldIds = 1;
    no->Reload();
    auto* line = qobject_cast<QLineEdit*>(no->editor());
    ASSERT_NE(nullptr, line);
    struct Case {
        bool entry, finder, readOnly;
        bool typable, finderShown;
    };
    // Typing follows EntryEnabled and the finder button follows FinderEnabled. Read-only makes the
    // editor untypable and hides the button whatever the two switches say.
    const Case cases[] = {
        {true, true, false, true, true},     // edit mode
        {false, false, false, false, false}, // view mode
        {false, true, false, false, true},
        {true, false, false, true, false},
        {true, true, true, false, false},    // read-only overrides both
    };
    for (const Case& c : cases) {
        no->setProperty("EntryEnabled", c.entry);
        no->setProperty("FinderEnabled", c.finder);
        no->setReadOnly(c.readOnly);
        EXPECT_EQ(!c.typable, line->isReadOnly()) << c.entry << c.finder << c.readOnly;
        EXPECT_EQ(!c.finderShown, no->finderButton()->isHidden()) << c.entry << c.finder << c.readOnly;
    }
    no->setReadOnly(false);
    // While entry is off, SaveValueToField returns false. Turning entry back on lets the same
    // text, FB9, be stored.
    no->setEntryEnabled(false);
    no->setText(QStringLiteral("FB9"));
    EXPECT_FALSE(no->SaveValueToField()) << "no entry while the switch is off";
    no->setEntryEnabled(true);
    ASSERT_TRUE(no->SaveValueToField());
    EXPECT_EQ(QStringLiteral("FB9"), bills->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString());

    // The record changes under the control without events (the screen
    // moves it silently); its call shows the new record's number.
    bills->SetFireEvents(false);
    bills->Init();
    bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB2"));
    ASSERT_TRUE(bills->Read());
    bills->SetFireEvents(true);
    EXPECT_EQ(QStringLiteral("FB9"), no->text());
    ASSERT_TRUE(QMetaObject::invokeMethod(no, "CurrentRecordChanged"));
    EXPECT_EQ(QStringLiteral("FB2"), no->text());
    EXPECT_FALSE(line->isModified());
}

TEST_F(FieldEditTest, TheDateMaskShowsAndTakesMonthDayYear) {
    // A mask maps to a Qt date format only as month, day and four-digit year in some order, with
    // the separators and letters quoted as literals. Two parts, a two-digit year, a three-digit
    // part or an empty mask give an empty format.
    const std::pair<const char*, const char*> masks[] = {
        {"%2d/%2d/%4d", "MM'/'dd'/'yyyy"},
        {"%4d-%2d-%2d", "yyyy'-'MM'-'dd"},
        {"%2d.%2d.%4d h", "MM'.'dd'.'yyyy' h'"},  // a letter stays a literal
        {"%2d/%2d", ""},
        {"%2d/%2d/%2d", ""},
        {"%2d/%3d/%4d", ""},
        {"", ""},
    };
    for (const auto& [mask, format] : masks)
        EXPECT_EQ(QString::fromLatin1(format), KestavFieldEditControl::dateFormatOfMask(QString::fromLatin1(mask))) << mask;

    KestavFieldEditControl* date = make("FREIGHTDT", "Bill date");
    date->setDateMask(QStringLiteral("%2d/%2d/%4d"));
    date->setValue(QDate(2026, 12, 13));
    EXPECT_EQ(QStringLiteral("12/13/2026"), date->text());
    EXPECT_EQ(QStringLiteral("12/13/2026"), qobject_cast<QLineEdit*>(date->editor())->text()) << "what the clerk sees";
    date->setText(QStringLiteral("01/02/2027"));
    ASSERT_TRUE(date->SaveValueToField());
    EXPECT_EQ(QDate(2027, 1, 2), bills->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate());
    // Typed in the mask's order, month and day of one or two digits, any separators.
    const std::pair<const char*, QDate> typed[] = {
        {"2/29/2028", QDate(2028, 2, 29)}, {"12-24-2026", QDate(2026, 12, 24)}, {"03042027", QDate(2027, 3, 4)}};
    for (const auto& [text, expected] : typed) {
        date->setText(QLatin1String(text));
        ASSERT_TRUE(date->SaveValueToField()) << text;
        EXPECT_EQ(expected, bills->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate()) << text;
    }
    // What is no date in that order is refused with a message; the date stays.
    for (const char* text : {"2/30/2026", "2026-03-04", "13/01/2026", "1/2/26"}) {
        date->setText(QLatin1String(text));
        messages.takeLog();
        EXPECT_FALSE(date->SaveValueToField()) << text;
        EXPECT_EQ(1, messages.takeLog().size()) << text << ": the refusal is told";
        EXPECT_EQ(QDate(2027, 3, 4), bills->fields()->Item(QStringLiteral("FREIGHTDT"))->value().toDate()) << text;
        EXPECT_EQ(QStringLiteral("03/04/2027"), date->text()) << text;
    }
    // Once the mask is cleared, the same date is shown in ISO form.
    date->setDateMask(QString());
    EXPECT_EQ(QStringLiteral("2027-03-04"), date->text()) << "without a mask, ISO dates";
}

}  // namespace
