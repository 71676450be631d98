// Tests of the view catalog parser: each case renders the parsed catalog to
// one string (entries, then problems) and compares it whole.
#include "catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::rv {
namespace {

// Entries are rendered as id=file@line and then problems as !line:reason. The order within each
// kind is kept, but how they interleave by line is lost.
std::string render(const Catalog& c) {
    std::string out;
    for (const auto& e : c.entries) out += e.viewId + "=" + e.libraryFile + "@" + std::to_string(e.line) + ";";
    for (const auto& p : c.problems) out += "!" + std::to_string(p.line) + ":" + p.reason + ";";
    return out;
}

struct Case {
    const char* name;
    const char* text;
    const char* expected;
};

const Case kCases[] = {
    {"empty", "", ""},
    {"two views", "LX0300 LXFBC.so\nLX0301 LXFBH.so\n", "LX0300=LXFBC.so@1;LX0301=LXFBH.so@2;"},
    {"comments and blank lines", "# views\n\n  LX0300\tLXFBC.so   # freight bills\n",
     "LX0300=LXFBC.so@3;"},
    {"carriage returns", "LX0300 LXFBC.so\r\nLX0301 LXFBH.so\r\n", "LX0300=LXFBC.so@1;LX0301=LXFBH.so@2;"},
    {"no final newline", "LX0300 LXFBC.so", "LX0300=LXFBC.so@1;"},
    {"first line of an ID counts", "LX0300 A.so\nLX0300 B.so\n", "LX0300=A.so@1;"},
    {"subfolder allowed", "PO0620 po/POORD.so\n", "PO0620=po/POORD.so@1;"},
    {"missing file", "LX0300\nLX0301 LXFBH.so\n", "LX0301=LXFBH.so@2;!1:expected \"VIEWID LIBRARYFILE\";"},
    {"extra word", "LX0300 LXFBC.so extra\n", "!1:expected \"VIEWID LIBRARYFILE\";"},
    {"absolute path refused", "LX0300 /usr/lib/evil.so\n",
     "!1:the library file must be relative to the catalog's folder;"},
    {"parent folder refused", "LX0300 ../other/LXFBC.so\nLX0301 a/../../b.so\n",
     "!1:the library file may not leave the catalog's folder (\"..\");"
     "!2:the library file may not leave the catalog's folder (\"..\");"},
};

TEST(CatalogParse, Cases) {
    for (const auto& c : kCases) {
        // The trace names the case, because all cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(parseCatalog(c.text)), c.expected);
    }
}

TEST(CatalogParse, FindIsExact) {
    const Catalog c = parseCatalog("LX0300 LXFBC.so\n");
    ASSERT_NE(c.find("LX0300"), nullptr);
    EXPECT_EQ(c.find("LX0300")->libraryFile, "LXFBC.so");
    // find matches whole IDs exactly, with case: neither a prefix nor lower case finds LX0300.
    EXPECT_EQ(c.find("LX030"), nullptr);
    EXPECT_EQ(c.find("lx0300"), nullptr);
}

}  // namespace
}  // namespace kv::rv
