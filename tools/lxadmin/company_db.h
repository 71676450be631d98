// Reaching a company's database from lxadmin: a link of its own (owner
// ADMIN), the company's activation records, and a session of ADMIN for the
// commands that work through views.
#ifndef LXADMIN_COMPANY_DB_H
#define LXADMIN_COMPANY_DB_H

#include <string>
#include <vector>

#include "kestav/session.h"
#include "site/appdata.h"
#include "site/site.h"

namespace lxadmin {

// The activation records of a company; refuses a missing database file
// instead of creating it.
kv::site::Outcome readActivations(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  std::vector<kv::site::Activation>& out);

// A link of its own (owner ADMIN) to the company's existing database (a file
// of the site, or the PostgreSQL database of its connection string); the
// caller closes it with kv::storage::closeLink.
kv::site::Outcome openCompanyLink(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  KvLink& link);

// Signs ADMIN, or user, on to the company (a password, if set, comes from
// $KESTAV_PASSWORD, never from the command line).  The caller signs off.
kv::site::Outcome signOnAdmin(const std::string& siteDir, const std::string& company, KvSession*& session,
                              const std::string& user = "ADMIN");

// A SQLite company's database is built under this name beside its final
// one and renamed once the site has recorded the company.
std::string pendingDatabasePath(const std::string& finalPath);

// What company create writes into the company's new database, in one
// transaction: which company of which site it holds, the company's profile
// and home currency (2 decimals), and the tables of the purchasing, payables
// and inventory modules that the landed-cost module works on.
kv::site::Outcome setUpCompanyDatabase(KvLink link, kv::site::Site& site, const kv::site::CompanyRecord& company);

// Undoes a company create: the site forgets the company, and its database
// goes (the SQLite file, or every table create made on the PostgreSQL server).
kv::site::Outcome undoCompanyCreation(kv::site::Site& site, const kv::site::CompanyRecord& company);

// Completes a `company create` that was interrupted after the site recorded
// the company: a finished SQLite database waiting under its pending name gets
// its final one; a PostgreSQL database without any of the company's data
// gets its profile and home currency.  completed tells whether it did.
kv::site::Outcome completeCompanyCreation(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                          bool& completed);

// The text of the link's last failure (dbLastError).
std::string lastError(KvLink link);

// yyyymmdd as yyyy-mm-dd ("-" for no date).
std::string formatDate(int32_t yyyymmdd);

}  // namespace lxadmin

#endif
