// A stored freight bill read whole through the module's views: the header
// (LX0300), its purchase orders (LX0301) and their lines (LX0302), each
// record as its fields by name.  Posting validates and posts from this
// snapshot; the report prints it.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "exact_amount.h"

namespace kv::ui {
class KestavDBLink;
}

namespace kv::lx::posting {

// One record's fields by name, with typed readers.
struct FieldRecord {
    QVariantMap fields;
    QString text(const char* name) const { return fields.value(QLatin1String(name)).toString().trimmed(); }
    ExactAmount amount(const char* name) const { return ExactAmount::parse(text(name)); }
    int number(const char* name) const { return fields.value(QLatin1String(name)).toInt(); }
    QDate date(const char* name) const { return fields.value(QLatin1String(name)).toDate(); }
};

struct BillOrder {
    FieldRecord record;        // LX0301
    QList<FieldRecord> lines;  // LX0302, in line order
    QString number() const { return record.text("PONUMBER"); }
};

struct FreightBill {
    FieldRecord header;        // LX0300
    QList<BillOrder> orders;   // in order-number order
    QString number() const { return header.text("FREIGHTNO"); }
    bool posted() const { return header.number("POSTED") == 1; }
};

// Reads the bill; false when no bill has that number.  Throws kv::ui::UiError
// when a view fails.
bool readFreightBill(kv::ui::KestavDBLink& link, const QString& freightNo, FreightBill& bill);

}  // namespace kv::lx::posting
