// Reading a freight bill whole (see freight_bill.h).  The views are opened
// uncomposed: each is browsed by its own filter, built with filter_text so
// that a bill or order number is always one quoted value.
#include "freight_bill.h"

#include <memory>

#include "filter_text.h"
#include "kestav_dblink.h"

namespace kv::lx::posting {

namespace {

using kv::ui::KestavDBLink;
using kv::ui::KestavView;
namespace ft = kv::ui::filter_text;

FieldRecord current(KestavView& view) {
    FieldRecord r;
    kv::ui::ViewInstance* e = view.engine();
    for (const kv::ui::FieldMeta& f : e->fields()) r.fields.insert(f.name, e->get(f.number));
    return r;
}

}  // namespace

bool readFreightBill(KestavDBLink& link, const QString& freightNo, FreightBill& bill) {
    bill = FreightBill{};
    std::unique_ptr<KestavView> header(link.OpenView(QStringLiteral("LX0300")));
    std::unique_ptr<KestavView> orders(link.OpenView(QStringLiteral("LX0301")));
    std::unique_ptr<KestavView> lines(link.OpenView(QStringLiteral("LX0302")));
    header->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(freightNo);
    if (!header->Read()) return false;
    bill.header = current(*header);

    orders->Browse(ft::equals(QStringLiteral("FREIGHTNO"), freightNo), true);
    for (bool more = orders->GoTop(); more; more = orders->GoNext()) bill.orders.push_back({current(*orders), {}});
    lines->Browse(ft::equals(QStringLiteral("FREIGHTNO"), freightNo), true);
    // Lines come in key order (bill, order, line), so each belongs to the
    // order with its number.
    for (bool more = lines->GoTop(); more; more = lines->GoNext()) {
        FieldRecord line = current(*lines);
        for (BillOrder& o : bill.orders)
            if (o.number() == line.text("PONUMBER")) {
                o.lines.push_back(std::move(line));
                break;
            }
    }
    return true;
}

}  // namespace kv::lx::posting
