// lxadmin show DIR COMPANY receipts|adjustments|invoices|costs|prices [--json]:
// what posting left in the other modules' tables, read through their views
// (browse, fetch, get by field name or number) as ADMIN, or as --user NAME.
//
// Output: a table per kind, one row per record, the view's field names as
// headings; a kind with lines shows each record's lines indented below it.
// With --json: one JSON array of objects keyed by field name, values typed
// (char and date as strings, numbers as JSON numbers written exactly as the
// view gives them), a record's lines as the array "lines".
#include <iostream>
#include <sstream>

#include "commands.h"
#include "company_db.h"
#include "view_client.h"

namespace lxadmin {

namespace {

// A column: the field's name, or its number when the name is the module's own.
struct Column {
    const char* name;  // null: by number
    int32_t number;
};

// The lines of a record: a second view, browsed with its fields equal to the
// record's (pairs of line field, record field).
struct Lines {
    const char* viewId;
    std::vector<Column> columns;
    std::vector<std::pair<const char*, const char*>> link;
};

struct ShowKind {
    const char* word;                // operand that names it
    const char* viewId;
    std::vector<Column> columns;
    const char* what;                // for messages: "receipts"
    std::vector<Lines> lines;        // none or one
};

Column n(const char* name) { return {name, 0}; }
Column f(int32_t number) { return {nullptr, number}; }

const std::vector<ShowKind>& kinds() {
    static const std::vector<ShowKind> table = {
        {"receipts", "PO0700",
         {n("RCPNUMBER"), n("DATE"), n("PONUMBER"), n("VDCODE"), n("CURRENCY"), n("LINES"), n("QTYRECVD"),
          n("EXTCOST"), n("ADDCOST"), n("TOTCOST")},
         "receipts",
         {{"PO0710",
           {n("RCPLREV"), n("ITEMNO"), n("LOCATION"), n("RQRECEIVED"), n("SQRECEIVED"), n("UNITCOST"),
            n("EXTENDED"), n("EXTADDCOST"), n("COMPLETION")},
           {{"RCPHSEQ", "RCPHSEQ"}}}}},
        // Inventory adjustments: number, description, reference, switch; lines:
        // item, location, type, amount, account (the fields posting writes).
        {"adjustments", "IC0120", {f(3), f(4), f(8), f(11)}, "inventory adjustments",
         {{"IC0110", {f(3), f(5), f(6), f(10), f(12)}, {{"SEQUENCENO", "SEQUENCENO"}}}}},
        {"invoices", "AP0021",
         {f(1), f(2), f(3), f(11), f(4), f(126), f(98), f(100), f(32), f(153)},
         "payables invoices",
         {{"AP0022", {f(3), f(34), f(37)}, {{"CNTBTCH", "CNTBTCH"}, {"CNTITEM", "CNTITEM"}}}}},
        // Location costs: item, location, standard, most recent, last, average, replacement.
        {"costs", "IC0290", {f(1), f(2), f(20), f(28), f(29), f(30), f(31)}, "location costs", {}},
        // Item prices: currency, item, price list, cost base, markup, price, price unit.
        {"prices", "IC0480", {f(2), f(3), f(1), f(14), f(30), f(60), f(61)}, "item prices", {}},
    };
    return table;
}

// Fields are copied: the rows outlive the views they were read from.
using Row = std::vector<std::pair<FieldInfo, std::string>>;

struct Record {
    Row values;
    std::vector<Row> lines;
};

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool numeric(const FieldInfo& f) {
    return f.type == KV_TYPE_DECIMAL || f.type == KV_TYPE_INT16 || f.type == KV_TYPE_INT32 ||
           f.type == KV_TYPE_UNSIGNED || f.type == KV_TYPE_BOOL || f.type == KV_TYPE_REAL;
}

std::string jsonRow(const Row& row) {
    std::string out = "{";
    for (size_t i = 0; i < row.size(); ++i) {
        const auto& [field, text] = row[i];
        out += (i ? ", " : "") + jsonString(field.name) + ": " +
               (numeric(field) && !text.empty() ? text : jsonString(text));
    }
    return out;
}

// The columns of a view resolved to its fields; why names a missing one.
bool resolve(ViewClient& view, const std::vector<Column>& columns, std::vector<FieldInfo>& out,
             std::string& why) {
    for (const Column& c : columns) {
        const FieldInfo* fi = c.name ? view.field(c.name) : view.field(c.number);
        if (!fi) {
            why = "The view " + view.viewId() + " has no field " +
                  (c.name ? std::string(c.name) : "number " + std::to_string(c.number)) +
                  "; its module is older than this lxadmin.";
            return false;
        }
        out.push_back(*fi);
    }
    return true;
}

bool readRow(ViewClient& view, const std::vector<FieldInfo>& fields, Row& row, KvStatus& st) {
    row.clear();
    for (const FieldInfo& fi : fields) {
        std::string v = view.get(fi.number, &st);
        if (kvStatusStops(st)) return false;
        row.emplace_back(fi, v);
    }
    return true;
}

std::string quoted(const std::string& v) {
    std::string out = "\"";
    for (char c : v) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

void printTable(const std::vector<FieldInfo>& heads, const std::vector<Row>& rows, const std::string& indent) {
    std::vector<size_t> width;
    for (const FieldInfo& h : heads) width.push_back(h.name.size());
    for (const Row& r : rows)
        for (size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], r[i].second.size());
    auto line = [&](auto cell) {
        std::string out = indent;
        for (size_t i = 0; i < heads.size(); ++i) {
            std::string c = cell(i);
            const bool right = numeric(heads[i]);
            std::string pad(width[i] - c.size(), ' ');
            out += (i ? "  " : "") + (right ? pad + c : c + (i + 1 < heads.size() ? pad : ""));
        }
        std::cout << out << "\n";
    };
    line([&](size_t i) { return heads[i].name; });
    for (const Row& r : rows) line([&](size_t i) { return r[i].second; });
}

}  // namespace

int showPosting(const Invocation& inv) {
    const std::string& word = inv.operands[1];
    const ShowKind* kind = nullptr;
    for (const ShowKind& k : kinds())
        if (word == k.word) kind = &k;
    if (!kind) {
        std::string known;
        for (const ShowKind& k : kinds()) known += (known.empty() ? "" : ", ") + std::string(k.word);
        finish({KV_INVALID_ARGUMENT, "Cannot show \"" + word + "\"; say one of " + known + "."}, "");
        return kExitUsage;
    }
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    kv::site::CompanyRecord company;
    kv::site::Outcome o = site->findCompany(inv.operands[0], company);
    if (!o.ok()) return finish(o, "");
    site.reset();
    KvSession* session = nullptr;
    o = signOnAdmin(inv.site, company.id, session, commandUser(inv));
    if (!o.ok()) return finish(o, "");

    std::vector<Record> records;
    std::vector<FieldInfo> heads, lineHeads;
    std::string why;
    {
        ViewClient view(session, kind->viewId);
        std::unique_ptr<ViewClient> lines;
        if (!kind->lines.empty()) lines = std::make_unique<ViewClient>(session, kind->lines[0].viewId);
        KvStatus st = KV_OK;
        if (!view.ok()) why = view.why();
        else if (lines && !lines->ok()) why = lines->why();
        else if (resolve(view, kind->columns, heads, why) &&
                 (!lines || resolve(*lines, kind->lines[0].columns, lineHeads, why))) {
            st = view.browse("");
            Record rec;
            while (!kvStatusStops(st) && view.fetch(st) && readRow(view, heads, rec.values, st)) {
                rec.lines.clear();
                if (lines) {
                    std::string filter;
                    for (const auto& [mine, theirs] : kind->lines[0].link)
                        filter += (filter.empty() ? "" : " AND ") + std::string(mine) + " = " +
                                  quoted(view.get(theirs));
                    st = lines->browse(filter);
                    Row line;
                    while (!kvStatusStops(st) && lines->fetch(st) && readRow(*lines, lineHeads, line, st))
                        rec.lines.push_back(line);
                }
                records.push_back(rec);
            }
            if (kvStatusStops(st))
                why = "Reading the " + std::string(kind->what) + " failed (status " + std::to_string(st) +
                      "): " + takeErrors(session);
        }
    }
    kvSignOff(session);
    if (!why.empty()) return finish({KV_DB_ERROR, why}, "");

    if (inv.has("--json")) {
        std::cout << "[";
        for (size_t i = 0; i < records.size(); ++i) {
            std::cout << (i ? ",\n " : "\n ") << jsonRow(records[i].values);
            if (!kind->lines.empty()) {
                std::cout << ", \"lines\": [";
                for (size_t j = 0; j < records[i].lines.size(); ++j)
                    std::cout << (j ? ", " : "") << jsonRow(records[i].lines[j]) << "}";
                std::cout << "]";
            }
            std::cout << "}";
        }
        std::cout << (records.empty() ? "]\n" : "\n]\n");
        return kExitOk;
    }
    std::cout << "Company " << company.id << ": " << records.size() << " " << kind->what << "\n";
    if (records.empty()) return kExitOk;
    if (kind->lines.empty()) {
        std::vector<Row> rows;
        for (const Record& r : records) rows.push_back(r.values);
        printTable(heads, rows, "  ");
        return kExitOk;
    }
    for (const Record& r : records) {
        std::cout << "\n";
        printTable(heads, {r.values}, "  ");
        if (r.lines.empty()) std::cout << "    (no lines)\n";
        else printTable(lineHeads, r.lines, "    ");
    }
    return kExitOk;
}

}  // namespace lxadmin
