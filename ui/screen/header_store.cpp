// Storing and deleting the bill: the unsaved-changes test the shell asks
// before closing, printing, import and export; Save with its header checks;
// Delete of the current order (and of the bill with its last order).
#include <QPushButton>
#include <QScopedValueRollback>

#include "control.h"
#include "exact_amount.h"
#include "filter_text.h"
#include "hourglass.h"
#include "kestav/session.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;

bool KESTAVLX2000UICtrl::UnsavedChangesExist() {
    if (!runMode() || !UIAppIsOpen()) return false;
    KESTAVControl* save = wrapper(QStringLiteral("APP_Save_Button"));
    if (!save || !save->Enabled() || !save->Visible()) return false;
    for (KestavDataSource* ds : {adsLXFBC, adsLXFBH, adsLXFBD})
        if (!ds->active()) return false;
    if (adsLXFBH->dirty() || adsLXFBD->unpostedRevisions()) return true;
    // A new bill that holds its number and defaults alone has nothing of the
    // clerk's to save (the defaults were put by the screen).
    return adsLXFBC->dirty() && (billExists() || billValues() != newBillDefaults_);
}

void KESTAVLX2000UICtrl::APP_Save_Button_Click() {
    if (UIAppIsOpen() && mayMaintain()) SaveRecord();
}

bool KESTAVLX2000UICtrl::SaveRecord() {
    if (!runMode() || !UIAppIsOpen()) return true;
    Hourglass hourglass;
    KESTAVControl* save = wrapper(QStringLiteral("APP_Save_Button"));
    if (!save || !save->Enabled() || !save->Visible()) return true;

    // Header checks: every one runs, each failure adds its message.
    try {
        using kv::lx::posting::ExactAmount;
        auto amount = [](KestavFieldEditControl* f) { return ExactAmount::parse(f->value().toString().trimmed()); };
        uiSession()->ClearErrors();
        bool failed = false;
        auto fail = [&](int number, int parameterText = 0) {
            addMessage(number, KV_SEVERITY_ERROR, parameterText ? uiText(parameterText) : QString());
            failed = true;
        };
        if (fecFreightNo->value().toString().trimmed().isEmpty()) fail(4553);
        if (fecFreightDt->value().toDate().isNull()) fail(4554);
        if (amount(fecFreightExAmt).sign() < 0) fail(4556, 4014);
        if (amount(fecDeliveryAmt).sign() < 0) fail(4556, 4011);
        if (amount(fecWarfAmt).sign() < 0) fail(4556, 4005);
        // The totals are the sums of the lines': a bill with lines but no
        // volume (weight) cannot spread by it.  A bill without lines yet has
        // nothing to spread.
        const int basis = adsLXFBC->fields()->Item(QStringLiteral("DISTTYPE"))->value().toInt();
        const bool hasLines = landedCost() && landedCost()->BillHasLines();
        if (hasLines && basis == 1 && amount(fecTotweight).sign() <= 0) fail(4556, 4009);
        if (hasLines && basis == 0 && amount(fecTotVolume).sign() <= 0) fail(4556, 4006);
        if (failed) {
            showMessages();
            return false;
        }
    } catch (const kv::lx::posting::PostingFault& e) {
        reportError(kv::ui::UiError(KV_BAD_VALUE, QStringLiteral("SaveRecord"), e.text()), true);
        return false;
    } catch (const std::exception& e) {
        reportError(e, true);
        return false;
    }

    // Storing: the lines, the order, the bill, all or nothing.  The order is
    // stored only when the orders tab holds one (a bill saved before any
    // order was added stores no order without a number).
    try {
        dbLinkCmpRW()->inTransaction([this] {
            const bool orderStored = adsLXFBH->exists();
            const bool hasOrder =
                !adsLXFBH->fields()->Item(QStringLiteral("PONUMBER"))->value().toString().trimmed().isEmpty();
            adsLXFBD->Post();
            if (orderStored) adsLXFBH->Update();
            else if (hasOrder) adsLXFBH->Insert();
            // Whether the bill is stored decides Insert or Update; it is not
            // read again first, which would drop the changes typed into it.
            if (billExists()) adsLXFBC->Update();
            else adsLXFBC->Insert();
        });
    } catch (const std::exception& e) {
        reportError(e, true);
        return false;
    }
    showMessages();
    return true;
}

// The stored orders of the bill shown, counted up to two (the second
// instance of the orders' view: the data source keeps its own browse).
int KESTAVLX2000UICtrl::storedOrders() {
    KestavView* orders = view(QStringLiteral("LX0301"));
    if (!orders) return 0;
    const QString billNo = adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString();
    orders->Browse(kv::ui::filter_text::equals(QStringLiteral("FREIGHTNO"), billNo), true);
    int n = 0;
    for (bool more = orders->GoTop(); more && n < 2; more = orders->GoNext()) ++n;
    orders->Browse(QString(), true);
    return n;
}

// After the bill itself went: the screen as it opens, an empty bill with the
// options' defaults waiting for a number (nothing to save until one is typed).
void KESTAVLX2000UICtrl::showEmptyBill() {
    adsLXFBC->Init();
    applyNewBillDefaults();
    setSaveCaption(false);
    setControlsEnabled({"APP_Save_Button", "APP_Delete_Button", "cmdPost"}, false);
}

void KESTAVLX2000UICtrl::APP_Delete_Button_Click() {
    if (!runMode() || !UIAppIsOpen() || !mayMaintain()) return;
    Hourglass hourglass;
    try {
        if (!adsLXFBH->Read()) return;
        bool billDeleted = false;
        // Deleting an order and, with the last one, its bill is one change.
        dbLinkCmpRW()->inTransaction([&] {
            // The clerk is asked first (No keeps the order), and told when the bill goes with it.
            {
                const QScopedValueRollback<bool> asking(deleteTakesBill_, storedOrders() <= 1);
                adsLXFBH->Delete();
            }
            if (adsLXFBH->exists()) return;
            const QString billNo = adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString();
            const QString filter = adsLXFBH->browseFilter();
            const bool ascending = adsLXFBH->browseAscending();
            adsLXFBH->Browse(kv::ui::filter_text::equals(QStringLiteral("FREIGHTNO"), billNo), true);
            // With orders left the tab shows the first of them.
            const bool remains = adsLXFBH->GoTop();
            // The orders' browse is theirs again for the next bill.
            adsLXFBH->Browse(filter, ascending);
            if (remains) {
                // The bill's all-order totals are stored without the deleted
                // order (they would stay stale until the next save).
                if (kv::screen::calc::LandedCost* lc = landedCost()) lc->RecalcFreightAndCharges();
                return;
            }
            adsLXFBC->Delete();
            billDeleted = true;
        });
        if (billDeleted) showEmptyBill();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

}  // namespace kv::lx2000
