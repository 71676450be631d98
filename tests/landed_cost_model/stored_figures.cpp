// Reading what a site stores and comparing it with the model (see stored_figures.h).
#include "stored_figures.h"

#include <QString>
#include <map>

#include "filter_text.h"
#include "view_harness.h"

namespace lcmodel::stored {

namespace {

using Record = std::map<std::string, std::string>;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Joins the terms with " AND ", each one built by filter_text::equals from its field and value. An
// empty list gives an empty text. {{"FREIGHTNO", "FB100"}, {"PONUMBER", "PO1"}} gives two equality
// terms joined by one " AND ".
std::string filter(std::initializer_list<std::pair<const char*, std::string>> terms) {
    QString f;
    for (const auto& [field, value] : terms) {
        if (!f.isEmpty()) f += QStringLiteral(" AND ");
        f += kv::ui::filter_text::equals(QLatin1String(field), QString::fromStdString(value));
    }
    return f.toStdString();
}

// Every record the filter selects, each with the named fields.
std::vector<Record> browse(KvSession* s, const char* view, const std::string& f, const std::vector<std::string>& names) {
    // Each call opens its own view. A browse that fails returns an empty vector, the same as a
    // filter that selects nothing, so callers report such a failure as "0 stored".
    vtest::View v(s, view);
    std::vector<Record> out;
    if (v.browse(f.c_str()) != 0) return out;
    // Fetches until the first nonzero status. Each record keeps only the requested names, read
    // through View::get.
    for (int16_t st = v.op(KV_OP_FETCH); st == 0; st = v.op(KV_OP_FETCH)) {
        Record r;
        for (const std::string& n : names) r[n] = v.get(n);
        out.push_back(r);
    }
    return out;
}

// One record by its key; empty when it is not there.
Record read(KvSession* s, const char* view, const Fields& key, const std::vector<std::string>& names) {
    vtest::View v(s, view);
    // INIT comes before the key is put, so no field left over from an earlier record takes part in
    // the READ.
    v.op(KV_OP_INIT);
    for (const auto& [n, value] : key) v.put(n, value, false);
    Record r;
    // A failed READ returns an empty Record. compare then reports every model field of it as "(not
    // read)".
    if (v.op(KV_OP_READ) != 0) return r;
    for (const std::string& n : names) r[n] = v.get(n);
    return r;
}

// Keeps the fields' order, so the names read match the order of the model's fields.
std::vector<std::string> namesOf(const Fields& f) {
    std::vector<std::string> out;
    for (const auto& p : f) out.push_back(p.first);
    return out;
}

// Only the model's fields are checked; stored fields the model does not name are ignored. Values
// are compared as text, so "12.3450" and "12.345" count as different.
void compare(std::vector<std::string>& out, const std::string& where, const Record& stored, const Fields& model) {
    for (const auto& [name, value] : model) {
        const auto it = stored.find(name);
        const std::string got = it == stored.end() ? "(not read)" : it->second;
        if (got != value) out.push_back(where + " " + name + ": stored " + got + ", model " + value);
    }
}

}  // namespace

std::vector<std::string> compareBill(KvSession* s, const std::string& bill, const BillFigures& f) {
    std::vector<std::string> out;
    const Fields billFields = f.stored();
    const std::vector<Record> header = browse(s, "LX0300", filter({{"FREIGHTNO", bill}}), namesOf(billFields));
    // Exactly one header must match the bill number. With zero or several, the count is reported
    // and the header fields are not compared.
    if (header.size() != 1) out.push_back("bill " + bill + ": " + std::to_string(header.size()) + " stored records");
    else compare(out, "bill", header[0], billFields);

    std::vector<std::string> orderNames = {"PONUMBER"};
    // The field names of the first order are read for every order. With no orders, only PONUMBER
    // is read.
    if (!f.orders.empty()) for (const std::string& n : namesOf(f.orders[0].stored())) orderNames.push_back(n);
    std::map<std::string, Record> orders;
    // Stored orders are keyed by PONUMBER; a repeated number keeps the last record fetched.
    for (const Record& r : browse(s, "LX0301", filter({{"FREIGHTNO", bill}}), orderNames)) orders[r.at("PONUMBER")] = r;
    for (const OrderTotals& o : f.orders) {
        const auto it = orders.find(o.number);
        if (it == orders.end()) out.push_back("order " + o.number + ": not stored");
        else compare(out, "order " + o.number, it->second, o.stored());
        // Erasing each matched order leaves in the map only the stored orders the model lacks,
        // which the next loop reports.
        orders.erase(o.number);
    }
    for (const auto& [no, r] : orders) out.push_back("order " + no + ": stored, not in the model");

    // PONUMBER and LINENO come first because the map key below needs them. Each further name is
    // added once, even when several lines list it.
    std::vector<std::string> lineNames = {"PONUMBER", "LINENO"};
    for (const LineFigures& l : f.lines)
        for (const std::string& n : namesOf(l.stored()))
            if (std::find(lineNames.begin(), lineNames.end(), n) == lineNames.end()) lineNames.push_back(n);
    // The fixed names are appended only when no line's fields already include them, so no column
    // is requested twice.
    for (const char* n : {"ITEMNO", "DUTY", "DUTYPRICE", "EXCISE", "ETAXPRICE", "INSUR", "EXCHRATE", "RATEOPER",
                          "OLDSPRICE", "MARKUP"})
        if (std::find(lineNames.begin(), lineNames.end(), n) == lineNames.end()) lineNames.push_back(n);
    std::map<std::pair<std::string, int>, Record> lines;
    for (const Record& r : browse(s, "LX0302", filter({{"FREIGHTNO", bill}}), lineNames))
        lines[{r.at("PONUMBER"), std::stoi(r.at("LINENO"))}] = r;
    for (const LineFigures& l : f.lines) {
        // Labels read like "line PO1 2 (A100)", so a difference names the item as well as the
        // place.
        const std::string where = "line " + l.order + " " + std::to_string(l.lineNo) + " (" + l.item + ")";
        const auto it = lines.find({l.order, l.lineNo});
        if (it == lines.end()) out.push_back(where + ": not stored");
        else compare(out, where, it->second, l.stored());
        lines.erase({l.order, l.lineNo});
    }
    for (const auto& [key, r] : lines)
        out.push_back("line " + key.first + " " + std::to_string(key.second) + ": stored, not in the model");
    return out;
}

std::vector<std::string> comparePosted(KvSession* s, const Company& after, const Bill& b, const Posted& p) {
    std::vector<std::string> out;
    const std::vector<Record> header = browse(s, "LX0300", filter({{"FREIGHTNO", b.number}}), {"POSTED"});
    // Without exactly one header whose POSTED is "1", nothing else is checked. The later records
    // only exist once posting has run.
    if (header.size() != 1 || header[0].at("POSTED") != "1") {
        out.push_back("bill " + b.number + ": not posted");
        return out;
    }
    for (const auto& [key, recent] : p.recentCosts) {
        const std::vector<Record> l =
            browse(s, "LX0302",
                   filter({{"FREIGHTNO", b.number}, {"PONUMBER", key.first}, {"LINENO", std::to_string(key.second)}}),
                   {"RECENTCOST"});
        // A line that is not found is compared as an empty Record, which reports RECENTCOST as
        // "(not read)". The model value is written with 6 decimals.
        compare(out, "line " + key.first + " " + std::to_string(key.second), l.empty() ? Record{} : l[0],
                {{"RECENTCOST", text(recent, 6)}});
    }
    // Receipts: one per order, a line per open order line.
    for (const Receipt& rc : p.receipts) {
        // Each modelled receipt must match exactly one receipt header by order number. Its RCPHSEQ
        // then selects that receipt's lines.
        const std::vector<Record> heads = browse(s, "PO0700", filter({{"PONUMBER", rc.order}}), {"RCPHSEQ"});
        if (heads.size() != 1) {
            out.push_back("receipt of " + rc.order + ": " + std::to_string(heads.size()) + " stored");
            continue;
        }
        std::map<int, Record> lines;
        // Receipt lines are keyed by PORLREV, which is compared with the model's line number.
        for (const Record& r : browse(s, "PO0710", filter({{"RCPHSEQ", heads[0].at("RCPHSEQ")}}),
                                      {"PORLREV", "ITEMNO", "RQRECEIVED", "UNITCOST", "COMPLETION"}))
            lines[std::stoi(r.at("PORLREV"))] = r;
        for (const ReceiptLine& l : rc.lines) {
            const std::string where = "receipt of " + rc.order + " line " + std::to_string(l.lineNo);
            const auto it = lines.find(l.lineNo);
            if (it == lines.end()) {
                out.push_back(where + ": not stored");
                continue;
            }
            compare(out, where, it->second,
                    {{"ITEMNO", l.item}, {"RQRECEIVED", text(l.received, 4)}, {"UNITCOST", text(l.unitCost, 3)},
                     {"COMPLETION", l.complete ? "1" : "0"}});
            // Matched lines are erased, so the lines left over are the ones stored beyond the
            // model.
            lines.erase(it);
        }
        for (const auto& [no, r] : lines)
            out.push_back("receipt of " + rc.order + " line " + std::to_string(no) + ": stored, not in the model");
    }
    // Adjustments: one per order that has lines, in the orders' order.
    const std::vector<Record> adjustments =
        browse(s, "IC0120", filter({{"REFERENCE", b.number}}), {"SEQUENCENO", "STATUS", "DOCNUM"});
    // Adjustments are paired by position, in browse order against the model's order. A count
    // mismatch is reported, and then only the shared prefix is compared.
    if (adjustments.size() != p.adjustments.size())
        out.push_back("adjustments: " + std::to_string(adjustments.size()) + " stored, model " +
                      std::to_string(p.adjustments.size()));
    for (size_t i = 0; i < std::min(adjustments.size(), p.adjustments.size()); ++i) {
        const Adjustment& a = p.adjustments[i];
        const std::string where = "adjustment " + adjustments[i].at("DOCNUM") + " (" + a.order + ")";
        // Expected STATUS is "1" when the options keep adjustments entered and "2" otherwise;
        // inventory_test shows an entered adjustment at 1 and a posted one at 2.
        compare(out, where, adjustments[i], {{"STATUS", after.options.adjustmentEntered ? "1" : "2"}});
        const std::vector<Record> lines =
            browse(s, "IC0110", filter({{"SEQUENCENO", adjustments[i].at("SEQUENCENO")}}),
                   {"ITEMNO", "LOCATION", "TRANSTYPE", "EXTCOST", "GLACCT"});
        if (lines.size() != a.lines.size())
            out.push_back(where + ": " + std::to_string(lines.size()) + " lines stored, model " +
                          std::to_string(a.lines.size()));
        // Lines are also paired by position. Every line must carry TRANSTYPE "3" and the options'
        // account.
        for (size_t j = 0; j < std::min(lines.size(), a.lines.size()); ++j)
            compare(out, where + " line " + std::to_string(j + 1), lines[j],
                    {{"ITEMNO", a.lines[j].item},
                     {"LOCATION", a.lines[j].location},
                     {"TRANSTYPE", "3"},
                     {"EXTCOST", text(a.lines[j].amount, 3)},
                     {"GLACCT", after.options.account}});
    }
    // Invoices: one per charge above 0, none for the others.
    for (size_t i = 0; i < kChargeSuffix.size(); ++i) {
        // Each charge's invoice is the bill number followed by that charge's suffix. The model
        // owes one invoice exactly when it lists that document, and none otherwise.
        const std::string doc = b.number + kChargeSuffix[i];
        const std::vector<Record> inv = browse(s, "AP0021", filter({{"IDINVC", doc}}), {"IDVEND", "AMTGROSDOC"});
        const Invoice* m = nullptr;
        // If the model lists a document twice, the last entry is the one compared.
        for (const Invoice& v : p.invoices)
            if (v.document == doc) m = &v;
        if (inv.size() != (m ? 1u : 0u)) {
            out.push_back("invoice " + doc + ": " + std::to_string(inv.size()) + " stored, model " + (m ? "1" : "0"));
            continue;
        }
        if (m) compare(out, "invoice " + doc, inv[0], {{"IDVEND", m->vendor}, {"AMTGROSDOC", text(m->amount, 3)}});
    }
    // Every location cost and price of the bill's items, written or not.
    for (const auto& [key, lc] : after.costs) {
        // Quantity is compared with 4 decimals, total cost with 3 and the per-unit costs with 6,
        // matching the text stored_figures expects from the views.
        const Fields model = {{"QTYONHAND", text(lc.onHand, 4)}, {"TOTALCOST", text(lc.totalCost, 3)},
                              {"STDCOST", text(lc.standard, 6)}, {"RECENTCOST", text(lc.recent, 6)},
                              {"LASTCOST", text(lc.last, 6)},    {"AVGCOST", text(lc.average, 6)},
                              {"REPLCOST", text(lc.replacement, 6)}};
        // Every location cost in the posted company is read by item and location, whether or not
        // posting touched it. A missing record reports each field as "(not read)".
        compare(out, "cost " + key.first + " at " + key.second,
                read(s, "IC0290", {{"ITEMNO", key.first}, {"LOCATION", key.second}}, namesOf(model)), model);
    }
    for (const auto& [key, pr] : after.prices) {
        const auto& [currency, item, list] = key;
        // MARKUP is compared with 5 decimals, the cost and price with 6, and PRICEUNIT as the
        // model's unit code.
        const Fields model = {{"MARKUPCOST", text(pr.markupCost, 6)},
                              {"MARKUP", text(pr.markup, 5)},
                              {"UNITPRICE", text(pr.unitPrice, 6)},
                              {"PRICEUNIT", pr.priceUnit}};
        compare(out, "price " + list + " " + currency + " of " + item,
                read(s, "IC0480", {{"CURRENCY", currency}, {"ITEMNO", item}, {"PRICELIST", list}}, namesOf(model)),
                model);
    }
    return out;
}

}  // namespace lcmodel::stored
