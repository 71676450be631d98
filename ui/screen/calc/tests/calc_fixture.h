// Fixture of the landed-cost calculation tests: the UI fixture's temporary
// site and freight bill data sources, the purchasing and inventory tables,
// EUR beside the home currency USD, the screen's view objects opened and
// composed as the screen opens them, and the calculations over all of them.
// Saving a bill goes through the data sources as the Save button does, and
// the bill's "stored" event runs RecalcFreightAndCharges as the screen's
// handler does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestav_view.h"
#include "landed_cost.h"
#include "ui_fixture.h"

namespace calctest {

using Fields = std::vector<std::pair<QString, QString>>;

struct OrderLine {
    std::string item, unit, factor, quantity, unitCost;
};

class CalcFixture : public uitest::UiFixture {
protected:
    CalcFixture();
    ~CalcFixture() override;

    KvLink companyLink() const;
    // An item with its stocking unit; more units as {unit, factor}.
    void item(const std::string& no, const std::string& stockUnit,
              const std::vector<std::pair<std::string, std::string>>& units = {});
    void price(const std::string& currency, const std::string& item, const std::string& list,
               const std::string& unitPrice, const std::string& markup = "1");
    struct PriceList {
        QString list, currency;
        bool isDefault;
    };
    // The item's rates record (LX0200) with its price lists (LX0303).
    void rates(const QString& item, const Fields& fields, const std::vector<PriceList>& lists = {});
    void option(const QString& name, const QVariant& value);
    void order(const std::string& number, const std::string& currency, const std::string& rate, int16_t operation,
               const std::vector<OrderLine>& lines);
    void rate(const std::string& source, int32_t date, const std::string& rate, bool divide);

    // A new bill stored with the fields given (FREIGHTNO first).
    void newBill(const Fields& fields);
    void putBill(const Fields& fields);
    // The order typed into the orders tab and loaded.
    void load(const QString& po);
    // The Save button: pending lines posted, the order and the bill stored.
    void save();
    // A stored line's field (a second LX0302 instance, read by key).
    QString stored(const QString& bill, const QString& po, int lineNo, const QString& field);
    QString orderField(const QString& bill, const QString& po, const QString& field);
    QString billField(const QString& field);

    std::unique_ptr<kv::ui::KestavView> vRates, vLists, vPrices, vItems, vUnits, vPoh, vPol, vOrders2, vLines2,
        vOptions, vProbe, vProbeOrders;
    std::unique_ptr<kv::screen::calc::LandedCost> calc;
    int gridRefreshes = 0;
};

}  // namespace calctest
