// lxadmin profile add, profile list, profile assign: the customization
// profiles of a site (groups of users for whom an administrator hides
// controls of a UI, in the UI's Customize box) and their members.
#include <iomanip>
#include <iostream>

#include "commands.h"

namespace lxadmin {

namespace {

// The profile id is upper-cased. Without --description an empty description is stored.
int profileAdd(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string id = upper(inv.operands[0]);
    const std::string description = inv.has("--description") ? inv.options.at("--description") : std::string();
    return finish(site->addProfile(id, description), "Added profile " + id + ".");
}

// A failed listProfiles is reported through finish. An empty list prints a hint but still exits
// with kExitOk.
int profileList(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    std::vector<kv::site::ProfileRecord> profiles;
    const kv::site::Outcome o = site->listProfiles(profiles);
    if (!o.ok()) return finish(o, "");
    if (profiles.empty()) std::cout << "The site has no profiles; add one with \"lxadmin profile add\".\n";
    for (const auto& p : profiles) {
        // The id is left-justified in 9 columns, so the description starts in column 10, and the
        // nine-character "members:" prefix lines up under it. For example, "SALES" is followed by
        // four spaces.
        std::cout << std::left << std::setw(9) << p.id << p.description << "\n         members:";
        if (p.users.empty()) std::cout << " (none)";
        for (const auto& u : p.users) std::cout << " " << u;
        std::cout << "\n";
    }
    return kExitOk;
}

// The operands come in the order user, then profile, and both are upper-cased before
// assignProfile.
int profileAssign(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string user = upper(inv.operands[0]);
    const std::string id = upper(inv.operands[1]);
    return finish(site->assignProfile(user, id),
                  "User " + user + " now belongs to profile " + id + " (and to no other).");
}

}  // namespace

// The handlers sit in an unnamed namespace, so each can be reached only through its CommandSpec.
// Each spec pairs the command words and operand pattern (here "profile add" and "DIR PROFILE")
// with its option, summary, help text and handler.
const CommandSpec kProfileAdd{
    "profile add", "DIR PROFILE",
    {{"--description", "TEXT", "what the profile's users have in common (up to 60 characters)"}},
    "add a customization profile",
    "Adds the customization profile PROFILE (up to 8 letters, digits, _ or -; stored\n"
    "in upper case).  An administrator chooses which controls of a screen its\n"
    "members see, in the screen's File > Customize box.",
    profileAdd};

// The spec takes no options, so only DIR is read.
const CommandSpec kProfileList{
    "profile list", "DIR", {}, "list the customization profiles and their members",
    "Lists every customization profile of the site with its description and the\n"
    "users who belong to it.",
    profileList};

// The help text says that assigning replaces the user's former profile, and the success message of
// profileAssign says the same.
const CommandSpec kProfileAssign{
    "profile assign", "DIR USER PROFILE", {}, "put a user into a customization profile",
    "Makes USER a member of profile PROFILE.  A user belongs to at most one profile:\n"
    "this replaces the user's former profile.  The user sees the screens as the\n"
    "profile's customization says from the next time a screen opens.",
    profileAssign};

}  // namespace lxadmin
