// The key-value list: building with escapes, unescaping, looking a key up.
#include <gtest/gtest.h>

#include "kv_list.h"

using namespace kv::ui::kvlist;

TEST(KvList, BuildEscapesKeyAndValue) {
    EXPECT_EQ(build({"A=B"}, {"C\\D"}), QStringLiteral("A\\eqB=C\\\\D\n"));
    EXPECT_EQ(build({"K"}, {"line1\nline2"}), QStringLiteral("K=line1\\0line2\n"));
    EXPECT_EQ(build({"SUPPRESS_CUSTOMIZE"}, {"YES"}), QStringLiteral("SUPPRESS_CUSTOMIZE=YES\n"));
    EXPECT_EQ(build({"A", "B"}, {"1", "2"}), QStringLiteral("A=1\nB=2\n"));
    EXPECT_EQ(build({"A", "B"}, {"1"}), QString());  // mismatched bounds
}

TEST(KvList, UnescapeReversesEscapeAndKeepsUnknownEscapes) {
    const QString samples[] = {"plain", "a=b", "back\\slash", "two\nlines", "\\eq literally", "\\0\\\\=\n"};
    for (const QString& s : samples) EXPECT_EQ(unescape(escape(s)), s) << s.toStdString();
    EXPECT_EQ(unescape(QStringLiteral("\\x")), QStringLiteral("\\x"));
    EXPECT_EQ(unescape(QStringLiteral("end\\")), QStringLiteral("end\\"));
    EXPECT_EQ(unescape(QStringLiteral("\\\\eq")), QStringLiteral("\\eq"));  // an escaped backslash, then "eq"
}

TEST(KvList, LookUp) {
    const QString list = build({"PROFILEID", "NOTE", "K=1"}, {"ADMIN", "a=b\nc", "v"});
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
        QString found = QStringLiteral("stale");
        EXPECT_EQ(value(list, QString::fromUtf8(c.key), found), c.found) << c.key;
        EXPECT_EQ(found, QString::fromUtf8(c.value)) << c.key;
    }
    QString last;
    EXPECT_TRUE(value(QStringLiteral("A=1\nB=2"), QStringLiteral("B"), last));  // no final line feed
    EXPECT_EQ(last, QStringLiteral("2"));
}
