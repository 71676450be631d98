// The text resource format, the language fallback, and the shipped files.
#include "site/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::site {
namespace {
namespace fs = std::filesystem;

TEST(ResourceFormat, EntriesEscapesCommentsAndProblems) {
    std::vector<ResourceProblem> problems;
    ResourceTable t = parseResourceText(
        "# comment\n"
        "\n"
        "1\tplain text\n"
        "2\ttab\\there, line\\nbreak, back\\\\slash, kept \\x and 100%\r\n"
        "3\t\n"
        "1\treplaced\n"
        "x\tnot a number\n"
        "4 missing tab\n"
        "\tno number\n"
        "-5\tnegative\n"
        "6\ttext\twith a real tab",
        &problems);
    // Numbers 1, 2, 3 and 6 survive: 1 is replaced by the later line, and 3 holds an empty text.
    // The CR closing the line of entry 2 is dropped before unescaping.
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.at(1), "replaced");
    EXPECT_EQ(t.at(2), "tab\there, line\nbreak, back\\slash, kept \\x and 100%");
    EXPECT_EQ(t.at(3), "");
    EXPECT_EQ(t.at(6), "text\twith a real tab");
    ASSERT_EQ(problems.size(), 4u);
    // Line numbers count comment and blank lines too, so "x" is the seventh line. The four bad
    // lines are reported in file order.
    EXPECT_EQ(problems[0].line, 7);
    EXPECT_EQ(problems[1].line, 8);
    EXPECT_EQ(problems[2].line, 9);
    EXPECT_EQ(problems[3].line, 10);
}

class ResourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name into its argument, so a mutable array is needed rather than a
        // string literal.
        char pattern[] = "/tmp/kvres-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& rel, const std::string& text) {
        // Creates the parent folders of rel first, so the ofstream can open the file.
        fs::create_directories(fs::path(root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
    fs::path root;
};

TEST_F(ResourceFiles, MissingTextsFallBackToEnglish) {
    write("ZZ/ENG/strings.txt", "1\tone\n2\ttwo\n");
    write("ZZ/FRA/strings.txt", "1\tun\n");
    write("ZZ/ENG/messages.txt", "7\tseven %1\n");
    ResourceCatalog catalog(root.string());
    // FRA holds 1. For 2, missing in FRA, the lookup falls back to ENG, as it does for all of DEU,
    // which has no files. Number 3 is in neither language, and app YY has no files.
    EXPECT_EQ(catalog.lookup("ZZ", "FRA", ResourceKind::Strings, 1), "un");
    EXPECT_EQ(catalog.lookup("ZZ", "FRA", ResourceKind::Strings, 2), "two");
    EXPECT_EQ(catalog.lookup("ZZ", "DEU", ResourceKind::Strings, 1), "one");
    EXPECT_EQ(catalog.lookup("ZZ", "FRA", ResourceKind::Messages, 7), "seven %1");
    EXPECT_EQ(catalog.lookup("ZZ", "FRA", ResourceKind::Strings, 3), std::nullopt);
    EXPECT_EQ(catalog.lookup("YY", "ENG", ResourceKind::Strings, 1), std::nullopt);

    // Loaded once: a later change of the file is not seen by this process.
    write("ZZ/ENG/strings.txt", "1\tchanged\n");
    // The ENG strings table was cached by an earlier lookup, so the rewrite is not read.
    EXPECT_EQ(catalog.lookup("ZZ", "ENG", ResourceKind::Strings, 1), "one");
}

TEST_F(ResourceFiles, NamesThatAreNotPlainCodesNeverBecomePaths) {
    write("secret.txt", "1\tleak\n");
    write("ZZ/ENG/strings.txt", "1\tone\n");
    // The catalog is rooted at "sub", so ".." would point to the folder holding secret.txt.
    // safeName rejects such app names before any path is formed.
    ResourceCatalog catalog((root / "sub").string());
    fs::create_directories(root / "sub");
    EXPECT_EQ(catalog.lookup("..", "ENG", ResourceKind::Strings, 1), std::nullopt);
    EXPECT_EQ(catalog.lookup("ZZ/../..", "ENG", ResourceKind::Strings, 1), std::nullopt);
    ResourceCatalog top(root.string());
    // A malformed language falls back to ENG instead of reaching another folder.
    EXPECT_EQ(top.lookup("ZZ", "../ZZ", ResourceKind::Strings, 1), "one");
}

// The files shipped in resources/ parse cleanly and hold what the views raise.
TEST(ShippedResources, ParseCleanlyAndHoldTheViewTexts) {
    // Uses the real process catalog, found through KESTAV_RESOURCES or beside the library.
    ResourceCatalog& catalog = processResources();
    for (int32_t n = 31000; n <= 31016; ++n)
        EXPECT_TRUE(catalog.lookup("LX", "ENG", ResourceKind::Messages, n)) << "message " << n;
    std::vector<int32_t> strings = {31020, 31023, 20969, 20970, 21019};
    for (int32_t n = 31034; n <= 31053; ++n) strings.push_back(n);
    for (int32_t n : strings)
        EXPECT_TRUE(catalog.lookup("LX", "ENG", ResourceKind::Strings, n)) << "string " << n;
    for (int32_t n : {1, 100, 109, 114, 227})
        EXPECT_TRUE(catalog.lookup("KV", "ENG", ResourceKind::Messages, n)) << "KV message " << n;
    // Only files loaded by the lookups above are checked. An empty list means every line of them
    // parsed.
    EXPECT_EQ(catalog.problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kv::site
