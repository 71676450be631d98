// lxadmin site create, lxadmin show.
#include <iomanip>
#include <iostream>

#include "commands.h"
#include "company_db.h"
#include "password_input.h"
#include "site/names.h"

namespace lxadmin {

// Makes a new site in the folder inv.site. Unless --no-password is given, ADMIN's password is read
// before Site::create runs, so a failed read returns with nothing written. Conflicting flags
// answer kExitUsage. A failed read or create goes through finish, which prints the reason and
// answers kExitRefused.
int siteCreate(const Invocation& inv) {
    if (inv.has("--no-password") && inv.has("--password-stdin")) {
        std::cerr << "lxadmin: --no-password and --password-stdin exclude each other.\n";
        return kExitUsage;
    }
    kv::site::SiteOptions options;
    if (!inv.has("--no-password")) {
        std::string why;
        options.requirePasswords = true;
        // With --password-stdin the password comes from standard input. On failure readPassword
        // returns no value and leaves the reason in why.
        options.adminPassword = readPassword("ADMIN", inv.has("--password-stdin"), why);
        if (!options.adminPassword)
            return finish({KV_INVALID_ARGUMENT, why + " (--no-password makes a site without passwords.)"}, "");
    }
    std::unique_ptr<kv::site::Site> site;
    // finish prints the text only when create succeeds. Its middle sentence follows
    // requirePasswords, which this function sets only after ADMIN's password was read.
    return finish(kv::site::Site::create(inv.site, site, options),
                  "Created the site in " + inv.site +
                      (options.requirePasswords
                           ? ". Every user needs a password to sign on; ADMIN's is set"
                           : ". User ADMIN signs on without a password, and so may other users") +
                      ". Add companies with \"lxadmin company create\".");
}

// Reads every list and the password switch before printing, so a failure there prints only its
// reason. Then it writes the switch, users, companies with their activations, security groups and
// assignments.
int siteShow(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;

    std::vector<kv::site::UserRecord> users;
    std::vector<kv::site::CompanyRecord> companies;
    std::vector<kv::site::GroupRecord> groups;
    std::vector<kv::site::AssignmentRecord> assignments;
    // The four calls in the braced list all run, left to right, before the loop looks at any
    // outcome. The first one that failed, in that order, is reported.
    for (const auto& o : {site->listUsers(users), site->listCompanies(companies),
                          site->listGroups(groups), site->listAssignments(assignments)})
        if (!o.ok()) return finish(o, "");

    bool required = false;
    if (kv::site::Outcome o = site->passwordsRequired(required); !o.ok()) return finish(o, "");
    std::ostream& out = std::cout;
    out << "Site " << inv.site << "\n"
        << (required ? "Every user needs a password to sign on.\n" : "Users without a password may sign on.\n")
        << "\nUsers\n";
    for (const auto& u : users)
        out << "  " << std::left << std::setw(9) << u.name
            << (u.password ? "password" : "no password")
            << (u.name == kv::site::kAdminUser ? ", site administrator (exempt from security)" : "")
            << "\n";

    out << "\nCompanies\n";
    if (companies.empty()) out << "  (none)\n";
    for (const auto& c : companies) {
        out << "  " << std::left << std::setw(7) << c.id << c.name << "  home currency "
            << c.homeCurrency << "  security " << (c.security ? "on" : "off") << "  " << c.backend
            << " " << c.location << "\n";
        std::vector<kv::site::Activation> acts;
        // Each company's database is opened on its own link here. A failure is printed in that
        // company's block instead of ending the listing, so the other companies still show.
        kv::site::Outcome o = readActivations(*site, c, acts);
        if (!o.ok()) out << "         activations: (" << o.message << ")\n";
        else if (acts.empty()) out << "         activations: none\n";
        for (const auto& a : acts)
            out << "         activated: " << a.app << " " << a.version << " on "
                << formatDate(a.dateWritten) << "\n";
    }

    out << "\nSecurity groups\n";
    if (groups.empty()) out << "  (none)\n";
    for (const auto& g : groups) {
        out << "  " << std::left << std::setw(7) << g.company << std::setw(9) << g.group;
        if (g.resources.empty()) out << "(no resources)";
        // A resource prints as its first two characters, a colon and the rest without trailing
        // blanks. For "LXLXFBC" followed by blanks, the last non-blank is at 6, so substr(2, 5)
        // gives "LXFBC" and the entry reads LX:LXFBC.
        for (size_t i = 0; i < g.resources.size(); ++i)
            out << (i ? ", " : "") << g.resources[i].substr(0, 2) << ":"
                << g.resources[i].substr(2, g.resources[i].find_last_not_of(' ') - 1);
        out << "\n";
    }

    out << "\nAssignments\n";
    if (assignments.empty()) out << "  (none)\n";
    for (const auto& a : assignments)
        out << "  " << std::left << std::setw(7) << a.company << std::setw(9) << a.user << "in "
            << a.group << "\n";
    return kExitOk;
}

}  // namespace lxadmin
