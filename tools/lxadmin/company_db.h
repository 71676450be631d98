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

// Signs ADMIN on to the company (a password of ADMIN, if set, comes from
// $KESTAV_PASSWORD, never from the command line).  The caller signs off.
kv::site::Outcome signOnAdmin(const std::string& siteDir, const std::string& company, KvSession*& session);

// yyyymmdd as yyyy-mm-dd ("-" for no date).
std::string formatDate(int32_t yyyymmdd);

}  // namespace lxadmin

#endif
