// Placeholder substitution in message texts.
#include <gtest/gtest.h>

#include "substitute_args.h"

using namespace kv::tmpl;

TEST(SubstituteArgs, ReplacesOneToNineInOrder) {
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
