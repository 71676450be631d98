// Opening and closing database links: the storage component's entry for the
// rest of the platform (sign-on, tools, tests).  A link is one connection to
// one company database with an owner (user, company, home currency, session)
// whose names the audit fields receive.  Everything else a link does is
// reached through the C routines of kestav/db.h by the KvLink handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/db.h"

namespace kv::storage {

struct LinkOwner {
    std::string user;          // signed-on user: stamped into AUDTUSER
    std::string company;       // company ID: stamped into AUDTORG, answered by dbLinkInfo
    std::string homeCurrency;  // the company's home currency code (3 characters)
    KvSession* session = nullptr;
    int capabilities = 0;      // KvLinkInfo capabilities to report (KV_LINK_DB_FILTER); 0 by default
    // The owner may not change data: its transactions only read, so that
    // they never hold a lock that blocks writers (SQLite's database lock).
    bool readOnly = false;
    // The database must hold a company's data already: an emptied or replaced
    // file is refused, never set up anew; so is one that records another
    // company, or the same company of another site (recordCompanyIdentity).
    bool existing = false;
    // The identity of the site the company belongs to (Site::identity); empty:
    // only the company is compared.
    std::string siteId{};
};

// Which company of which site the database holds, as company create records
// it; an existing link's open compares it with its owner.  site is the site's
// folder, named in the refusal.
struct CompanyIdentity {
    std::string company;
    std::string siteId{};
    std::string site;
};
KvStatus recordCompanyIdentity(KvLink link, const CompanyIdentity& identity);

// The tables of the database's catalog (every table made through
// dbCreateTable), in name order.
KvStatus listCompanyTables(KvLink link, std::vector<std::string>& names);
// Drops every table of the catalog and the platform's own tables, in one
// transaction: the undo of a company create that did not complete, for a
// database that held none of them before it.
KvStatus dropCompanyTables(KvLink link);

// Open (and create when missing) the SQLite company database at path as a new,
// independent link.  Answers KV_DB_ERROR with a readable text in
// lastOpenError() when the file cannot be opened or prepared.
KvStatus openSqliteLink(const std::string& path, const LinkOwner& owner, KvLink* out);

// Open a link to a PostgreSQL company database through libpq; conninfo is a
// connection string (keywords or a postgresql:// URI).  The server, the
// pgpass file, a service file or the environment supply what it leaves out.
// Answers KV_DB_ERROR with the reason in lastOpenError() when the server
// cannot be reached or refuses.
KvStatus openPostgresLink(const std::string& conninfo, const LinkOwner& owner, KvLink* out);

// Whether conninfo may be kept in a site: it must parse and must not carry a
// password (kept in the clear otherwise).  why tells what to correct.
bool postgresConninfoStorable(const std::string& conninfo, std::string& why);

// Close a link: open transaction levels are rolled back, its tables closed.
KvStatus closeLink(KvLink link);

// How many rows the database has handed to the link's browses since it was
// opened: what a filter given to the database saves shows here (0 for an
// unknown handle).
uint64_t browsedRows(KvLink link);

// Why the last open of a link on this thread failed ("" after a success).
const std::string& lastOpenError();

}  // namespace kv::storage
