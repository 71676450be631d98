// The posting tests' fixture (see posting_fixture.h).
#include "posting_fixture.h"

#include <map>

#include "exact.h"
#include "filter_text.h"

#include <cstdlib>
#include <memory>

#include "kestav/session.h"
#include "run_program.h"

namespace posttest {

using kv::ui::KestavView;

// Returns the first matching entry, or an empty QString when the name is absent.
QString valueOf(const Values& values, const QString& name) {
    for (const auto& [n, v] : values)
        if (n == name) return v;
    return {};
}

// Works on a copy. It replaces the first entry with that name in place, keeping its position and
// so the order of the puts, and otherwise appends. For example, with(header, "DUTYVEND", "")
// blanks the vendor where kVendors put it.
Values with(Values values, const QString& name, const QString& value) {
    for (auto& [n, v] : values)
        if (n == name) {
            v = value;
            return values;
        }
    values.emplace_back(name, value);
    return values;
}

// KV_BIN_DIR is fixed when the tests are compiled.
std::string binDir() { return KV_BIN_DIR; }

namespace {

// The demo site every test copies, built once per program.
const fs::path& templateSite() {
    // A function-local static, so lxadmin demo runs once per program, on first use. If mkdtemp
    // fails, a fixed path is used. A failed build is recorded, but the path is still returned.
    static const fs::path made = [] {
        char pattern[] = "/tmp/posting-demo-XXXXXX";
        const fs::path dir = mkdtemp(pattern) ? fs::path(pattern) : fs::path("/tmp/posting-demo");
        const kvtest::Ran r = kvtest::runProgram(dir, {binDir() + "/lxadmin", "demo", (dir / "site").string()});
        if (r.exit != 0) ADD_FAILURE() << "lxadmin demo failed: " << r.err;
        return dir / "site";
    }();
    return made;
}

// An ASSERT here returns from put only, so the caller goes on after a missing field has failed the
// test.
void put(KestavView& v, const QString& name, const QString& value) {
    kv::ui::KestavField* f = v.fields()->Item(name);
    ASSERT_NE(f, nullptr) << v.viewId().toStdString() << " has no field " << name.toStdString();
    f->setValue(value);
}

}  // namespace

PostingSite::PostingSite() {
    ::setenv("KESTAV_SESSION_DATE", "20261213", 1);
    char pattern[] = "/tmp/posting-test-XXXXXX";
    root = mkdtemp(pattern);
    site = root / "site";
    fs::copy(templateSite(), site, fs::copy_options::recursive);
    KvSession* raw = nullptr;
    // On failure, session and link stay null, and every later call through link would fail.
    if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &raw) != 0) {
        ADD_FAILURE() << "sign-on to the demo site failed";
        return;
    }
    session = std::make_unique<kv::ui::KestavSession>(raw, QString::fromStdString(site.string()), true);
    link = session->OpenDBLink(1, 0);
}

// The link came from the session, so it is deleted first. The error_code overload keeps a failed
// removal from throwing in a destructor.
PostingSite::~PostingSite() {
    delete link;
    session.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Composes bill header, orders and lines with one another before any Insert. Each record starts
// with Init so values from the previous record do not carry over. Each order's lines are inserted
// before the order itself. Totals are added up only after everything is stored.
void PostingSite::storeBill(const BillSpec& bill) {
    std::unique_ptr<KestavView> bc(link->OpenView(QStringLiteral("LX0300")));
    std::unique_ptr<KestavView> bh(link->OpenView(QStringLiteral("LX0301")));
    std::unique_ptr<KestavView> bl(link->OpenView(QStringLiteral("LX0302")));
    bc->Compose({bh.get()});
    bh->Compose({bc.get(), bl.get()});
    bl->Compose({bh.get()});
    bc->Init();
    // FREIGHTNO is put before the given values, so the BillSpec's header cannot change the bill
    // number first.
    put(*bc, QStringLiteral("FREIGHTNO"), bill.number);
    for (const auto& [n, v] : bill.header) put(*bc, n, v);
    bc->Insert();
    for (const OrderSpec& o : bill.orders) {
        bh->Init();
        put(*bh, QStringLiteral("FREIGHTNO"), bill.number);
        put(*bh, QStringLiteral("PONUMBER"), o.number);
        for (const auto& [n, v] : o.values) put(*bh, n, v);
        for (const Values& line : o.lines) {
            bl->Init();
            put(*bl, QStringLiteral("FREIGHTNO"), bill.number);
            put(*bl, QStringLiteral("PONUMBER"), o.number);
            for (const auto& [n, v] : line) put(*bl, n, v);
            bl->Insert();
        }
        bh->Insert();  // stores the order's pending lines with it
    }
    addUpTotals(bill);
}

// Reads the order by PONUMBER under key order 1, then keys the line by the header's field 1 and
// the line number. The line is updated before its header.
void PostingSite::changeOrderLine(const QString& po, int line, const Values& values) {
    std::unique_ptr<KestavView> oh(link->OpenView(QStringLiteral("PO0620")));
    std::unique_ptr<KestavView> ol(link->OpenView(QStringLiteral("PO0630")));
    oh->Compose({nullptr, ol.get()});
    ol->Compose({oh.get()});
    oh->setOrder(1);
    put(*oh, QStringLiteral("PONUMBER"), po);
    ASSERT_TRUE(oh->Read()) << po.toStdString();
    put(*ol, QStringLiteral("PORHSEQ"), oh->fieldValue(1).toString());
    put(*ol, QStringLiteral("PORLREV"), QString::number(line));
    ASSERT_TRUE(ol->Read()) << po.toStdString() << " line " << line;
    for (const auto& [n, v] : values) put(*ol, n, v);
    ol->Update();
    oh->Update();
}

// The orders' totals as the sums of their stored lines, and the bill's
// all-order totals as the sums of its orders (what the screen stores with a
// bill), except those the BillSpec names: a stored bill then adds up.
void PostingSite::addUpTotals(const BillSpec& bill) {
    using kv::screen::calc::Exact;
    using kv::screen::calc::exactOf;
    using kv::screen::calc::exactText;
    // Each pair is an order total and the line field it sums.
    const std::pair<QString, QString> orderTotals[] = {
        {"POVOLUME", "TOTALVOL"},  {"POWEIGHT", "TOTALWGT"}, {"POFREIGHT", "TOTALFRGHT"}, {"POCHARGES", "ADDEXTNCST"},
        {"PODUTY", "TOTALDUTY"},   {"POINSUR", "TOTALINSUR"}, {"POEXCISE", "TOTALETAX"}};
    auto given = [](const Values& values, const QString& name) {
        for (const auto& [n, v] : values)
            if (n == name) return true;
        return false;
    };
    // Added up from what each order holds after its update, so a value given in the BillSpec
    // counts instead of the computed one.
    Exact allVolume = 0, allWeight = 0, allAmount = 0;
    std::unique_ptr<KestavView> bh(link->OpenView(QStringLiteral("LX0301")));
    for (const OrderSpec& o : bill.orders) {
        std::map<QString, Exact> sums;
        for (const FieldRecord& l :
             records(QStringLiteral("LX0302"),
                     kv::ui::filter_text::allOf({kv::ui::filter_text::equals(QStringLiteral("FREIGHTNO"), bill.number),
                                                 kv::ui::filter_text::equals(QStringLiteral("PONUMBER"), o.number)}))) {
            for (const auto& [total, field] : orderTotals) sums[total] += exactOf(l.text(field.toLatin1().constData()));
            for (const char* f : {"TOTALFRGHT", "ADDEXTNCST", "TOTALDUTY", "TOTALINSUR", "TOTALETAX"})
                sums[QStringLiteral("POAMOUNT")] += exactOf(l.text(f));
        }
        put(*bh, QStringLiteral("FREIGHTNO"), bill.number);
        put(*bh, QStringLiteral("PONUMBER"), o.number);
        // An order that is not stored is skipped and adds nothing to the bill's totals.
        if (!bh->Read()) continue;
        for (const auto& [name, sum] : sums)
            if (!given(o.values, name)) put(*bh, name, exactText(sum, name == "POVOLUME" || name == "POWEIGHT" ? 4 : 3));
        bh->Update();
        allVolume += exactOf(bh->fieldValue(bh->engine()->field(QStringLiteral("POVOLUME"))->number).toString());
        allWeight += exactOf(bh->fieldValue(bh->engine()->field(QStringLiteral("POWEIGHT"))->number).toString());
        allAmount += exactOf(bh->fieldValue(bh->engine()->field(QStringLiteral("POAMOUNT"))->number).toString());
    }
    // Called once, after all the orders' updates.
    bh->Post();
    std::unique_ptr<KestavView> bc(link->OpenView(QStringLiteral("LX0300")));
    put(*bc, QStringLiteral("FREIGHTNO"), bill.number);
    // A bill that is not stored gets no totals.
    if (!bc->Read()) return;
    const std::pair<QString, std::pair<Exact, int>> billTotals[] = {
        {"ALLPOVOL", {allVolume, 4}}, {"ALLPOWGT", {allWeight, 4}}, {"ALLPOAMT", {allAmount, 3}}};
    // For billA, ALLPOVOL is 2.4200 + 0.1476 = 2.5676.
    for (const auto& [name, total] : billTotals)
        if (!given(bill.header, name)) put(*bc, name, exactText(total.first, total.second));
    bc->Update();
}

// Copies every field of each matching row into a FieldRecord by name. An empty filter gives every
// row.
std::vector<FieldRecord> PostingSite::records(const QString& viewId, const QString& filter) {
    std::unique_ptr<KestavView> v(link->OpenView(viewId));
    v->Browse(filter, true);
    std::vector<FieldRecord> out;
    for (bool more = v->GoTop(); more; more = v->GoNext()) {
        FieldRecord r;
        for (const kv::ui::FieldMeta& f : v->engine()->fields()) r.fields.insert(f.name, v->engine()->get(f.number));
        out.push_back(std::move(r));
    }
    return out;
}

// Changes the single options record keyed LXOPT, which must already exist.
void PostingSite::setOptions(const Values& values) {
    std::unique_ptr<KestavView> v(link->OpenView(QStringLiteral("LX0150")));
    put(*v, QStringLiteral("OPTKEY"), QStringLiteral("LXOPT"));
    ASSERT_TRUE(v->Read());
    for (const auto& [n, val] : values) put(*v, n, val);
    v->Update();
}

int PostingSite::lxadmin(const std::vector<std::string>& args, std::string* out, std::string* err) {
    std::vector<std::string> argv{binDir() + "/lxadmin"};
    // "DIR" and "CO" are placeholders for the site path and company DEMO. Every other argument
    // passes unchanged.
    for (const std::string& a : args) argv.push_back(a == "DIR" ? site.string() : a == "CO" ? "DEMO" : a);
    const kvtest::Ran r = kvtest::runProgram(root, argv);
    // out and err are optional. Only the exit code is always returned.
    if (out) *out = r.out;
    if (err) *err = r.err;
    return r.exit;
}

}  // namespace posttest
