// The worked bills of docs/landed-cost.md entered at the real freight bill
// screen over a demo site: every figure the page works by hand is what the
// screen stores.
#include "screen_clerk.h"
#include "site_records.h"
#include "view_harness.h"
#include "worked_bills.h"

namespace {

using namespace lcmodel;

class WorkedBillOnScreen : public ScreenClerk, public ::testing::WithParamInterface<worked::WorkedBill (*)()> {
protected:
    // A stored field at a place the page names ("bill", "order PO1", "line PO1 2").
    std::string stored(const std::string& bill, const worked::Expected& e) {
        const char* view = "LX0300";
        std::string filter = "FREIGHTNO = \"" + bill + "\"";
        if (e.where.rfind("order ", 0) == 0) {
            view = "LX0301";
            filter += " AND PONUMBER = \"" + e.where.substr(6) + "\"";
        } else if (e.where.rfind("line ", 0) == 0) {
            view = "LX0302";
            const size_t space = e.where.find(' ', 5);
            filter += " AND PONUMBER = \"" + e.where.substr(5, space - 5) + "\" AND LINENO = \"" +
                      e.where.substr(space + 1) + "\"";
        }
        vtest::View v(reader(), view);
        if (v.browse(filter.c_str()) != 0 || v.op(KV_OP_FETCH) != 0) return "(none)";
        return v.get(e.field);
    }
};

TEST_P(WorkedBillOnScreen, StoresThePagesFigures) {
    const worked::WorkedBill w = GetParam()();
    useOptions(w.company.options);
    ASSERT_EQ("", site::writeCompany(reader(), w.company));
    enterHeader(w.bill);
    // Each order typed and the bill saved, as the demo enters its bills.
    for (const std::string& po : w.orders) {
        act(Step{Step::LoadOrder, po, 0, 0, 0});
        act(Step{Step::Save, {}, 0, 0, 0});
    }
    for (const std::string& r : takeRemarks()) ADD_FAILURE() << r;
    for (const worked::Expected& e : w.expected)
        EXPECT_EQ(e.value, stored(w.bill.number, e)) << w.bill.number << " " << e.where << " " << e.field;
    for (const std::string& r : addsUp(w.bill.number)) ADD_FAILURE() << r;
}

INSTANTIATE_TEST_SUITE_P(OneOrder, WorkedBillOnScreen, ::testing::Values(&worked::fb100), worked::BillName());
INSTANTIATE_TEST_SUITE_P(TwoOrdersLargerUnit, WorkedBillOnScreen, ::testing::Values(&worked::fb200), worked::BillName());

}  // namespace
