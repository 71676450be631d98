// The demo's freight bills (demo_data.h, freightBills()), entered the way a
// clerk enters them on the freight bill screen: through the screen's data
// sources and its landed-cost calculations, each order loaded, the bill
// saved and, once every order is on it, refreshed and saved again.
#ifndef LXADMIN_DEMO_BILLS_H
#define LXADMIN_DEMO_BILLS_H

#include <string>

#include "kestav/session.h"
#include "site/site.h"

namespace lxadmin {

kv::site::Outcome enterDemoBills(KvSession* session, const std::string& siteDir);

}  // namespace lxadmin

#endif
