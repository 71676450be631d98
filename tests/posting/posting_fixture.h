// Fixture of the posting tests: a fresh copy of a demo site (`lxadmin demo`,
// built once per test program) with a session of ADMIN on company DEMO and a
// link to it; freight bills stored through the module's views (LX0300,
// LX0301, LX0302) with their landed-cost figures written directly; and the
// records of purchasing, inventory and payables read back through their
// views.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "bill_posting.h"
#include "freight_bill.h"
#include "kestav_dblink.h"
#include "kestav_session.h"

namespace posttest {

namespace fs = std::filesystem;
using kv::lx::posting::FieldRecord;

// Field name, value as text; put in this order (the line view recalculates
// on some Puts, so the operands come before the fields that trigger it).
using Values = std::vector<std::pair<QString, QString>>;

struct OrderSpec {
    QString number;
    Values values;
    std::vector<Values> lines;
};

struct BillSpec {
    QString number;
    Values header;
    std::vector<OrderSpec> orders;
};

// The value of name in values (empty when absent).
QString valueOf(const Values& values, const QString& name);
// values with name set to value (added when absent).
Values with(Values values, const QString& name, const QString& value);

// Programs of the build (lxadmin) and the folder they are in.
std::string binDir();

class PostingSite : public ::testing::Test {
public:
    PostingSite();
    ~PostingSite() override;

    // Stores a bill through the module's views, with the orders' and the
    // bill's totals that its lines add up to (where the BillSpec names none).
    void storeBill(const BillSpec& bill);
    void addUpTotals(const BillSpec& bill);
    // Changes fields of a purchase order's line (PO0630), as purchasing
    // would after the bill was entered.  An order or line that is not there
    // is a fatal failure: callers check with ASSERT_NO_FATAL_FAILURE.
    void changeOrderLine(const QString& po, int line, const Values& values);
    // Every record of a view that the filter selects ("" for all).
    std::vector<FieldRecord> records(const QString& viewId, const QString& filter = QString());
    // Puts values into the options record (LX0150) and updates it.
    void setOptions(const Values& values);
    // Runs lxadmin with args (site and company filled in where "DIR" and "CO" stand).
    int lxadmin(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr);

    fs::path root;
    fs::path site;
    std::unique_ptr<kv::ui::KestavSession> session;
    kv::ui::KestavDBLink* link = nullptr;
};

}  // namespace posttest
