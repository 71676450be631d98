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
#include "stored_bill.h"
#include "ui_error.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;

namespace {
// Texts of the UI's own library: another desk changed the bill meanwhile.
constexpr int kSavedMeanwhile = 4612, kChangedMeanwhile = 4613, kPostedMeanwhile = 4614;
}  // namespace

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
    //
    // What this desk showed decides Insert or Update, and is read again under
    // lock first: another desk may have deleted the order or posted the bill
    // (an order stored again without its lines, a posted bill with other
    // figures), or saved the same new bill or order (overwritten, its lines
    // counted twice).  The screen's own records are not read again, which
    // would drop the changes typed into them.
    const QString billNo = adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString().trimmed();
    const QString po = adsLXFBH->fields()->Item(QStringLiteral("PONUMBER"))->value().toString().trimmed();
    const bool billStored = !billNo.isEmpty() && billNo == billShownStored_;
    const bool orderStored = !po.isEmpty() && orderShownStored_ == std::pair(billNo, po);
    kv::screen::calc::LandedCost* lc = landedCost();
    try {
        if (!lc) throw kv::ui::UiError(KV_INVALID_ARGUMENT, QStringLiteral("SaveRecord"),
                                       QStringLiteral("The freight bill screen is not open. Close it and open it "
                                                      "again."));
        const QScopedValueRollback<bool> saving(saving_, true);
        dbLinkCmpRW()->inTransaction([&] {
            kv::screen::calc::StoredBill& stored = lc->storedBill();
            if (billStored) stored.requireOpen(billNo);
            else stored.requireNew(billNo);
            if (!po.isEmpty()) stored.requireOrder(billNo, po, orderStored);
            adsLXFBD->Post();
            if (orderStored) adsLXFBH->Update();
            else if (!po.isEmpty()) adsLXFBH->Insert();
            if (billStored) adsLXFBC->Update();
            else adsLXFBC->Insert();
        });
    } catch (const kv::screen::calc::ChangedMeanwhile& e) {
        refuseChangedMeanwhile(e);
        return false;
    } catch (const std::exception& e) {
        // Where there are row locks, two desks may insert the same new bill
        // at once: the second finds the first's key only when it writes.
        auto savedMeanwhile = [&] {
            try {
                return lc && !billStored && lc->storedBill().stored(billNo);
            } catch (const std::exception&) {
                return false;  // the first failure is the one to tell
            }
        };
        if (savedMeanwhile()) {
            refuseChangedMeanwhile(
                kv::screen::calc::ChangedMeanwhile(kv::screen::calc::ChangedMeanwhile::What::Saved, billNo));
            return false;
        }
        reportError(e, true);
        return false;
    }
    billShownStored_ = billNo;
    if (!po.isEmpty()) orderShownStored_ = {billNo, po};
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

void KESTAVLX2000UICtrl::refuseChangedMeanwhile(const kv::screen::calc::ChangedMeanwhile& e) {
    using What = kv::screen::calc::ChangedMeanwhile::What;
    const int number = e.kind() == What::Saved    ? kSavedMeanwhile
                       : e.kind() == What::Posted ? kPostedMeanwhile
                                                  : kChangedMeanwhile;
    uiSession()->ClearErrors();
    addMessage(number, KV_SEVERITY_ERROR, e.billNo());
    showMessages();
}

void KESTAVLX2000UICtrl::APP_Delete_Button_Click() {
    if (!runMode() || !UIAppIsOpen() || !mayMaintain()) return;
    Hourglass hourglass;
    try {
        if (!adsLXFBH->Read()) return;
        bool billDeleted = false;
        // Deleting an order and, with the last one, its bill is one change.
        dbLinkCmpRW()->inTransaction([&] {
            // Another desk may have posted the bill meanwhile: it keeps its orders.
            if (landedCost())
                landedCost()->storedBill().requireOpen(
                    adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString());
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
    } catch (const kv::screen::calc::ChangedMeanwhile& e) {
        refuseChangedMeanwhile(e);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

}  // namespace kv::lx2000
