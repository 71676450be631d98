// lxadmin user add, user assign, user password, user remove, passwords.
#include <iostream>
#include <optional>

#include "commands.h"
#include "password_input.h"

namespace lxadmin {

// Adds NAME in upper case. A password is read when --password-stdin is given, or when the site
// requires passwords and a terminal can ask. Otherwise addUser gets no password, and whether that
// is accepted is up to addUser.
int userAdd(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string name = upper(inv.operands[0]);
    bool required = false;
    if (kv::site::Outcome o = site->passwordsRequired(required); !o.ok()) return finish(o, "");
    // A site that requires passwords asks for one on a terminal.
    std::optional<std::string> password;
    if (inv.has("--password-stdin") || (required && canAskOnTerminal())) {
        std::string why;
        password = readPassword(name, inv.has("--password-stdin"), why);
        if (!password) return finish({KV_INVALID_ARGUMENT, why}, "");
    }
    // The message follows whether a password was read, not whether the site requires one.
    return finish(site->addUser(name, password),
                  "Added user " + name + (password ? " with a password." : " without a password."));
}

// All three operands are upper-cased to the stored form; whether they exist is for assignUser to
// check.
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

// Checks the conflicting flags before opening the site, and finds the user before asking for a
// password, so an unknown name is refused without a prompt.
int userPassword(const Invocation& inv) {
    if (inv.has("--remove") && inv.has("--password-stdin")) {
        std::cerr << "lxadmin: --remove and --password-stdin exclude each other.\n";
        return kExitUsage;
    }
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string name = upper(inv.operands[0]);
    kv::site::UserRecord known;
    if (kv::site::Outcome o = site->findUser(name, known); !o.ok()) return finish(o, "");
    // --remove hands setPassword no value; this function makes no check of the site's password
    // switch.
    if (inv.has("--remove"))
        return finish(site->setPassword(name, std::nullopt), "User " + name + " signs on without a password now.");
    std::string why;
    std::optional<std::string> password = readPassword(name, inv.has("--password-stdin"), why);
    if (!password) return finish({KV_INVALID_ARGUMENT, why}, "");
    return finish(site->setPassword(name, password), "The password of " + name + " is set.");
}

int userRemove(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const std::string name = upper(inv.operands[0]);
    return finish(site->removeUser(name),
                  "Removed user " + name + " with the user's group memberships and settings.");
}

// The word is checked, case-sensitively, before the site is opened. So "Required" is a usage error
// (kExitUsage) and the site is not touched.
int passwordsSet(const Invocation& inv) {
    const std::string word = inv.operands[0];
    if (word != "required" && word != "optional") {
        std::cerr << "lxadmin: write required or optional, not \"" << word << "\".\n";
        return kExitUsage;
    }
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    // on is true only for required; optional is the one other word that gets this far.
    const bool on = word == "required";
    return finish(site->setPasswordsRequired(on),
                  on ? "Every user of the site needs a password to sign on now."
                     : "Users without a password may sign on again.");
}

}  // namespace lxadmin
