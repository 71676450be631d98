// Writing the model's records into a site (see site_records.h).
#include "site_records.h"

#include "company/company_store.h"
#include "ic_data.h"
#include "po_data.h"
#include "view_harness.h"

namespace lcmodel::site {

namespace {

// Switches are stored as "1" or "0".
std::string flag(bool b) { return b ? "1" : "0"; }

// A view step: its put or operation status, the view's messages on failure.
class Steps {
public:
    // doing opens the failure reason, naming the whole sequence the steps belong to.
    Steps(KvSession* s, std::string doing) : s_(s), doing_(std::move(doing)) {}
    bool put(vtest::View& v, const std::string& field, const std::string& value) {
        return check(v.put(field, value), "putting " + field + " = \"" + value + "\"");
    }
    bool op(vtest::View& v, int32_t code, const char* what) { return check(v.op(code), what); }
    std::string why() const { return why_; }

private:
    bool check(int16_t status, const std::string& what) {
        // After one step failed, every later step is skipped and why_ keeps the first failure.
        if (!why_.empty()) return false;
        // Status 0, any negative status and 10 are let through; anything else fails the step.
        if (status == 0 || status < 0 || status == 10) return true;
        why_ = doing_ + ": " + what + " answered " + std::to_string(status);
        // The messages the session gathered are taken and added to the reason.
        for (const std::string& m : vtest::TempSite::takeMessages(s_)) why_ += "; " + m;
        return false;
    }
    KvSession* s_;
    std::string doing_, why_;
};

std::string rates(KvSession* s, const Item& it) {
    // Only called for items whose rates are set (see writeCompany).
    const Rates& r = *it.rates;
    vtest::View rv(s, "LX0200"), lv(s, "LX0303");
    Steps st(s, "Storing the rates of " + it.number);
    // The rate view and its price list view are composed with each other; if that fails no step is
    // run.
    if (rv.compose({&lv, nullptr}) != 0 || lv.compose({&rv}) != 0) return "Composing LX0200 and LX0303 failed.";
    st.op(rv, KV_OP_INIT, "Init");
    // The excise switches before the excise price list, which is checked against them.
    const std::pair<std::string, std::string> fields[] = {
        {"ITEMNO", it.number},
        {"FMTITEMNO", it.number},
        {"DESC", it.description},
        {"HOMECURR", r.homeCurrency},
        {"APPLYVOL", flag(r.byVolume)},
        {"UNITWGT", text(r.unitWeight, 4)},
        {"WGTUOM", r.weightUnit},
        {"VOLUME", text(r.volume, 4)},
        {"VOLUOM", r.volumeUnit},
        {"APPLYDUTY", flag(r.dutyPercent)},
        {"DUTY", text(r.duty, 5)},
        {"DUTYBASE", std::to_string(r.dutyBase)},
        {"DUTYBSFRT", flag(r.dutyFreight)},
        {"DUTYBSWRF", flag(r.dutyWharfage)},
        {"DUTYBSDEL", flag(r.dutyDelivery)},
        {"DUTYBSMSC", flag(r.dutyMisc)},
        {"DPRICLIST", r.dutyPriceList},
        {"DUTYAMT", text(r.dutyAmount, 3)},
        {"DUTYUOM", r.dutyUnit},
        {"EXCISEITEM", flag(r.exciseItem)},
        {"APPLYETAX", flag(r.excisePercent)},
        {"EXCISE", text(r.excise, 5)},
        {"EXCISEAMT", text(r.exciseAmount, 3)},
        {"EPRICLIST", r.excisePriceList},
        {"APPLYINSUR", flag(r.insurPercent)},
        {"INSUR", text(r.insur, 5)},
        {"INSURBSDTY", flag(r.insurDuty)},
        {"INSURBSFRT", flag(r.insurFreight)},
        {"INSURBSWRF", flag(r.insurWharfage)},
        {"INSURBSDEL", flag(r.insurDelivery)},
        {"INSURBSMSC", flag(r.insurMisc)},
        {"INSURBSCST", flag(r.insurCost)},
        {"INSURAMT", text(r.insurAmount, 3)},
    };
    // The puts run in array order; after a failed one Steps skips the rest.
    for (const auto& [name, value] : fields) st.put(rv, name, value);
    // Each price list is initialised, filled and inserted on the composed list view before the
    // rate record's own Insert.
    for (const ItemPriceList& l : it.priceLists) {
        st.op(lv, KV_OP_INIT, "Init of a price list");
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"ITEMNO", it.number},
                                          {"FMTITEMNO", it.number},
                                          {"PRICELIST", l.list},
                                          {"CURRENCY", l.currency},
                                          {"PRICDESC", l.list + " " + l.currency},
                                          {"DEFPRLST", flag(l.isDefault)},
                                          {"UPDATED", flag(l.updated)}})
            st.put(lv, name, value);
        st.op(lv, KV_OP_INSERT, "Insert of a price list");
    }
    st.op(rv, KV_OP_INSERT, "Insert");
    // Empty when every step went through.
    return st.why();
}

}  // namespace

std::string addCurrency(KvSession* s, const std::string& code, int decimals) {
    const kv::company::Outcome o =
        kv::company::putCurrency(s->companyLink, {code, "Currency " + code, static_cast<int16_t>(decimals)});
    // An empty string means the currency was stored.
    return o.ok() ? std::string() : "Adding currency " + code + ": " + o.message;
}

std::string writeOptions(KvSession* s, const Options& o) {
    vtest::View v(s, "LX0150");
    Steps st(s, "Storing the options");
    st.op(v, KV_OP_INIT, "Init");
    // The options are one record under the key LXOPT: it is read, its fields overwritten, then
    // updated, so the record must already exist.
    st.put(v, "OPTKEY", "LXOPT");
    st.op(v, KV_OP_READ, "Read");
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"ACCOUNT", o.account},
                                      {"ADJHEADER", flag(o.adjustmentEntered)},
                                      {"UPDSTDCOST", flag(o.updStandard)},
                                      {"UPDRECENT", flag(o.updRecent)},
                                      {"UPDREPLCST", flag(o.updReplacement)},
                                      {"UPDLASTCST", flag(o.updLast)},
                                      {"UPDAVGCST", flag(o.updAverage)},
                                      {"DUTYPRCSRC", flag(o.dutyFromDefaultList)},
                                      {"ETAXPRCSRC", flag(o.exciseFromDefaultList)},
                                      {"EXACTSPRD", flag(o.exactSpread)}})
        st.put(v, name, value);
    st.op(v, KV_OP_UPDATE, "Update");
    return st.why();
}

// Stores in order rates, items with units, prices, location costs, item rates and then orders,
// whose lines name the items; returns the first failure's reason, or an empty string.
std::string writeCompany(KvSession* s, const Company& c) {
    const KvLink link = s->companyLink;
    for (const ExchangeRate& r : c.rates) {
        const kv::company::Outcome o = kv::company::putRate(
            link, {c.home, "SP", r.source, r.from, text(r.rate, 7), static_cast<int16_t>(r.operation)});
        if (!o.ok()) return "Storing the rate of " + r.source + ": " + o.message;
    }
    // Filled by the ic and po calls; failed joins the step, its status, this text and the
    // session's messages.
    std::string problem;
    auto failed = [&](KvStatus st, const std::string& what) {
        return what + " answered " + std::to_string(st) + ": " + problem + " " +
               [&] {
                   std::string m;
                   for (const std::string& t : vtest::TempSite::takeMessages(s)) m += t + "; ";
                   return m;
               }();
    };
    for (const auto& [no, it] : c.items) {
        // An item without a default price list is created with an empty DEFPRICLST.
        const ItemPriceList* def = c.defaultList(no);
        if (KvStatus st = ic::createItem(link,
                                         {{"ITEMNO", no},
                                          {"DESC", it.description},
                                          {"STOCKUNIT", it.stockUnit},
                                          {"CATEGORY", "RANDOM"},
                                          {"DEFPRICLST", def ? def->list : std::string()}},
                                         &problem);
            kvStatusStops(st))
            return failed(st, "Adding item " + no);
        for (const auto& [unit, factor] : it.units)
            if (unit != it.stockUnit)
                if (KvStatus st = ic::setUnit(link, no, unit, text(factor, 6), &problem); kvStatusStops(st))
                    return failed(st, "Adding unit " + unit + " of " + no);
    }
    for (const auto& [key, p] : c.prices) {
        // Prices are keyed by currency, item and price list, passed to setPrice in that order.
        const auto& [currency, item, list] = key;
        if (KvStatus st = ic::setPrice(link, currency, item, list,
                                       {{"MARKUPCOST", text(p.markupCost, 6)},
                                        {"MARKUP", text(p.markup, 5)},
                                        {"UNITPRICE", text(p.unitPrice, 6)},
                                        {"PRICEUNIT", p.priceUnit}},
                                       &problem);
            kvStatusStops(st))
            return failed(st, "Adding price " + list + " " + currency + " of " + item);
    }
    for (const auto& [key, lc] : c.costs) {
        if (KvStatus st = ic::setLocationCost(link, key.first, key.second,
                                              {{"QTYONHAND", text(lc.onHand, 4)},
                                               {"TOTALCOST", text(lc.totalCost, 3)},
                                               {"STDCOST", text(lc.standard, 6)},
                                               {"RECENTCOST", text(lc.recent, 6)},
                                               {"LASTCOST", text(lc.last, 6)},
                                               {"AVGCOST", text(lc.average, 6)},
                                               {"REPLCOST", text(lc.replacement, 6)}},
                                              &problem);
            kvStatusStops(st))
            return failed(st, "Setting the location cost of " + key.first);
    }
    // Rate records come after the items and prices, and only for items that have them.
    for (const auto& [no, it] : c.items)
        if (it.rates)
            if (std::string why = rates(s, it); !why.empty()) return why;
    for (const auto& [no, o] : c.orders) {
        po::OrderHeaderValues h;
        h.number = no;
        h.vendor = o.vendor;
        h.vendorName = o.vendor;
        h.description = "Random order " + no;
        // Every order is stored as type "1", with its vendor also given as the vendor name.
        h.type = "1";
        h.currency = o.currency;
        h.rate = text(o.rate, 7);
        h.rateOperation = static_cast<int16_t>(o.operation);
        std::vector<po::OrderLineValues> lines;
        for (const OrderLine& l : o.lines)
            lines.push_back({l.item, l.location, c.items.at(l.item).description, "V-" + l.item, l.unit,
                             text(l.factor, 6), text(l.ordered, 4), text(l.unitCost, 3)});
        int64_t key = 0;
        if (KvStatus st = po::createOrder(link, h, lines, &key); kvStatusStops(st))
            return failed(st, "Adding order " + no);
    }
    return {};
}

}  // namespace lcmodel::site
