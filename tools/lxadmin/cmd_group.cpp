// lxadmin group add, lxadmin security.
#include <iostream>
#include <vector>

#include "commands.h"

namespace lxadmin {

// Operand 0 is the company and operand 1 the group, both upper-cased; every later operand is a
// resource, passed on in order and not upper-cased. If the site cannot be opened, the code that
// openSite set is returned.
int groupAdd(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string company = upper(inv.operands[0]);
    const std::string group = upper(inv.operands[1]);
    std::vector<std::string> resources(inv.operands.begin() + 2, inv.operands.end());
    // Without --app the group is added for the application "LX".
    std::string app = inv.has("--app") ? inv.options.at("--app") : "LX";
    return finish(site->addGroup(company, group, app, resources),
                  "Group " + group + " of company " + company + " holds the resources given.");
}

// The state word is checked before the site is opened, so a wrong word gives kExitUsage and the
// site is never touched. The check is case-sensitive: "ON" is refused.
int securitySet(const Invocation& inv) {
    const std::string company = upper(inv.operands[0]);
    const std::string& state = inv.operands[1];
    if (state != "on" && state != "off") {
        std::cerr << "lxadmin: say \"on\" or \"off\" after the company, not \"" << state
                  << "\".\nUsage: lxadmin security DIR COMPANY on|off\n";
        return kExitUsage;
    }
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    // Only "off" adds the note that every user gets every right.
    return finish(site->setSecurity(company, state == "on"),
                  "Security of company " + company + " is " + state +
                      (state == "on" ? "." : ": every user of the site has every right."));
}

}  // namespace lxadmin
