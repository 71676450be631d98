// Writes the model's company records into a site, the way `lxadmin demo`
// writes its own (tools/lxadmin/cmd_demo.cpp): currencies and exchange
// rates through the company services, items, units, prices, location costs
// and purchase orders through the modules' internal APIs, the options, item
// rates and price lists through the landed-cost views.  Each call answers
// an empty text, or what failed.
#pragma once

#include <string>

#include "company.h"
#include "kestav/session.h"

namespace lcmodel::site {

// Currencies the site lacks (code, decimals), once per site.
std::string addCurrency(KvSession* s, const std::string& code, int decimals);
// The options record (LX0150): the switches the model knows; the rest stays.
std::string writeOptions(KvSession* s, const Options& o);
// Exchange rates, items (with units, prices, location costs, rates and
// price lists) and orders of the company; the records must be new.
std::string writeCompany(KvSession* s, const Company& c);

}  // namespace lcmodel::site
