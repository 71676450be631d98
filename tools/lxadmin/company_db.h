// Reaching a company's database from lxadmin: a link of its own (owner
// ADMIN) and the company's activation records.
#ifndef LXADMIN_COMPANY_DB_H
#define LXADMIN_COMPANY_DB_H

#include <string>
#include <vector>

#include "site/appdata.h"
#include "site/site.h"

namespace lxadmin {

// The activation records of a company; refuses a missing database file
// instead of creating it.
kv::site::Outcome readActivations(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  std::vector<kv::site::Activation>& out);

// yyyymmdd as yyyy-mm-dd ("-" for no date).
std::string formatDate(int32_t yyyymmdd);

}  // namespace lxadmin

#endif
