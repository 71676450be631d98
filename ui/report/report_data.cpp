// Reading the freight bill report's data (see report_data.h).
#include "report_data.h"

#include <memory>

#include "charges.h"
#include "filter_text.h"
#include "kestav_dblink.h"
#include "posting_run.h"

namespace kv::lx::report {

namespace {
using kv::ui::KestavView;
namespace ft = kv::ui::filter_text;
using namespace kv::lx::posting;

// Reads the named field's value as a string with surrounding whitespace trimmed.
QString get(KestavView& v, const char* name) {
    return v.fields()->Item(QLatin1String(name))->value().toString().trimmed();
}
}  // namespace

// The names follow the Component enum order.
const char* componentName(int c) {
    static const char* const names[] = {"Cost", "Freight", "Charges", "Duty", "Insurance", "Excise"};
    return names[c];
}

// The components are added as ExactAmount, so no precision is lost.
ExactAmount Components::total() const {
    ExactAmount t;
    for (const ExactAmount& v : value) t += v;
    return t;
}

Components& Components::operator+=(const Components& o) {
    for (int i = 0; i < ComponentCount; ++i) value[i] += o.value[i];
    return *this;
}

Components lineComponents(const FieldRecord& line) {
    Components c;
    // The unit cost is per stocking unit: the line's cost is that of its
    // stock quantity.
    c.value[Cost] = line.amount("SQTY").times(line.amount("COST"), 3);
    c.value[Freight] = line.amount("TOTALFRGHT");
    c.value[Charges] = line.amount("ADDEXTNCST");
    c.value[Duty] = line.amount("TOTALDUTY");
    c.value[Insurance] = line.amount("TOTALINSUR");
    c.value[Excise] = line.amount("TOTALETAX");
    return c;
}

bool readReport(kv::ui::KestavDBLink& link, const QString& freightNo, ReportData& out) {
    // out is reset first, so a bill that is not found leaves nothing from an earlier call.
    out = ReportData{};
    if (!readFreightBill(link, freightNo, out.bill)) return false;
    out.companyName = link.companyName();
    out.homeCurrency = link.homeCurrency();
    const FreightBill& bill = out.bill;

    // orderTotals runs parallel to bill.orders. billTotal adds the same order sums, so the order
    // totals add up exactly to the bill total.
    for (const BillOrder& o : bill.orders) {
        Components sum;
        for (const FieldRecord& l : o.lines) sum += lineComponents(l);
        out.orderTotals << sum;
        out.billTotal += sum;
    }

    // Each lookup view is opened once and reused for every charge.
    std::unique_ptr<KestavView> vendors(link.OpenView(QStringLiteral("AP0015")));
    std::unique_ptr<KestavView> invoices(link.OpenView(QStringLiteral("AP0021")));
    // Key order 1 is selected before the reads that key invoices by fields 3 and 11.
    invoices->setOrder(1);
    for (int i = 0; i < int(std::size(kCharges)); ++i) {
        const Charge& c = kCharges[i];
        // The vendor comes from the header field named by the charge. The vendor's name and the
        // invoice document are filled below when found.
        ChargeRow row{QLatin1String(c.chargeName), bill.header.text(c.vendorField), QString(), chargeAmount(bill, i), QString()};
        // Two charge names are spelled out for printing.
        if (row.name == QLatin1String("Insure")) row.name = QStringLiteral("Insurance");
        if (row.name == QLatin1String("Warf")) row.name = QStringLiteral("Wharfage");
        if (!row.vendor.isEmpty()) {
            vendors->fields()->Item(1)->PutWithoutVerification(row.vendor);
            // The vendor name stays empty when the vendor record cannot be read.
            if (vendors->Read()) row.vendorName = get(*vendors, "VENDNAME");
        }
        // An invoice is looked up only for a posted bill, a positive amount and a named vendor.
        // Its number is the bill number plus the charge's document suffix.
        if (bill.posted() && row.amount.sign() > 0 && !row.vendor.isEmpty()) {
            invoices->fields()->Item(3)->PutWithoutVerification(row.vendor);
            invoices->fields()->Item(11)->PutWithoutVerification(bill.number() + QLatin1String(c.documentSuffix));
            if (invoices->Read()) {
                row.document = get(*invoices, "IDINVC");
                out.documents << DocumentRow{QStringLiteral("Invoice"), row.document,
                                             QStringLiteral("%1 %2, batch %3 entry %4")
                                                 .arg(row.vendor, get(*invoices, "AMTGROSDOC"), get(*invoices, "CNTBTCH"),
                                                      get(*invoices, "CNTITEM"))};
            }
        }
        // Every charge gets a row, including those of 0 and those with no vendor.
        out.charges << row;
    }
    // For an unposted bill, no invoice rows were added and receipts and adjustments are skipped,
    // so documents stays empty.
    if (!bill.posted()) return true;

    // Receipts of the bill's orders and the adjustments that name the bill.
    QList<DocumentRow> front;
    std::unique_ptr<KestavView> receipts(link.OpenView(QStringLiteral("PO0700")));
    for (const BillOrder& o : bill.orders) {
        // The browse filter keeps receipts whose PONUMBER equals the order's number; GoTop and
        // GoNext then walk its matches.
        receipts->Browse(ft::equals(QStringLiteral("PONUMBER"), o.number()), true);
        for (bool more = receipts->GoTop(); more; more = receipts->GoNext())
            front << DocumentRow{QStringLiteral("Receipt"), get(*receipts, "RCPNUMBER"),
                                 QStringLiteral("order %1, %2 lines, quantity %3")
                                     .arg(o.number(), get(*receipts, "LINES"), get(*receipts, "QTYRECVD"))};
    }
    std::unique_ptr<KestavView> adjustments(link.OpenView(QStringLiteral("IC0120")));
    adjustments->Browse(ft::equals(QStringLiteral("REFERENCE"), bill.number()), true);
    for (bool more = adjustments->GoTop(); more; more = adjustments->GoNext())
        front << DocumentRow{QStringLiteral("Cost adjustment"), get(*adjustments, "DOCNUM"),
                             QStringLiteral("%1 lines, %2").arg(get(*adjustments, "CNTLINES"), get(*adjustments, "TOTALCOST"))};
    // Receipts and cost adjustments are placed ahead of the invoice rows gathered earlier.
    out.documents = front + out.documents;
    return true;
}

}  // namespace kv::lx::report
