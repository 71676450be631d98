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
kv::site::Outcome readActivations(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  std::vector<kv::site::Activation>& out);

// A link of its own (owner ADMIN) to the company's existing database (a file
// of the site, or the PostgreSQL database of its connection string); the
// caller closes it with kv::storage::closeLink.
kv::site::Outcome openCompanyLink(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  KvLink& link);

// Signs ADMIN, or user, on to the company (a password, if set, comes from
// $KESTAV_PASSWORD, never from the command line).  The caller signs off.
kv::site::Outcome signOnAdmin(const std::string& siteDir, const std::string& company, KvSession*& session,
                              const std::string& user = "ADMIN");

// A SQLite company's database is built under this name beside its final
// one and renamed once the site has recorded the company.
std::string pendingDatabasePath(const std::string& finalPath);

// The company's profile and home currency (2 decimals), as company create
// writes them.
kv::site::Outcome storeCompanyStart(KvLink link, const kv::site::CompanyRecord& company);

// Completes a `company create` that was interrupted after the site recorded
// the company: a finished SQLite database waiting under its pending name gets
// its final one; a PostgreSQL database without any of the company's data
// gets its profile and home currency.  completed tells whether it did.
kv::site::Outcome completeCompanyCreation(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                          bool& completed);

// yyyymmdd as yyyy-mm-dd ("-" for no date).
std::string formatDate(int32_t yyyymmdd);

}  // namespace lxadmin

#endif
