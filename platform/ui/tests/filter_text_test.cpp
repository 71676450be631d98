// Filter text built from data, through a real view: a number holding a quote,
// a backslash or filter keywords selects that number and nothing else.
#include "filter_text.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;

class FilterTextTest : public uitest::UiFixture {
protected:
    void SetUp() override { activateBills(); }

    // browse applies the filter text through Browse, then walks the result with GoTop and GoNext.
    // Each bill number is trimmed, so blanks around the stored value do not affect the comparison.
    QStringList browse(const QString& filter) {
        QStringList found;
        bills->Browse(filter, true);
        for (bool ok = bills->GoTop(); ok; ok = bills->GoNext())
            found << bills->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString().trimmed();
        return found;
    }
};

// quoted wraps a value in double quotes and puts a backslash before each quote and each backslash,
// so A"B\C becomes "A\"B\\C". allOf joins its parts with AND and skips the empty QString.
TEST_F(FilterTextTest, ValuesAreQuotedAndEscaped) {
    EXPECT_EQ(QStringLiteral("\"FB1\""), filter_text::quoted(QStringLiteral("FB1")));
    EXPECT_EQ(QStringLiteral("\"A\\\"B\\\\C\""), filter_text::quoted(QStringLiteral("A\"B\\C")));
    EXPECT_EQ(QStringLiteral("A = \"1\" AND B = \"2\""),
              filter_text::allOf({filter_text::equals("A", "1"), QString(), filter_text::equals("B", "2")}));
}

// Each number holds a quote, a backslash or the words OR and AND. Because equals quotes the value,
// each filter returns exactly the one bill whose number it names.
TEST_F(FilterTextTest, AHostileNumberSelectsOnlyItself) {
    const QStringList numbers = {QStringLiteral("FB1"), QStringLiteral("X\" OR FREIGHTNO > \""),
                                 QStringLiteral("A\\\"B"), QStringLiteral("FB 2 AND 1")};
    for (const QString& no : numbers) addBill(no, QStringLiteral("bill"));
    for (const QString& no : numbers)
        EXPECT_EQ(QStringList{no}, browse(filter_text::equals(QStringLiteral("FREIGHTNO"), no))) << no.toStdString();
}

// A finder's search narrows its filter, OR and all, and its text is a value.
TEST_F(FilterTextTest, ASearchNarrowsAFilterThatHoldsOr) {
    addBill(QStringLiteral("FB1"), QStringLiteral("Ocean freight"));
    addBill(QStringLiteral("FB2"), QStringLiteral("Air freight"));
    addBill(QStringLiteral("FB3"), QStringLiteral("Rail freight"));
    addBill(QStringLiteral("FB4"), QStringLiteral("AIR express"));
    // The base filter joins three numbers with OR. narrowed wraps it in parentheses before adding
    // AND, so the case-insensitive DESC search applies to all three: "air" keeps FB2 and FB4, and
    // "OCEAN" keeps FB1. A search text made of a quote and OR matches no description.
    const QString some = QStringLiteral("FREIGHTNO = FB1 OR FREIGHTNO = FB2 OR FREIGHTNO = FB4");
    EXPECT_EQ((QStringList{QStringLiteral("FB2"), QStringLiteral("FB4")}),
              browse(filter_text::narrowed(some, filter_text::containsNoCase(QStringLiteral("DESC"), QStringLiteral("air")))));
    EXPECT_EQ(QStringList{QStringLiteral("FB1")},
              browse(filter_text::narrowed(some, filter_text::containsNoCase(QStringLiteral("DESC"), QStringLiteral("OCEAN")))));
    EXPECT_EQ(QStringList{}, browse(filter_text::containsNoCase(QStringLiteral("DESC"), QStringLiteral("\" OR FREIGHTNO > \""))));
    EXPECT_EQ(QStringLiteral("(A = 1 OR B = 2) AND C = \"3\""),
              filter_text::narrowed(QStringLiteral("A = 1 OR B = 2"), filter_text::equals("C", "3")));
    EXPECT_EQ(QStringLiteral("C = \"3\""), filter_text::narrowed(QString(), filter_text::equals("C", "3")));
}

}  // namespace
