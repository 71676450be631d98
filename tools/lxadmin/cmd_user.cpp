// lxadmin user add, lxadmin user assign.
#include <iostream>
#include <optional>

#include "commands.h"

namespace lxadmin {

int userAdd(const Invocation& inv) {
    std::optional<std::string> password;
    if (inv.has("--password-stdin")) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            std::cerr << "lxadmin: --password-stdin found no line on standard input. "
                         "Pipe the password in, e.g. printf '%s\\n' \"$PW\" | lxadmin user add ...\n";
            return kExitRefused;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        password = line;
    }
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string name = upper(inv.operands[0]);
    return finish(site->addUser(name, password),
                  "Added user " + name + (password ? " with a password." : " without a password."));
}

int userAssign(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string company = upper(inv.operands[0]);
    const std::string user = upper(inv.operands[1]);
    const std::string group = upper(inv.operands[2]);
    return finish(site->assignUser(company, user, group),
                  "User " + user + " is now in group " + group + " of company " + company + ".");
}

}  // namespace lxadmin
