// LandedCost: the freight bill screen's landed-cost calculations, apart from
// any widget.  It works on the screen's data sources (the options record, the
// bill, its orders and their lines, composed as the screen composes them)
// and on the screen's own view objects, and tells the grid to refresh
// through a callback.  How each figure is computed, for a clerk:
// docs/landed-cost.md.
//
// Conventions
//   - The line is the current record of the lines data source, the bill the
//     current record of the bills data source.
//   - Figures are computed in double precision and stored through the
//     decimal rule (decimal_rule.h) with the receiving field's decimals.
//   - Failures are thrown as kv::ui::UiError (from the data sources and view
//     objects, or from here with a message the clerk can act on); the
//     handlers show them.  Change events that a calculation switches off are
//     switched back on at every exit.
//   - Filters built from data go through kv::ui::filter_text.
//
// Distribution bases (the bill's DISTTYPE): 0 by volume, 1 by weight (the
// bill's TOTVOL / TOTWGT), 2 by stock quantity, 3 by extended cost (the
// totals over the bill's lines).  Option EXACTSPRD of LX0150 makes the lines'
// freight and charges add up to the bill's to the last decimal.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kv::ui {
class FieldHost;
class KestavDataSource;
class KestavDBLink;
class KestavSession;
class KestavView;
}  // namespace kv::ui

namespace kv::screen::calc {

// The screen's data sources: adsLXOPT (positioned on the options record; a
// view object over LX0150 serves as well), adsLXFBC, adsLXFBH (parent
// adsLXFBC) and adsLXFBD (parent adsLXFBH), active.
struct Sources {
    kv::ui::FieldHost* options = nullptr;
    kv::ui::KestavDataSource* bills = nullptr;
    kv::ui::KestavDataSource* orders = nullptr;
    kv::ui::KestavDataSource* lines = nullptr;
};

// The screen's own view objects.  poLines must be composed with poHeaders
// (PO0620 with [none, PO0630], PO0630 with [PO0620]); LX0200 and LX0303 are
// used on their own; storedOrders and storedLines are second instances of
// LX0301 and LX0302 that read what is stored, apart from the data sources.
struct Views {
    kv::ui::KestavView* rates = nullptr;         // LX0200
    kv::ui::KestavView* priceLists = nullptr;    // LX0303
    kv::ui::KestavView* prices = nullptr;        // IC0480
    kv::ui::KestavView* items = nullptr;         // IC0310
    kv::ui::KestavView* units = nullptr;         // IC0750
    kv::ui::KestavView* poHeaders = nullptr;     // PO0620
    kv::ui::KestavView* poLines = nullptr;       // PO0630
    kv::ui::KestavView* storedOrders = nullptr;  // LX0301, second instance
    kv::ui::KestavView* storedLines = nullptr;   // LX0302, second instance
};

// How a line takes its duty, insurance and excise settings.
enum class Mode {
    Default,      // from the item's rates record (loading an order, Refresh)
    OwnSettings,  // the line's own settings stay (after the clerk edited the line)
};

// The eight totals of an order, the sums over its lines.
struct OrderTotals {
    double volume = 0, weight = 0, freight = 0, charges = 0, duty = 0, insurance = 0, excise = 0, amount = 0;
};

// The totals over all orders of the bill.
struct AllPOTotals {
    double volume = 0, weight = 0, amount = 0;
};

class LandedCost {
public:
    // session: exchange rates; link: the company link (home currency, rate
    // type, the loading transaction).  refreshGrid may be empty.
    LandedCost(kv::ui::KestavSession* session, kv::ui::KestavDBLink* link, Sources sources, Views views,
               std::function<void()> refreshGrid = {});
    ~LandedCost();
    LandedCost(const LandedCost&) = delete;
    LandedCost& operator=(const LandedCost&) = delete;

    // ---- prices and rates ---------------------------------------------------
    // The selling price of the item in the price list and currency (IC0480
    // field 60); when there is none, that of the item's default price list
    // in LX0303; 0 when that is missing too.
    double GetItemPrice(const QString& item, const QString& currency, const QString& priceList);
    // The rate and operation (1 multiply, 2 divide) that convert the source
    // currency into the home currency on the date; rate 1, operation 1 when
    // the company has none (the session's error list is cleared).
    double GetExchangeRate(const QString& homeCurrency, const QString& rateType, const QString& sourceCurrency,
                           const QDate& date);
    int16_t GetExchangeOp(const QString& homeCurrency, const QString& rateType, const QString& sourceCurrency,
                          const QDate& date);

    // ---- the current line's duty, insurance and excise ---------------------
    // Each reads the item's rates record; without one the line is left as it is.
    void CalcDuty(const QString& item, Mode mode);
    void CalcInsurance(const QString& item, Mode mode);
    void CalcExcise(const QString& item, Mode mode);

    // ---- freight and charges, totals ----------------------------------------
    // Spreads the bill's freight and charges over the current order's lines.
    void CalcFreightAndCharges();
    // After the bill was stored: spreads again over a new current order's
    // lines, fills its totals, and stores the bill's all-PO totals as the sums
    // over its stored orders.
    void RecalcFreightAndCharges();
    // The current order's totals from its lines (not written anywhere).
    OrderTotals RefreshPOTotal();
    // The bill's ALLPOVOL, ALLPOWGT, ALLPOAMT <- the all-PO totals (put, not stored).
    void StoreAllPOTotals();
    // Refresh: recomputes every stored line of the bill, its orders' totals
    // and the bill's totals.  Refuses while the screen holds unsaved order or
    // line changes (moving over the orders would discard them).
    void CalcExistingPOs();

    // ---- loading an order -----------------------------------------------------
    // Loads the open lines of purchase order poNumber into the bill (the
    // order's number is in the orders data source's key): copies them, looks
    // up units, price lists, rates and the exchange rate, spreads freight and
    // charges and computes duty, insurance and excise, in one transaction on
    // the company link; the lines stay pending until the bill is saved.  An
    // order already on the bill only has its totals added to the all-PO
    // totals.  Answers false (nothing done) for a blank number.
    bool DetailInsert(const QString& poNumber);

    // ---- running totals kept for the screen ---------------------------------
    AllPOTotals& allPOTotals() { return allPO_; }
    void resetAllPOTotals() { allPO_ = {}; }
    const OrderTotals& orderTotals() const { return orderTotals_; }

    // The total the bill's basis spreads by: TOTVOL, TOTWGT, or (bases 2, 3)
    // the bill's total stock quantity or extended cost over its stored lines
    // and the current order's lines.
    double basisTotal();

private:
    struct Rates;
    class Run;

    const Rates* ratesOf(const QString& item);
    void duty(const Rates& r, Mode mode);
    void insurance(const Rates& r, Mode mode);
    void excise(const Rates& r, Mode mode);
    // The current line's duty, insurance and excise from its item's rates
    // (default mode); a line whose item has no rates record keeps them.
    void chargesByRates(const QString& item);
    // The item's default price list (LX0303): the item number as the price
    // lists keep it, the list and its currency; none when it has none.
    struct PriceListKey {
        QString item, list, currency;
    };
    std::optional<PriceListKey> defaultListOf(const QString& item);
    // The price of the item's default price list into the line's OLDSPRICE.
    void defaultPriceList(const QString& item);
    // Reads the price (IC0480) of a key; false when there is none.
    bool readPrice(const PriceListKey& key);
    double share(double basisValue, double total) const;
    double lineBasisValue(kv::ui::FieldHost& h, int basis) const;
    int basis() const;
    bool exactSpread() const;
    void spreadCurrentOrder(bool addToTotals);
    void putOrderTotals(const OrderTotals& t);
    AllPOTotals storedOrderSums(const QString& billNo);
    void refreshGrid();

    kv::ui::KestavSession* session_;
    kv::ui::KestavDBLink* link_;
    Sources src_;
    Views v_;
    std::function<void()> refreshGrid_;
    AllPOTotals allPO_;
    OrderTotals orderTotals_;
    // Rates records and prices read during one calculation (an entry point
    // and what it calls): each is read once; nothing changes them meanwhile.
    bool running_ = false;
    QHash<QString, std::shared_ptr<const Rates>> ratesCache_;
    QHash<QString, double> priceCache_;
};

}  // namespace kv::screen::calc
