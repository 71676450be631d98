// LandedCost: the freight bill screen's landed-cost calculations, apart from
// any widget.  It works on the screen's data sources (the options record, the
// bill, its orders and their lines, composed as the screen composes them)
// and on the screen's own view objects, and tells the grid to refresh
// through a callback.  How each figure is computed, for a clerk:
// docs/landed-cost.md.
//
// Conventions
//   - The line on the screen is the current record of the lines data source,
//     the bill the current record of the bills data source.  The bill's other
//     orders and their lines are read and written through the second,
//     uncomposed instances of LX0301 and LX0302 (Views::storedOrders,
//     storedLines), so that reading them never moves the screen's records.
//   - Figures are exact (exact.h) and rounded once to the field that keeps
//     them.  Every per-unit figure is per stocking unit, in the home currency
//     (prices: in their list's currency where stored as such).
//   - A line keeps its own duty, insurance and excise settings; loading an
//     order and Refresh take them from the item's rates, every other
//     calculation keeps them.  The bases (cost or price, charges included)
//     always come from the rates.
//   - The stored bill always adds up: RecalcFreightAndCharges, which runs
//     whenever the bill is stored, spreads and computes every line of every
//     order again and stores the orders' and the bill's totals.
//   - Failures are thrown as kv::ui::UiError (from the data sources and view
//     objects, or from here with a message the clerk can act on); the
//     handlers show them.  Change events that a calculation switches off are
//     switched back on at every exit.
//   - Filters built from data go through kv::ui::filter_text.
//
// Distribution bases (the bill's DISTTYPE): 0 by volume, 1 by weight, 2 by
// stock quantity, 3 by extended cost, each over every line of the bill.
// Option EXACTSPRD of LX0150 makes the lines' freight and charges add up to
// the bill's to the last decimal.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "exact.h"
#include "stored_bill.h"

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
// (PO0620 with [none, PO0630], PO0630 with [PO0620]); LX0200, LX0303 and the
// inventory views are used on their own; storedOrders and storedLines are
// second instances of LX0301 and LX0302, NOT composed, that read and write
// what is stored apart from the data sources.
struct Views {
    kv::ui::KestavView* rates = nullptr;         // LX0200
    kv::ui::KestavView* priceLists = nullptr;    // LX0303
    kv::ui::KestavView* prices = nullptr;        // IC0480
    kv::ui::KestavView* items = nullptr;         // IC0310
    kv::ui::KestavView* units = nullptr;         // IC0750
    kv::ui::KestavView* poHeaders = nullptr;     // PO0620
    kv::ui::KestavView* poLines = nullptr;       // PO0630
    kv::ui::KestavView* storedOrders = nullptr;  // LX0301, second instance, uncomposed
    kv::ui::KestavView* storedLines = nullptr;   // LX0302, second instance, uncomposed
};

// Where a line's duty, insurance and excise settings come from.
enum class Mode {
    Default,      // from the item's rates record (loading an order, Refresh)
    OwnSettings,  // the line's own settings stay (every other calculation)
};

// The eight totals of an order, the sums over its lines.
struct OrderTotals {
    Exact volume, weight, freight, charges, duty, insurance, excise, amount;
};

// The totals over all orders of the bill.
struct AllPOTotals {
    Exact volume, weight, amount;
};

class LandedCost {
public:
    // session: exchange rates; link: the company link (home currency, rate
    // type, transactions).  refreshGrid may be empty.
    LandedCost(kv::ui::KestavSession* session, kv::ui::KestavDBLink* link, Sources sources, Views views,
               std::function<void()> refreshGrid = {});
    ~LandedCost();
    LandedCost(const LandedCost&) = delete;
    LandedCost& operator=(const LandedCost&) = delete;

    // ---- the current line's duty, insurance and excise ----------------------
    // Default mode takes the line's settings from the item's rates first (a
    // line whose item has none keeps its own).  Every mode then computes the
    // figure on the bases the rates define.
    void CalcDuty(const QString& item, Mode mode);
    void CalcInsurance(const QString& item, Mode mode);
    void CalcExcise(const QString& item, Mode mode);
    // The current line after the clerk changed it in the grid: its extended
    // cost, duty, insurance and excise with its own settings; when the
    // quantity changed, the order's lines are spread again (every share
    // moves).  The order's and the bill's totals on the screen follow.
    void LineChanged(bool quantityChanged);

    // ---- freight and charges, totals ----------------------------------------
    // Spreads the bill's freight and charges over the current order's lines
    // against the whole bill (the other orders' stored lines count in the
    // sums), computes their duty, insurance and excise with their own
    // settings, and puts the order's and the bill's totals (not stored: the
    // clerk saves).  Nothing happens without an order on the screen.
    void CalcFreightAndCharges();
    // After the bill was stored (inside the storing transaction, or in one of
    // its own): every line of every stored order of the bill spread and
    // computed again with its own settings, the orders' totals and the bill's
    // totals stored.  The screen's order is read again afterwards.
    void RecalcFreightAndCharges();
    // The current order's totals from its lines (not written anywhere).
    OrderTotals RefreshPOTotal();
    // The bill's ALLPOVOL, ALLPOWGT, ALLPOAMT <- the all-PO totals (put, not stored).
    void StoreAllPOTotals();
    // Refresh: every line of the bill takes its settings, volume and weight
    // from the item's rates again and is computed again; the lines, the
    // orders' and the bill's totals are stored in one transaction.  Refused
    // while the screen holds unsaved changes and on a posted bill.
    void CalcExistingPOs();
    // Why Refresh would be refused now (None: it would not): the bill is
    // posted, or the screen holds changes not saved yet (or a new bill).
    // Each refusal is the number of the module's message that tells it.
    enum class RefreshRefusal { None = 0, Posted = 4570, Unsaved = 4571 };
    RefreshRefusal refreshRefusal() const;

    // ---- loading an order -----------------------------------------------------
    // Loads the open lines of purchase order poNumber into the bill (the
    // order's number is in the orders data source's key): copies them, looks
    // up units, price lists, rates and the exchange rate, and computes them
    // against the whole bill, in one transaction on the company link; the
    // lines stay pending until the bill is saved.  An order already on the
    // bill is only shown.  Answers false (nothing done) for a blank number.
    bool DetailInsert(const QString& poNumber);

    // Told how far a computation of the whole bill has come (lines and
    // orders written so far, of all), after each block it writes: for a
    // progress display on a large bill.
    void setProgress(std::function<void(int done, int total)> progress) { progress_ = std::move(progress); }
    // The module's message texts by number (the screen's resources); without
    // them the refusals read in English.
    void setTexts(std::function<QString(int number)> texts) { texts_ = std::move(texts); }

    // Whether the bill has lines to spread over: the order on the screen's,
    // or stored ones of its orders.
    bool BillHasLines();

    // The bill as stored now, for the checks of a desk that writes it (every
    // computation of the whole bill refuses a bill posted meanwhile).
    StoredBill& storedBill() { return stored_; }

    // ---- totals for the screen -------------------------------------------------
    // The all-PO totals are the sums over the bill's orders (the stored ones
    // and the one on the screen); they are computed whenever the figures
    // change, so there is nothing to reset between bills.
    void resetAllPOTotals() { allPO_ = {}; }

private:
    struct Rates;
    struct Rate {
        Exact rate;
        int operation = 1;
    };
    class Run;
    struct LineSums;

    // ---- rates, prices, exchange rates (landed_cost.cpp)
    const Rates* ratesOf(const QString& item);
    Rate exchangeRate(const QString& currency);
    Exact toHome(const Exact& amount, const QString& currency);
    // Stocking units in one `unit` of the item (IC0750); 1 for a blank unit
    // or one the item does not know.
    Exact unitFactor(const QString& item, const QString& unit);
    struct PriceListKey {
        QString item, list, currency;
    };
    std::optional<PriceListKey> defaultListOf(const QString& item);
    bool readPrice(const PriceListKey& key);
    // The price per stocking unit, in the home currency, of the item in a
    // list and currency; the item's default list's when it has none there; 0
    // without either.
    Exact homeUnitPrice(const QString& item, const QString& currency, const QString& list);
    Exact defaultListHomeUnitPrice(const QString& item);
    // The order's unit cost per order unit in the home currency, from the
    // line's foreign cost and the order's rate.
    Exact homeOrderUnitCost(kv::ui::FieldHost* ln);
    // QTY x that, 3 decimals: the line's EXTENDED.
    Exact extendedCost(kv::ui::FieldHost* ln);

    // ---- one line (line_charges.cpp)
    void settingsFromRates(kv::ui::FieldHost* ln, const Rates& r, bool duty, bool insurance, bool excise);
    void duty(kv::ui::FieldHost* ln, const Rates* r);
    void insurance(kv::ui::FieldHost* ln, const Rates* r);
    void excise(kv::ui::FieldHost* ln, const Rates* r);
    // One of the three on the current line (settings from the rates first in
    // default mode, for that charge only).
    void calcCharge(const QString& item, Mode mode, void (LandedCost::*charge)(kv::ui::FieldHost*, const Rates*),
                    bool duty, bool insurance, bool excise);
    // Extended cost, duty, insurance and excise of a line (settings from the
    // rates first in default mode).
    void computeLine(kv::ui::FieldHost* ln, Mode mode);
    // VOLUME and WEIGHT per stocking unit from the item's rates.
    void measuresFromRates(kv::ui::FieldHost* ln);

    // ---- spreading (order_spread.cpp, refresh.cpp)
    int basis() const;
    bool exactSpread() const;
    Exact measure(kv::ui::FieldHost* ln, int basis);
    LineSums otherLines(const QString& billNo, const QString& current);
    // The all-PO totals: the bill's stored orders other than the current one,
    // and the current one's totals t; stored into the bill (StoreAllPOTotals).
    void allPOTotalsWith(const OrderTotals& t);
    void spreadCurrentOrder(Mode mode);
    void computeStoredBill(Mode mode);
    void putOrderTotals(kv::ui::FieldHost* order, const OrderTotals& t);
    // Throws the module's message `number` (english without its texts), %1
    // the bill number.
    [[noreturn]] void refuse(int number, const char* english) const;
    void refreshGrid();

    kv::ui::KestavSession* session_;
    kv::ui::KestavDBLink* link_;
    Sources src_;
    Views v_;
    std::function<void()> refreshGrid_;
    std::function<void(int, int)> progress_;
    StoredBill stored_;
    std::function<QString(int)> texts_;
    AllPOTotals allPO_;
    // What one calculation (an entry point and what it calls) reads once:
    // rates records, prices, units, exchange rates, order rates.  Nothing
    // changes them meanwhile.
    bool running_ = false;
    QHash<QString, std::shared_ptr<const Rates>> ratesCache_;
    QHash<QString, Exact> priceCache_, factorCache_;
    QHash<QString, Rate> rateCache_, orderRateCache_;
};

}  // namespace kv::screen::calc
