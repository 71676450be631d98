// lxadmin profile add | list | assign end to end: profiles and their members
// as the UIs' Customize box and the session read them from site.db.
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;

// Adds two profiles and assigns a user to each. IDs are stored upper-cased ("clerks" is listed as
// CLERKS), and user and profile names match in any case. A second assign moves VIEWER rather than
// adding it to both profiles.
TEST_F(Lxadmin, ProfilesAreAddedListedAndAssigned) {
    makeSite();
    expect(0, {"profile", "add", site, "clerks", "--description", "Data entry clerks"});
    expect(0, {"profile", "add", site, "AUDIT"});
    expect(0, {"profile", "assign", site, "clerk", "CLERKS"});
    expect(0, {"profile", "assign", site, "viewer", "clerks"});
    // A user belongs to one profile: assigning again moves the user.
    const Outcome moved = expect(0, {"profile", "assign", site, "viewer", "AUDIT"});
    EXPECT_NE(moved.out.find("User VIEWER now belongs to profile AUDIT"), std::string::npos) << moved.out;
    const Outcome list = expect(0, {"profile", "list", site});
    // Profiles are not listed in the order they were added (AUDIT comes before CLERKS). Each ID is
    // padded to 9 columns, and the members follow on an indented second line. AUDIT has no
    // description, so its first line is only the padded ID.
    EXPECT_EQ("AUDIT    \n         members: VIEWER\n"
              "CLERKS   Data entry clerks\n         members: CLERK\n",
              list.out);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    } refusals[] = {
        {{"profile", "add", site, "CLERKS"}, "The profile CLERKS exists already"},
        {{"profile", "add", site, "TOOLONGID"}, "The profile ID \"TOOLONGID\" must have 1 to 8 characters"},
        {{"profile", "add", site, "A B"}, "may contain only letters, digits and _-"},
        {{"profile", "add", site, "LONG", "--description", std::string(61, 'x')}, "shorten it to 60"},
        {{"profile", "assign", site, "nobody", "CLERKS"}, "The site has no user NOBODY"},
        {{"profile", "assign", site, "clerk", "NOSUCH"}, "The site has no profile NOSUCH"},
    };
    // Each refusal must exit with status 1 and carry its message on standard error.
    for (const Case& c : refusals) {
        const Outcome r = expect(1, c.args);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The refusals changed nothing.
    EXPECT_EQ(list.out, expect(0, {"profile", "list", site}).out);
}

// On a new site with no profiles, the list must point at the add command, and the add command's
// --help must begin with its usage line.
TEST_F(Lxadmin, AnEmptyProfileListSaysHowToAddOne) {
    expect(0, {"site", "create", site, "--no-password"});
    const Outcome list = expect(0, {"profile", "list", site});
    EXPECT_NE(list.out.find("lxadmin profile add"), std::string::npos) << list.out;
    // rfind with position 0 answers 0 only when the output starts with the usage text, so a usage
    // line further down fails the check.
    EXPECT_EQ(0, expect(0, {"profile", "add", "--help"}).out.rfind("Usage: lxadmin profile add DIR PROFILE", 0));
}

}  // namespace
