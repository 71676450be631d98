// What the freight bill report (program "LX5000") prints, read through the
// views: the bill with its orders and lines, the names of the charges'
// vendors, each order's totals and the bill's (summed exactly from the
// lines, so that they add up), each order's landed cost by component for the
// chart, and for a posted bill the documents posting created.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "freight_bill.h"

namespace kv::ui {
class KestavDBLink;
}

namespace kv::lx::report {

using kv::lx::posting::ExactAmount;
using kv::lx::posting::FieldRecord;
using kv::lx::posting::FreightBill;

// The landed-cost components of a line, an order or the bill, in the order
// the report prints and stacks them.
enum Component { Cost, Freight, Charges, Duty, Insurance, Excise, ComponentCount };
const char* componentName(int component);

struct Components {
    ExactAmount value[ComponentCount];
    ExactAmount total() const;  // the landed cost: their sum
    Components& operator+=(const Components& other);
};

// A line's components: extended cost (quantity x unit cost, 3 decimals,
// halves away from zero) and its stored charges.
Components lineComponents(const kv::lx::posting::FieldRecord& line);

struct ChargeRow {
    QString name;      // "Freight", "Duty", ...
    QString vendor;
    QString vendorName;
    ExactAmount amount;
    QString document;  // the invoice's document number when posted
};

struct DocumentRow {
    QString kind;    // "Receipt", "Cost adjustment", "Payables batch", "Invoice"
    QString number;
    QString detail;  // order, vendor and amount ...
};

struct ReportData {
    FreightBill bill;
    QString companyName;
    QString homeCurrency;
    QList<ChargeRow> charges;     // every charge, also those of 0
    QList<Components> orderTotals;  // per bill order, from its lines
    Components billTotal;
    QList<DocumentRow> documents; // empty for an unposted bill
};

// Reads the report of a bill; false when no bill has that number.  Throws
// kv::ui::UiError when a view fails.
bool readReport(kv::ui::KestavDBLink& link, const QString& freightNo, ReportData& out);

}  // namespace kv::lx::report
