// Key-value list escape, build and look-up; placeholder substitution.
#include <gtest/gtest.h>

#include "kv_text.h"

using namespace kv::tmpl;

TEST(KvText, BuildEscapesKeyAndValue) {
    EXPECT_EQ(kvBuildList({"A=B"}, {"C\\D"}), QStringLiteral("A\\eqB=C\\\\D\n"));
    EXPECT_EQ(kvBuildList({"K"}, {"line1\nline2"}), QStringLiteral("K=line1\\0line2\n"));
    EXPECT_EQ(kvBuildList({"SUPPRESS_CUSTOMIZE"}, {"YES"}), QStringLiteral("SUPPRESS_CUSTOMIZE=YES\n"));
    EXPECT_EQ(kvBuildList({"A", "B"}, {"1", "2"}), QStringLiteral("A=1\nB=2\n"));
    EXPECT_EQ(kvBuildList({"A", "B"}, {"1"}), QString());  // mismatched bounds
}

TEST(KvText, UnescapeReversesEscapeAndKeepsUnknownEscapes) {
    const QString samples[] = {"plain", "a=b", "back\\slash", "two\nlines", "\\eq literally", "\\0\\\\=\n"};
    for (const QString& s : samples) EXPECT_EQ(kvUnescape(kvEscape(s)), s) << s.toStdString();
    EXPECT_EQ(kvUnescape(QStringLiteral("\\x")), QStringLiteral("\\x"));
    EXPECT_EQ(kvUnescape(QStringLiteral("end\\")), QStringLiteral("end\\"));
    EXPECT_EQ(kvUnescape(QStringLiteral("\\\\eq")), QStringLiteral("\\eq"));  // an escaped backslash, then "eq"
}

TEST(KvText, LookUp) {
    const QString list = kvBuildList({"PROFILEID", "NOTE", "K=1"}, {"ADMIN", "a=b\nc", "v"});
    struct {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"PROFILEID", true, "ADMIN"},   // at the start of the list
        {"NOTE", true, "a=b\nc"},       // after a line feed, unescaped
        {"K=1", true, "v"},             // a key with an equal sign
        {"PROFILEI", false, ""},        // the "=" must follow the key
        {"profileid", false, ""},       // case-sensitive
        {"ABSENT", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        QString value = QStringLiteral("stale");
        EXPECT_EQ(kvGetValue(list, QString::fromUtf8(c.key), value), c.found) << c.key;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.key;
    }
    QString last;
    EXPECT_TRUE(kvGetValue(QStringLiteral("A=1\nB=2"), QStringLiteral("B"), last));  // no final line feed
    EXPECT_EQ(last, QStringLiteral("2"));
}

TEST(KvText, SubstituteArgs) {
    EXPECT_EQ(substituteArgs("Save %1 before %2?", {"the bill", "printing"}),
              QStringLiteral("Save the bill before printing?"));
    EXPECT_EQ(substituteArgs("%1 and %1", {"x"}), QStringLiteral("x and x"));
    // a value holding a later placeholder is replaced again in a later round
    EXPECT_EQ(substituteArgs("%1", {"<%2>", "two"}), QStringLiteral("<two>"));
    // an earlier placeholder inside a later value stays
    EXPECT_EQ(substituteArgs("%2", {"one", "<%1>"}), QStringLiteral("<%1>"));
    // a tenth value is ignored; "%10" is "%1" followed by "0"
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QStringLiteral("v%1").arg(i);
    EXPECT_EQ(substituteArgs("%9 %10", ten), QStringLiteral("v9 v10"));
    EXPECT_EQ(substituteArgs("no placeholders", {"x"}), QStringLiteral("no placeholders"));
    EXPECT_EQ(substituteArgs("%3 stays", {"a", "b"}), QStringLiteral("%3 stays"));
}
