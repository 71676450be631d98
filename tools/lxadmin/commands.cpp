// The command table of lxadmin and the helpers its handlers share.
#include "commands.h"

#include <cctype>
#include <iostream>

namespace lxadmin {

namespace {
// post, report and show sign on to the company: as ADMIN unless --user names another user.
const OptionSpec kUserOption{"--user", "NAME", "act as user NAME with that user's rights (default ADMIN)"};
// A macro rather than a constant because it must be a string literal: the help texts of show, post
// and report join it to the literal before it at compile time, as in "...created.\n"
// LXADMIN_ACTS_AS_ADMIN. Being a macro, it stays defined for the rest of the file even though it
// sits inside the unnamed namespace. Its text says the signing-on password comes from
// $KESTAV_PASSWORD; signOnAdmin in company_db.cpp reads that variable with getenv.
#define LXADMIN_ACTS_AS_ADMIN                                                                        \
    "Acts as ADMIN, the site administrator, who is exempt from security and may do\n"      \
    "everything; --user NAME signs NAME on instead, with only the rights of NAME's\n"      \
    "groups.  The password of the user signing on, if set, is read from\n"                \
    "$KESTAV_PASSWORD, never from the command line."
}  // namespace

// The table is built once, on the first call, as a function-local static, and every caller gets
// the same vector by reference. Each entry gives the command's words, its operands, its options, a
// one-line summary, the help text and the handler that runs it. An option gives its flag, the name
// of its value or nullptr for a plain switch, and its description. Adjacent literals in each help
// text join into one string, with line breaks written as \n inside it.
const std::vector<CommandSpec>& commandTable() {
    // The three profile entries are CommandSpec constants declared in commands.h, copied into the
    // table when it is first built. Two entries are named show: one takes DIR COMPANY WHAT and
    // runs showPosting, the other takes DIR and runs siteShow. Which one a command line reaches is
    // settled by the parser that reads this table. kUserOption is shared by show, post and report,
    // so --user reads the same in each.
    static const std::vector<CommandSpec> table = {
        {"site create", "DIR",
         {{"--password-stdin", nullptr, "read ADMIN's password from the first line of standard input"},
          {"--no-password", nullptr, "no password for ADMIN, and none required of any user"}},
         "create a new site in folder DIR",
         "Creates the folder DIR (and its parents) with a new site: the system database\n"
         "site.db and the folder companies/, readable by their owner only.  The site\n"
         "starts with the user ADMIN, the site administrator, exempt from security.\n"
         "It requires a password of every user: ADMIN's is asked on the terminal (or\n"
         "read with --password-stdin).  --no-password makes a site whose users may sign\n"
         "on without one (demos, tests); `lxadmin passwords` changes that later.",
         siteCreate},
        {"user add", "DIR NAME",
         {{"--password-stdin", nullptr, "read the user's password from the first line of standard input"}},
         "add a user (with a password)",
         "Adds the user NAME (up to 8 letters, digits or _; stored in upper case).\n"
         "On a site that requires passwords the password is asked on the terminal (or\n"
         "read with --password-stdin); elsewhere the user signs on without one unless\n"
         "--password-stdin gives it.  Passwords are stored only as salted\n"
         "PBKDF2-HMAC-SHA256 hashes.",
         userAdd},
        {"user password", "DIR NAME",
         {{"--password-stdin", nullptr, "read the new password from the first line of standard input"},
          {"--remove", nullptr, "remove the password (not while the site requires passwords)"}},
         "set, change or remove a user's password (ADMIN's too)",
         "Sets the password of user NAME, typed twice on the terminal or read with\n"
         "--password-stdin; an empty password or one with a NUL byte is refused.\n"
         "--remove lets the user sign on without one, unless the site requires passwords.",
         userPassword},
        {"user remove", "DIR NAME", {}, "remove a user",
         "Removes user NAME from the site with the user's security group memberships,\n"
         "profile assignment and settings.  ADMIN cannot be removed.",
         userRemove},
        {"passwords", "DIR required|optional", {}, "require a password of every user, or not",
         "required: no user signs on without a password (refused while a user has none;\n"
         "they are named).  optional: users without a password may sign on.  New sites\n"
         "require passwords unless created with --no-password.",
         passwordsSet},
        {"user assign", "DIR COMPANY NAME GROUP", {}, "put a user into a security group of a company",
         "Makes user NAME a member of security group GROUP of company COMPANY.  With the\n"
         "company's security on, a user must belong to a group of the company to sign on.",
         userAssign},
        {"group add", "DIR COMPANY GROUP RESOURCE...",
         {{"--app", "APP", "application of the resources (default LX)"}},
         "create a security group or add resources to it",
         "Creates security group GROUP of company COMPANY, or adds to it when it exists,\n"
         "granting the resources named (up to 10 characters each, e.g. LXFBC, LXMAINTAIN,\n"
         "LXIMPORT, LXEXPORT, **ADMIN**).  DIR cannot be left out here; use - for $KESTAV_SITE.",
         groupAdd},
        {"security", "DIR COMPANY on|off", {}, "switch the security of a company on or off",
         "With security on, users need a group of the company to sign on and get only the\n"
         "rights their groups hold.  With it off, every user of the site has every right.",
         securitySet},
        {"company create", "DIR ID",
         {{"--name", "TEXT", "the company's name (default: the ID)"},
          {"--home-currency", "CUR", "its home currency code (default USD)"},
          {"--activate", nullptr, "activate the landed-cost module in it at once (ADMIN's password from $KESTAV_PASSWORD)"},
          {"--postgres", "CONNINFO", "keep its data in the PostgreSQL database CONNINFO"}},
         "create a company with its own database",
         "Creates company ID (up to 6 letters or digits) with a SQLite database of its own,\n"
         "companies/ID.db in the site, or with --postgres in the PostgreSQL database that\n"
         "the libpq connection string CONNINFO names (\"host=db1 dbname=samltd user=kestav\").\n"
         "CONNINFO must not hold a password: the pgpass file, a service file or PGPASSWORD\n"
         "give it.  Its security is on.  The database gets the tables of the purchasing,\n"
         "payables and inventory modules that the landed-cost module works on.  With\n"
         "--activate the landed-cost module is activated as by `lxadmin activate`, as\n"
         "ADMIN, whose password (if set) is read from $KESTAV_PASSWORD: the company and its\n"
         "activation are made together or not at all.",
         companyCreate},
        {"activate", "DIR COMPANY",
         {{"--repair", nullptr, "complete what an interrupted create or activation left"}},
         "activate the landed-cost module in a company",
         "Creates the module's tables in the company's database, with a default options\n"
         "record, and records the activation (application LX, version 55A), all in one\n"
         "transaction: when a step fails or the command is killed, nothing of it stays.\n"
         "A company that holds some of the module's tables without the activation\n"
         "record, or misses tables of an active module, is refused and named; --repair\n"
         "then creates what is missing and keeps every table that is there with its\n"
         "records.  It also finishes a `company create` that was interrupted.  A password\n"
         "of ADMIN, if set, is read from $KESTAV_PASSWORD.",
         companyActivate},
        {"activations", "DIR COMPANY", {}, "list the applications activated in a company",
         "Lists the activation records of the company: application, version, the date the\n"
         "record was written and the user who wrote it.",
         companyActivations},
        {"currency add", "DIR COMPANY CODE",
         {{"--decimals", "N", "number of decimals of its amounts, 0 to 4", true},
          {"--description", "TEXT", "its description (up to 60 characters)"}},
         "add a currency to a company, or change it",
         "Adds currency CODE (3 letters) to company COMPANY with N decimals, or changes the\n"
         "decimals and description of a currency the company has.  The home currency is\n"
         "added with 2 decimals when the company is created.",
         currencyAdd},
        {"rate set", "DIR COMPANY RATETYPE SOURCE DATE RATE",
         {{"--divide", nullptr, "home amount = source amount / RATE (default: multiply)"}},
         "set the exchange rate of a currency from a date on",
         "Stores the RATETYPE rate (e.g. SP) that converts currency SOURCE into the\n"
         "company's home currency from DATE (YYYYMMDD) on, replacing the rate of that date.\n"
         "RATE has up to 8 digits before and 7 after the point and is kept exactly.  The\n"
         "rate in force on a day is the one with the latest date on or before it.",
         rateSet},
        {"rates", "DIR COMPANY", {}, "list a company's currencies and exchange rates",
         "Lists the company's home currency and rate type, its currencies with their\n"
         "decimals, and every exchange rate by type, source currency and date.",
         ratesList},
        {"demo", "DIR",
         {{"--postgres", "CONNINFO", "keep company DEMO's data in the PostgreSQL database CONNINFO"}},
         "build a complete demo site in folder DIR",
         "Creates a new site in DIR (which must not exist) with company DEMO (home\n"
         "currency USD), the landed-cost module activated and its options filled in,\n"
         "currencies and rates, vendors, items with units, weights and volumes, prices,\n"
         "item rates and price lists, and purchase orders in several states.  The data\n"
         "set is listed in docs/demo.md.  Prints what was made and how to sign on.\n"
         "With --postgres the company's data goes into the PostgreSQL database that the\n"
         "connection string CONNINFO names (an empty database or schema of its own; no\n"
         "password in it, as for company create).",
         demoBuild},
        kProfileAdd, kProfileList, kProfileAssign,
        {"show", "DIR COMPANY WHAT",
         {{"--json", nullptr, "one JSON array of objects instead of a table"}, kUserOption},
         "show what posting stored: receipts|adjustments|invoices|costs|prices",
         "Lists what the company's purchasing, inventory and payables modules hold after\n"
         "posting, read through their views: receipts (with their lines), inventory\n"
         "adjustments (with their lines), payables invoices (with their distributions),\n"
         "location costs, or item prices.\n" LXADMIN_ACTS_AS_ADMIN,
         showPosting},
        {"post", "DIR COMPANY FREIGHTNO", {{"--json", nullptr, "the summary as one JSON object"}, kUserOption},
         "post a saved freight bill into purchasing, inventory and payables",
         "Posts freight bill FREIGHTNO of COMPANY as the entry screen's Post button does:\n"
         "receives its purchase orders, raises a cost adjustment per order, updates item\n"
         "costs and prices, and creates a payables batch with one invoice per charge, all\n"
         "in one transaction.  Shows each step as it goes and a summary of the documents\n"
         "created; refuses (exit 1) with the reasons when the bill cannot be posted, and\n"
         "then writes nothing.  With --user, the user needs the right to post freight\n"
         "bills (LXFBC), as on the screen.\n" LXADMIN_ACTS_AS_ADMIN,
         postBill},
        {"report", "DIR COMPANY FREIGHTNO", {{"--pdf", "FILE", "the PDF file to write", true}, kUserOption},
         "write the freight bill report as a PDF file",
         "Writes the report of freight bill FREIGHTNO of COMPANY (program LX5000) to FILE\n"
         "as PDF, without a window: the header and charges with their vendors, each order\n"
         "with its totals, each line with every landed-cost figure, the chart of each\n"
         "order's landed cost by component, and for a posted bill the documents posting\n"
         "created.\n" LXADMIN_ACTS_AS_ADMIN,
         reportBill},
        {"show", "DIR", {}, "show the site: users, groups, assignments, companies",
         "Shows the site's users (whether they have a password, never the password),\n"
         "companies with their security switch and activations, security groups with\n"
         "their resources, and which users belong to which groups.",
         siteShow},
    };
    // The vector lives until the program ends, so the returned reference stays valid for every
    // caller.
    return table;
}

// Takes the name by value and upper-cases the copy, so the caller's string is untouched; "smith_1"
// becomes "SMITH_1". Handlers apply it to user, group and company operands so they match the names
// the site stores.
std::string upper(std::string name) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which it does not accept. toupper follows the current C locale, which by default changes
    // only a to z.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The one place handlers turn an Outcome into an exit code. A refusal prints "lxadmin: " and its
// message on standard error and answers kExitRefused. Success answers kExitOk and prints done on
// standard output.
int finish(const kv::site::Outcome& outcome, const std::string& done) {
    if (!outcome.ok()) {
        std::cerr << "lxadmin: " << outcome.message << "\n";
        // kExitRefused keeps a refusal apart from a usage error (kExitUsage), which handlers
        // answer themselves before any site is opened.
        return kExitRefused;
    }
    // An empty done prints nothing. That is why handlers that print their own output, or use
    // finish only for its refusal path, pass "".
    if (!done.empty()) std::cout << done << "\n";
    return kExitOk;
}

// Opens the site of inv.site into site. On success it answers true and leaves exitCode as the
// caller set it. On failure the reason is already printed through finish and exitCode holds
// kExitRefused, so handlers write if (!openSite(...)) return exitCode.
bool openSite(const Invocation& inv, std::unique_ptr<kv::site::Site>& site, int& exitCode) {
    kv::site::Outcome o = kv::site::Site::open(inv.site, site);
    if (o.ok()) return true;
    exitCode = finish(o, "");
    return false;
}

// --user NAME is upper-cased like every stored name, so --user smith signs on SMITH; without
// --user the user is ADMIN. options.at is reached only after has reports --user.
std::string commandUser(const Invocation& inv) { return inv.has("--user") ? upper(inv.options.at("--user")) : "ADMIN"; }

}  // namespace lxadmin
