// lxadmin demo DIR: builds a complete demo site in one command, from the
// tables of demo_data.cpp.  Each kind of record is written the way its owner
// expects: the site and company through lxadmin's own commands, company
// services through their C++ interface, the other modules' records through
// their internal APIs, and the landed-cost module's records (options, item
// rates, price lists) and the one receipt through the views.  Any failure
// removes the new site folder again, so nothing half built is left.
#include <filesystem>
#include <iostream>

#include "ap_data.h"
#include "commands.h"
#include "company/company_store.h"
#include "company_db.h"
#include "demo_bills.h"
#include "demo_data.h"
#include "ic_data.h"
#include "po_data.h"
#include "site/names.h"
#include "site/private_files.h"
#include "view_client.h"

namespace lxadmin {

namespace {

using kv::site::Outcome;
namespace fs = std::filesystem;

// A step that stopped with KV_OK would otherwise read as success, so it is reported as
// KV_DB_ERROR; the outcome never comes back ok.
Outcome refused(KvStatus status, const std::string& what) {
    return {status == KV_OK ? static_cast<KvStatus>(KV_DB_ERROR) : status, what};
}

// A view step that stopped: its status and the session's messages.
Outcome viewFailure(KvSession* session, const std::string& doing, KvStatus status, const ViewClient& view) {
    // The session's own error messages take precedence; the view's reason is used only when the
    // session has none.
    std::string detail = takeErrors(session);
    if (detail.empty()) detail = view.why();
    return refused(status, doing + " failed (status " + std::to_string(status) + ")" +
                               (detail.empty() ? "." : ": " + detail));
}

// Writes the demo company's records over one signed-on session and the company link it carries;
// each method stops at the first record that fails and answers its outcome, or an empty outcome
// when all were written.
class Builder {
public:
    // The session is not owned here; its sign-off is left to the caller, and link_ stays the
    // session's link for the Builder's whole life.
    explicit Builder(KvSession* session) : session_(session), link_(session->companyLink) {}

    Outcome companyServices() {
        // All currencies are written before any exchange rate, and every rate is put against
        // demo::kHomeCurrency.
        for (const auto& c : demo::currencies()) {
            auto o = kv::company::putCurrency(link_, {c.code, c.description, static_cast<int16_t>(c.decimals)});
            if (!o.ok()) return {o.status, o.message};
        }
        for (const auto& r : demo::rates()) {
            auto o = kv::company::putRate(link_, {demo::kHomeCurrency, r.type, r.source, r.date, r.rate,
                                                  static_cast<int16_t>(r.divide ? KV_RATE_DIVIDE : KV_RATE_MULTIPLY)});
            if (!o.ok()) return {o.status, o.message};
        }
        return {};
    }

    Outcome vendors() {
        for (const auto& v : demo::vendors()) {
            std::string problem;
            KvStatus s = ap::createVendor(link_, {{"VENDORID", v.id}, {"VENDNAME", v.name}, {"CURNCODE", v.currency},
                                                  {"SWACTV", v.active ? "1" : "0"}},
                                          &problem);
            // Only a status that kvStatusStops flags ends the loop; any other status lets the next
            // vendor be added.
            if (kvStatusStops(s)) return refused(s, "Adding vendor " + std::string(v.id) + " failed: " + problem);
        }
        return {};
    }

    Outcome inventory() {
        std::string problem;
        // problem is captured by reference, so the message reported is the one left by the call
        // that just failed.
        auto failed = [&](KvStatus s, const std::string& what) {
            return refused(s, what + " failed: " + problem);
        };
        for (const auto& i : demo::items()) {
            KvStatus s = ic::createItem(link_, {{"ITEMNO", i.item}, {"DESC", i.description}, {"STOCKUNIT", i.stockUnit},
                                                {"UNITWGT", i.unitWeight}, {"WEIGHTUNIT", "KG"},
                                                {"CATEGORY", i.category}, {"DEFPRICLST", i.defaultPriceList}},
                                        &problem);
            if (kvStatusStops(s)) return failed(s, "Adding item " + std::string(i.item));
        }
        // Units, prices and location costs all come after every item has been added.
        for (const auto& u : demo::units())
            if (KvStatus s = ic::setUnit(link_, u.item, u.unit, u.factor, &problem); kvStatusStops(s))
                return failed(s, "Adding unit " + std::string(u.unit) + " of item " + u.item);
        for (const auto& p : demo::prices()) {
            KvStatus s = ic::setPrice(link_, p.currency, p.item, p.priceList,
                                      {{"MARKUPCOST", p.cost}, {"MARKUP", p.markup}, {"UNITPRICE", p.price},
                                       {"PRICEUNIT", unitOf(p.item)}},
                                      &problem);
            if (kvStatusStops(s)) return failed(s, "Adding price list " + std::string(p.priceList) + " of " + p.item);
        }
        for (const auto& c : demo::locationCosts()) {
            KvStatus s = ic::setLocationCost(link_, c.item, demo::kLocation,
                                             {{"QTYONHAND", c.onHand}, {"TOTALCOST", c.totalCost},
                                              {"STDCOST", c.standard}, {"RECENTCOST", c.recent},
                                              {"LASTCOST", c.last}, {"REPLCOST", c.replacement}},
                                             &problem);
            if (kvStatusStops(s)) return failed(s, "Setting the cost of " + std::string(c.item));
        }
        return {};
    }

    // The options record through LX0150, as the options screen would store it.
    Outcome options() {
        ViewClient view(session_, "LX0150");
        if (!view.ok()) return refused(KV_VIEW_NOT_BOUND, view.why());
        // The record under key LXOPT is read first and then updated rather than inserted, so it
        // must already be there when this runs.
        KvStatus s = view.init();
        if (!kvStatusStops(s)) s = view.put("OPTKEY", "LXOPT");
        if (!kvStatusStops(s)) s = view.read();
        if (kvStatusStops(s)) return viewFailure(session_, "Reading the options record", s, view);
        for (const auto& [name, value] : demo::options())
            if (s = view.put(name, value); kvStatusStops(s))
                return viewFailure(session_, std::string("Setting option ") + name, s, view);
        s = view.update();
        return kvStatusStops(s) ? viewFailure(session_, "Storing the options record", s, view) : Outcome{};
    }

    // Item rates through LX0200 with their price lists pending in the
    // composed LX0303; the rate's insert stores both.
    Outcome itemRates() {
        ViewClient rates(session_, "LX0200"), lists(session_, "LX0303");
        if (!rates.ok()) return refused(KV_VIEW_NOT_BOUND, rates.why());
        if (!lists.ok()) return refused(KV_VIEW_NOT_BOUND, lists.why());
        // Each view is composed with the other, rates with the lists in its first slot and an
        // empty second slot, so that a price list inserted into lists stays pending until the
        // rate's insert.
        KvStatus s = rates.compose({&lists, nullptr});
        if (!kvStatusStops(s)) s = lists.compose({&rates});
        if (kvStatusStops(s)) return viewFailure(session_, "Composing the item rate views", s, rates);
        for (const auto& r : demo::itemRates()) {
            const std::string item = r.item;
            // Once s stops, every following put is skipped, and the single check after the puts
            // reports the first failure.
            s = rates.init();
            for (const auto& [name, value] : Fields{{"ITEMNO", r.item}, {"FMTITEMNO", r.item},
                                                    {"DESC", descriptionOf(r.item)}})
                if (!kvStatusStops(s)) s = rates.put(name, value);
            for (const auto& [name, value] : r.rates)
                if (!kvStatusStops(s)) s = rates.put(name, value);
            if (kvStatusStops(s)) return viewFailure(session_, "Entering the rates of " + item, s, rates);
            for (const auto& pl : r.priceLists) {
                s = lists.init();
                for (const auto& [name, value] :
                     Fields{{"ITEMNO", r.item}, {"FMTITEMNO", r.item}, {"PRICELIST", pl.priceList},
                            {"CURRENCY", pl.currency}, {"PRICDESC", pl.description},
                            {"DEFPRLST", pl.isDefault}, {"UPDATED", pl.updated}})
                    if (!kvStatusStops(s)) s = lists.put(name, value);
                if (!kvStatusStops(s)) s = lists.insert();
                if (kvStatusStops(s))
                    return viewFailure(session_, "Adding price list " + std::string(pl.priceList) + " of " + item, s,
                                       lists);
            }
            // The rate is inserted only after all of its price lists have been put and inserted
            // into the composed view.
            s = rates.insert();
            if (kvStatusStops(s)) return viewFailure(session_, "Storing the rates of " + item, s, rates);
        }
        return {};
    }

    Outcome orders() {
        for (const auto& o : demo::orders()) {
            po::OrderHeaderValues h;
            h.number = o.number;
            h.vendor = o.vendor;
            // The name is looked up in the demo vendors and is empty for a vendor not listed
            // there.
            h.vendorName = vendorName(o.vendor);
            h.description = o.description;
            h.date = o.date;
            h.type = o.type;
            h.onHold = o.state == demo::OrderState::OnHold;
            h.currency = o.currency;
            h.rate = o.rate;
            h.rateOperation = static_cast<int16_t>(o.rateOperation);
            std::vector<po::OrderLineValues> lines;
            for (const auto& l : o.lines)
                lines.push_back({l.item, demo::kLocation, descriptionOf(l.item), std::string("V-") + l.item, l.unit,
                                 l.factor, l.quantity, l.unitCost});
            int64_t key = 0;
            KvStatus s = po::createOrder(link_, h, lines, &key);
            if (kvStatusStops(s))
                return refused(s, "Adding purchase order " + std::string(o.number) + " failed: " + takeErrors(session_));
            // Only orders marked Complete are received in full; OnHold orders carry the hold flag,
            // and Open orders are left untouched for freight bills.
            if (o.state == demo::OrderState::Complete)
                if (Outcome r = receiveInFull(o); !r.ok()) return r;
        }
        return {};
    }

private:
    using Fields = demo::Fields;

    // The three lookups scan the demo tables linearly and answer an empty text when nothing
    // matches.
    static const char* descriptionOf(const std::string& item) {
        for (const auto& i : demo::items())
            if (item == i.item) return i.description;
        return "";
    }
    static const char* unitOf(const std::string& item) {
        for (const auto& i : demo::items())
            if (item == i.item) return i.stockUnit;
        return "";
    }
    static const char* vendorName(const std::string& id) {
        for (const auto& v : demo::vendors())
            if (id == v.id) return v.name;
        return "";
    }

    // Receives every open line of an order in full through the receipt views,
    // composed as posting composes them; the order becomes complete.
    Outcome receiveInFull(const demo::OrderRow& o) {
        // The position of each ID matters: the references below are bound by index, so the first
        // ID becomes rcph, the second rcpl, and so on.
        const char* ids[] = {"PO0700", "PO0710", "PO0695", "PO0718", "PO0714", "PO0699",
                             "PO0705", "PO0703", "PO0696", "PO0717", "PO0721", "PO0719"};
        std::vector<std::unique_ptr<ViewClient>> v;
        for (const char* id : ids) {
            v.push_back(std::make_unique<ViewClient>(session_, id));
            if (!v.back()->ok()) return refused(KV_VIEW_NOT_BOUND, v.back()->why());
        }
        ViewClient &rcph = *v[0], &rcpl = *v[1], &pla = *v[2], &rcpv = *v[3], &rcpa = *v[4], &proc = *v[5],
                   &rcpo = *v[6], &rcpc = *v[7], &pat = *v[8], &lcmt = *v[9], &vopt = *v[10], &aopt = *v[11];
        // Each view is composed with its list of views by position; a nullptr leaves that slot
        // empty so the later entries keep their places.
        const std::pair<ViewClient*, std::vector<const ViewClient*>> compose[] = {
            {&rcph, {&pla, &rcpl, &rcpv, &rcpa, &proc, &rcpo, &rcpc, &pat}},
            {&rcpl, {&rcph, &pla, &proc, nullptr, nullptr, &lcmt}},
            {&pla, {&rcph, &rcpl}},
            {&rcpv, {&rcph, &rcpa, &proc, &vopt}},
            {&rcpa, {&rcpv, &proc, &rcph, nullptr, nullptr, &aopt, &pat}},
            {&proc, {&rcph, &pla, &rcpl, &rcpa, &rcpv, &rcpo, &pat}},
            {&rcpo, {&rcph, &proc}},
            {&rcpc, {&rcph}},
            {&pat, {&rcpa, &rcpv, &rcph, &proc, nullptr}},
            {&lcmt, {&rcpl}},
            {&vopt, {&rcpv}},
            {&aopt, {&rcpa}},
        };
        // Every view is composed before any receipt data is entered, and the first composition
        // that stops ends the receipt.
        for (const auto& [view, slots] : compose)
            if (KvStatus s = view->compose(slots); kvStatusStops(s))
                return viewFailure(session_, "Composing the receipt view " + view->viewId(), s, *view);
        const std::string doing = "Receiving purchase order " + std::string(o.number);
        // A new receipt, its lines loaded with what is outstanding (process 4),
        // totalled (10), stored, then the after-receipt step (17010, 2).
        KvStatus s = rcph.order(0);
        if (!kvStatusStops(s)) s = rcph.put("RCPHSEQ", "0", false);
        if (!kvStatusStops(s)) s = rcph.init();
        if (!kvStatusStops(s)) s = rcph.put("VDCODE", o.vendor);
        if (!kvStatusStops(s)) s = rcph.put("PONUMBER", o.number);
        // The order number goes to the process view as well as to the header, because the process
        // commands load the outstanding lines from it.
        if (!kvStatusStops(s)) s = proc.put("PONUMBER", o.number);
        if (!kvStatusStops(s)) s = process(proc, "0", "4");
        if (!kvStatusStops(s)) s = process(proc, "0", "10");
        if (!kvStatusStops(s)) s = rcph.insert();
        if (!kvStatusStops(s)) s = process(proc, "17010", "2");
        return kvStatusStops(s) ? viewFailure(session_, doing, s, rcph) : Outcome{};
    }

    // Sets FUNCTION, then PROCESSCMD, then runs the process, and answers the first status that
    // stops, so a failed put never runs the process.
    static KvStatus process(ViewClient& proc, const char* function, const char* command) {
        KvStatus s = proc.put("FUNCTION", function, false);
        if (!kvStatusStops(s)) s = proc.put("PROCESSCMD", command, false);
        return kvStatusStops(s) ? s : proc.process();
    }

    // Borrowed from the caller and signed off by buildCompanyData.
    KvSession* session_;
    KvLink link_;
};

// The security group of the demo user.
Outcome demoUser(kv::site::Site& site) {
    // The user is added with std::nullopt for its password; the group and the assignment are added
    // only if each step before them succeeded.
    Outcome o = site.addUser(demo::kUser, std::nullopt);
    if (o.ok()) o = site.addGroup(demo::kCompany, demo::kGroup, "LX", demo::groupResources());
    if (o.ok()) o = site.assignUser(demo::kCompany, demo::kUser, demo::kGroup);
    return o;
}

Outcome buildCompanyData(const std::string& dir) {
    KvSession* session = nullptr;
    // Once the sign-on succeeds, the session is signed off at the end whether the steps succeed or
    // fail.
    Outcome o = signOnAdmin(dir, demo::kCompany, session);
    if (!o.ok()) return o;
    Builder b(session);
    // Pairs each Builder step with the count printed after it; a count of 0 prints the description
    // without a number.
    struct Step {
        const char* what;
        Outcome (Builder::*run)();
        size_t count;
    };
    const Step steps[] = {
        {"currencies and exchange rates", &Builder::companyServices, demo::currencies().size() + demo::rates().size()},
        {"vendors", &Builder::vendors, demo::vendors().size()},
        {"items (with units, prices and location costs)", &Builder::inventory, demo::items().size()},
        {"options record of the landed-cost module", &Builder::options, 1},
        {"item rates (with their price lists)", &Builder::itemRates, demo::itemRates().size()},
        {"purchase orders", &Builder::orders, demo::orders().size()},
    };
    for (const Step& s : steps) {
        // The first step that fails ends the loop, so its line is never printed and no later step
        // or freight bill runs.
        o = (b.*s.run)();
        if (!o.ok()) break;
        std::cout << "  " << (s.count ? std::to_string(s.count) + " " : "") << s.what << "\n";
    }
    // Freight bills last: they are entered over the orders, rates and prices.
    if (o.ok()) o = enterDemoBills(session, dir);
    if (o.ok()) std::cout << "  " << demo::freightBills().size() << " freight bills (entered, not posted)\n";
    kvSignOff(session);
    return o;
}

// Builds the demo into the new site in work (which becomes dir), its company
// on the PostgreSQL database postgres when one is given; answers the exit code.
int buildDemoIn(const std::string& work, const std::string& dir, const std::string& postgres) {
    // Only reports the failure; removing the work folder and any server data is left to demoBuild.
    auto abandon = [&](const Outcome& o) {
        return finish({o.status, o.message + " The demo site was not built; nothing is left in " + dir + "."}, "");
    };
    std::cout << "Building the demo site in " << dir << "\n";
    // shownSite is dir, so the messages companyCreate prints name the final folder and not the
    // work folder.
    Invocation create;
    create.site = work;
    create.shownSite = dir;
    create.operands = {demo::kCompany};
    create.options = {{"--name", demo::kCompanyName}, {"--home-currency", demo::kHomeCurrency}};
    if (!postgres.empty()) create.options["--postgres"] = postgres;
    // The company is created without --activate, and the module is activated by the separate call
    // that follows.
    if (companyCreate(create) != kExitOk)
        return abandon({KV_DB_ERROR, "Company " + std::string(demo::kCompany) + " could not be created."});
    if (activateCompany(work, demo::kCompany) != kExitOk)
        return abandon({KV_DB_ERROR, "The landed-cost module could not be activated."});
    std::cout << "Company " << demo::kCompany << " holds:\n";
    if (Outcome o = buildCompanyData(work); !o.ok()) return abandon(o);
    {
        // The site is opened in its own scope, so it is closed again before the summary is
        // printed.
        std::unique_ptr<kv::site::Site> site;
        Outcome o = kv::site::Site::open(work, site);
        if (o.ok()) o = demoUser(*site);
        if (!o.ok()) return abandon(o);
    }
    std::string ready;
    // The Open orders are joined with ", ", so two open orders A and B read "A, B".
    for (const auto& o : demo::orders())
        if (o.state == demo::OrderState::Open) ready += (ready.empty() ? "" : ", ") + std::string(o.number);
    std::cout << "\nOrders ready for a freight bill: " << ready << ".\n"
              << "Sign on to company " << demo::kCompany << " of site " << dir << " as ADMIN (no password, "
              << "site administrator) or as " << demo::kUser << " (no password; group " << demo::kGroup
              << ": LXFBC, LXMAINTAIN, LXIMPORT, LXEXPORT).\n"
              << "See what posting stored with \"lxadmin show " << dir << " " << demo::kCompany
              << " receipts|adjustments|invoices|costs|prices\".\n";
    return kExitOk;
}

// A demo that is abandoned takes back what it made on a PostgreSQL server
// (a SQLite company goes with the site's folder).
void forgetServerData(const std::string& work) {
    // Only a company on PostgreSQL is undone, and any failure while opening or undoing is ignored,
    // because the folder itself is removed anyway.
    std::unique_ptr<kv::site::Site> site;
    kv::site::CompanyRecord company;
    if (kv::site::Site::open(work, site).ok() && site->findCompany(demo::kCompany, company).ok() &&
        company.backend == kv::site::kBackendPostgres)
        undoCompanyCreation(*site, company);
}

}  // namespace

int demoBuild(const Invocation& inv) {
    const std::string& dir = inv.site;
    std::error_code ec;
    // The demo never builds into a folder that already exists, whatever it holds.
    if (fs::exists(dir, ec))
        return finish({KV_DUPLICATE_KEY, "The folder " + dir +
                                             " exists already. The demo builds a new site: give a folder that does not exist."},
                      "");
    // The demo site is built in a folder of its own beside DIR and renamed to
    // DIR when complete: a failed or killed demo leaves no DIR, and what a
    // killed one left beside it goes when the demo runs again.
    fs::path target = fs::path(dir).lexically_normal();
    // A trailing slash leaves an empty file name after lexically_normal, so the parent is taken:
    // "demo-site/" becomes "demo-site".
    if (!target.has_filename()) target = target.parent_path();  // "demo-site/"
    // Leftovers from an earlier killed demo beside the target are removed before a new work folder
    // is made.
    kv::site::removeInterruptedBuilds(target.string());
    std::string work;
    if (std::string why = kv::site::makePrivateTempFolder(target.string(), work); !why.empty())
        return finish({KV_INVALID_ARGUMENT, why + " Check that the folder above " + dir + " is writable."}, "");
    // Unlike the reporter in buildDemoIn, this one also removes the work folder and any server
    // data before reporting.
    auto abandon = [&](const Outcome& o) {
        forgetServerData(work);
        fs::remove_all(work, ec);
        return finish({o.status, o.message + " The demo site was not built; nothing is left in " + dir + "."}, "");
    };
    {
        // Passwords are not required on the demo site: ADMIN and CLERK sign on without one.
        std::unique_ptr<kv::site::Site> site;
        // The site is created in its own scope and closed again before buildDemoIn reopens it by
        // path.
        Outcome o = kv::site::Site::create(work, site);
        if (!o.ok()) return abandon(o);
    }
    const std::string postgres = inv.has("--postgres") ? inv.options.at("--postgres") : "";
    // buildDemoIn has already reported its failure, so only the cleanup is done here and its exit
    // code is passed on, with no second message.
    if (int built = buildDemoIn(work, dir, postgres); built != kExitOk) {
        forgetServerData(work);
        fs::remove_all(work, ec);
        return built;
    }
    bool exists = false;
    // The finished work folder gets the target's name only now; if that fails, the work folder and
    // any server data are removed.
    if (std::string why = kv::site::publishFolder(work, target.string(), exists); !why.empty())
        return abandon({KV_DUPLICATE_KEY, why});
    std::cout << "\nThe demo site is ready in " << dir << ".\n";
    return kExitOk;
}

}  // namespace lxadmin
