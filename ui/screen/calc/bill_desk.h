// The freight bill screen's data sources, view objects and landed-cost
// calculations on one company link, without its widgets: for the programs
// that enter bills as a clerk does on the screen (the demo's bills, the
// benchmarks' generated ones).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestav/session.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost.h"

namespace kv::screen::calc {

class BillDesk {
public:
    // Throws UiError when the company has no landed-cost options record.
    BillDesk(KvSession* session, const std::string& siteDir);
    BillDesk(const BillDesk&) = delete;
    BillDesk& operator=(const BillDesk&) = delete;

    kv::ui::KestavDBLink& link() { return link_; }
    kv::ui::KestavDataSource& bills() { return bills_; }
    kv::ui::KestavDataSource& orders() { return orders_; }
    kv::ui::KestavDataSource& lines() { return lines_; }
    kv::ui::KestavView& options() { return *views_[0]; }
    LandedCost& calc() { return *calc_; }

    // A new bill of that number with the vendors the options give new bills.
    void newBill(const QString& number);
    // Loads the open lines of purchase order po onto the bill, with the
    // order's vendor name and date as the screen shows them.
    void addOrder(const QString& po);
    // The Save button: lines, order and bill, then the stored bill computed
    // again whole, in one transaction.
    void save();

private:
    kv::ui::KestavDBLink link_;
    kv::ui::KestavSession session_;
    kv::ui::KestavDataSource bills_, orders_, lines_;
    std::vector<std::unique_ptr<kv::ui::KestavView>> views_;
    std::unique_ptr<LandedCost> calc_;
};

}  // namespace kv::screen::calc
