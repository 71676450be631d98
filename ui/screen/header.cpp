// The bill header: entering and recalling a bill by its number, the defaults
// of a new bill, the vendor and amount checks, the three totals and the two
// entry modes.  Save and Delete: header_store.cpp; Print and the report
// screen: header_print.cpp.
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

#include "control.h"
#include "error_display.h"
#include "exact_amount.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "kestav/status.h"
#include "kestav_view_list.h"
#include "record_access.h"
#include "substitute_args.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;
using kv::ui::KestavDataSource;
using kv::ui::UiError;

namespace {

// The verb of the save-changes question when another bill is typed (UI text).
constexpr int kGoToBill = 4502;

// The header's fields by view field number (LX0300).
enum BillField : int { FREIGHTNO = 1, POSTED = 2, FRGHTVEND = 5, DUTYVEND = 6, INSURVEND = 7, EXCISEVEND = 8,
                       FREIGHTAMT = 12, EXTRAAMT = 13, DISTTYPE = 14, DELIVAMT = 19, WARFAMT = 28 };

bool isReason(int reason, std::initializer_list<int> reasons) {
    for (int r : reasons)
        if (r == reason) return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------ state of the bill

bool KESTAVLX2000UICtrl::billExists() { return adsLXFBC->active() && adsLXFBC->exists(); }

bool KESTAVLX2000UICtrl::billPosted() {
    return adsLXFBC->active() && adsLXFBC->fields()->Item(POSTED)->value().toInt() == 1;
}

void KESTAVLX2000UICtrl::setSaveCaption(bool stored) { APP_Save_Button->setText(commonText(stored ? 1028 : 1045)); }

// Messages go to the session's error list with the UI's name and are shown
// together by the session's error display.
void KESTAVLX2000UICtrl::addMessage(int number, int severity, const QString& parameter) {
    QString text = uiText(number);
    if (!parameter.isNull()) text = kv::tmpl::substituteArgs(text, {parameter});
    uiSession()->AddError(text, severity, UIName(), number);
}

bool KESTAVLX2000UICtrl::showMessages() { return kv::ui::errordisplay::show(uiSession()->session(), this); }

// ------------------------------------------------------------ entry modes

void KESTAVLX2000UICtrl::setEntryMode(bool edit) {
    // Without the maintain right the header stays read-only whatever the bill.
    edit = edit && maintain_;
    editMode_ = edit;
    // The header fields a user may change in edit mode: all of them, the
    // wharfage, delivery and miscellaneous vendors too (a posted bill's
    // vendors are those its invoices went to).
    const QList<KestavFieldEditControl*> editable = {
        fecFreightDesc, fecFreightDt,    fecFreightVendor, fecDutyVendor, fecInsurVendor, fecExciseVendor,
        fecDistType,    fecFreightAmt,   fecFreightExAmt,  fecDeliveryAmt, fecWarfAmt,    fecWarfVendor,
        fecDeliVendor,  fecMiscVendor};
    for (KestavFieldEditControl* f : editable) {
        f->setReadOnly(!edit);
        if (KESTAVControl* w = wrapper(f->objectName())) w->setUIEnabledFlag(edit);
    }
    // The bill's total volume and weight are the sums of its lines': shown,
    // never typed (Save computes them again).
    for (KestavFieldEditControl* f : {fecTotVolume, fecTotweight}) f->setReadOnly(true);
    fecInsuranceRate->setReadOnly(!edit);
    // The PO number: typing a number and its finder.
    fecPoNumber->setEntryEnabled(edit);
    fecPoNumber->setFinderEnabled(edit);
    // Refresh recomputes and stores the lines: nothing to do on a bill that cannot change.
    setControlsEnabled({"APP_Save_Button", "cmdRefresh"}, edit);
    if (!edit) setControlsEnabled({"cmdPost", "APP_Delete_Button"}, false);
}

// ------------------------------------------------------------ a new bill

// The options' default vendors (fields 5 to 11) and basis (12), the session
// date, edit mode.  The defaults are the screen's, not a user's entry: the
// vendor checks do not run for them.
void KESTAVLX2000UICtrl::applyNewBillDefaults() {
    adsLXFBC->fields()->Refresh();
    {
        const QScopedValueRollback<bool> noChecks(vendorChecks_, false);
        const QList<KestavFieldEditControl*> vendors = {fecFreightVendor, fecDutyVendor, fecInsurVendor,
                                                        fecExciseVendor,  fecWarfVendor, fecDeliVendor,
                                                        fecMiscVendor};
        if (adsLXOPT->active() && adsLXOPT->exists()) {
            for (int i = 0; i < vendors.size(); ++i) vendors[i]->setValue(adsLXOPT->fields()->Item(5 + i)->value());
            fecDistType->setValue(adsLXOPT->fields()->Item(12)->value());
        }
        fecFreightDt->setValue(uiSession()->sessionDate());
    }
    landedCost()->resetAllPOTotals();
    setEntryMode(true);
    newBillDefaults_ = billValues();
}

QVariantList KESTAVLX2000UICtrl::billValues() {
    QVariantList values;
    KestavFields* fields = adsLXFBC->fields();
    for (int i = 1; i <= fields->count(); ++i) values << fields->Item(i)->value();
    return values;
}

// A number that is not stored starts an empty bill under that number: what
// the record held of the bill shown before (its amounts, totals, POSTED) is
// not carried into the new one.
void KESTAVLX2000UICtrl::startNewBill() {
    KestavField* number = adsLXFBC->fields()->Item(FREIGHTNO);
    const QVariant typed = number->value();
    const kv::screen::calc::EventsOff off(adsLXFBC);
    adsLXFBC->Init();
    number->setValue(typed);
}

// The orders follow the bill only after the bill's change events have run
// (they start empty under its number then): the first order is taken once
// they have followed.
void KESTAVLX2000UICtrl::takeFirstOrder() {
    if (!adsLXFBH->active()) return;
    firstOrderPending_ = true;
    connect(adsLXFBH, &KestavDataSource::OnRecordChanged, this, &KESTAVLX2000UICtrl::adsLXFBH_FollowedBill,
            Qt::UniqueConnection);
}

void KESTAVLX2000UICtrl::adsLXFBH_FollowedBill(int eReason, KestavField*, KestavFields*) {
    if (eReason != KestavDataSource::ReasonParentMoved || !firstOrderPending_) return;
    firstOrderPending_ = false;
    try {
        adsLXFBH->GoTop();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// ------------------------------------------------------------ adsLXFBC events

void KESTAVLX2000UICtrl::adsLXFBC_OnKeyChanged(int eReason, KestavField*, KestavFields*) {
    try {
        if (eReason == KestavDataSource::ReasonInit) {
            for (QLabel* l : {lblTotalFreight, lblTotalCharges, lblTotalAmount}) l->setText(QStringLiteral("0.000"));
            // The summary controls show the empty record's ALLPO* (0); the
            // running totals start again.
            if (landedCost()) landedCost()->resetAllPOTotals();
            adsLXFBH->Init();
            adsLXFBD->Init();
            setEntryMode(true);
        }
        if (isReason(eReason, {3, 5, 6, 7, 9, 10, 11, 13}))
            applyDistributionBasis(adsLXFBC->fields()->Item(DISTTYPE)->value().toInt());
        if (eReason == KestavDataSource::ReasonFieldPut || eReason == KestavDataSource::ReasonBookmark) {
            if (billExists()) {
                adsLXFBC->Read();
            } else {
                startNewBill();
                applyNewBillDefaults();
            }
        }
        const bool stored = billExists();
        billShownStored_ = stored ? adsLXFBC->fields()->Item(FREIGHTNO)->value().toString().trimmed() : QString();
        const bool open = stored && !billPosted();
        setControlsEnabled({"APP_Delete_Button", "cmdPost"}, open);
        setSaveCaption(stored);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

void KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanged(int eReason, KestavField* pField, KestavFields*) {
    try {
        if (eReason == KestavDataSource::ReasonInsert || eReason == KestavDataSource::ReasonUpdate) {
            // Stored.  A posted bill stays in view mode and keeps its figures.
            setSaveCaption(true);
            if (billPosted()) {
                setEntryMode(false);
                return;
            }
            setControlsEnabled({"APP_Save_Button", "APP_Delete_Button", "cmdPost"}, true);
            if (landedCost()) landedCost()->RecalcFreightAndCharges();
            return;
        }
        if (isReason(eReason, {3, 5, 6, 9, 10, 11, 13})) {
            // Another bill became current.
            avlPODetail->ReRead();
            avlPODetail->Refresh();
            if (landedCost()) landedCost()->resetAllPOTotals();
            takeFirstOrder();
        } else if (eReason == KestavDataSource::ReasonFieldPut && pField) {
            if (pField->id() == FREIGHTNO) {
                if (billExists()) {
                    // The key change has read it already unless its events were off.
                    if (adsLXFBC->dirty()) adsLXFBC->Read();
                } else {
                    adsLXFBC->fields()->Refresh();
                    if (KESTAVControl* w = wrapper(QStringLiteral("fecFreightDesc")); w && w->uiEnabledFlag())
                        fecFreightDesc->SetFocus();
                    adsLXFBC->fields()->Item(QStringLiteral("FREIGHTDT"))->setValue(uiSession()->sessionDate());
                }
                avlPODetail->ReRead();
                avlPODetail->Refresh();
                adsLXFBH->fields()->Refresh();
                takeFirstOrder();
            } else if (pField->id() == DISTTYPE || pField->id() == FREIGHTAMT || pField->id() == WARFAMT ||
                       pField->id() == DELIVAMT || pField->id() == EXTRAAMT) {
                if (pField->id() == DISTTYPE) applyDistributionBasis(pField->value().toInt());
                // The order on the screen is spread again at once; the
                // others follow when the bill is saved.
                if (landedCost() && !billPosted()) landedCost()->CalcFreightAndCharges();
            }
        } else {
            return;
        }
        if (billExists()) setEntryMode(!billPosted());
        CalcHeaderAmt();
    } catch (const std::exception& e) {
        // While saving, the save is undone whole: a bill stored without its
        // lines computed again would not add up.
        if (saving_) throw;
        reportError(e, true);
    }
}

// ------------------------------------------------------------ checks while typing

// The vendor in AP0015: found and active.  Messages are shown here.
bool KESTAVLX2000UICtrl::vendorAccepted(const QString& vendorId) {
    KestavView* vendors = view(QStringLiteral("AP0015"));
    if (!vendors) return false;
    vendors->fields()->Item(1)->setValue(vendorId);
    if (!vendors->Read()) {
        addMessage(4555, KV_SEVERITY_ERROR);
        showMessages();
        return false;
    }
    if (vendors->fields()->Item(4)->value().toInt() == 0) {
        addMessage(4563, KV_SEVERITY_ERROR);
        showMessages();
        return false;
    }
    return true;
}

void KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields*) {
    if (eReason != KestavDataSource::ReasonFieldPut || !pField || !pStatus || !vendorChecks_) return;
    try {
        // The value being entered is the one in the field's control.
        switch (pField->id()) {
            case FREIGHTNO:
                // Another number leaves the bill shown: its unsaved changes are
                // saved (Yes), dropped (No) or kept with the bill (Cancel), as
                // on closing.  The number is being stored: it is not stored again.
                if (!querySaveChanges(kv::tmpl::substituteArgs(uiText(kGoToBill), {fecFreightNo->text().trimmed()}),
                                      false))
                    *pStatus = 1;
                break;
            case FRGHTVEND:
            case INSURVEND: {
                KestavFieldEditControl* ctl = pField->id() == FRGHTVEND ? fecFreightVendor : fecInsurVendor;
                if (!vendorAccepted(ctl->text().trimmed())) *pStatus = 1;
                break;
            }
            case DUTYVEND:
            case EXCISEVEND: {
                KestavFieldEditControl* ctl = pField->id() == DUTYVEND ? fecDutyVendor : fecExciseVendor;
                const QString vendor = ctl->text().trimmed();
                if (vendor.isEmpty()) {
                    addMessage(4555, KV_SEVERITY_WARNING);
                    showMessages();
                } else if (!vendorAccepted(vendor)) {
                    *pStatus = 1;
                }
                break;
            }
            case FREIGHTAMT: {
                using kv::lx::posting::ExactAmount;
                if (ExactAmount::parse(fecFreightAmt->text().trimmed()).sign() <= 0) {
                    addMessage(4556, KV_SEVERITY_WARNING, uiText(4002));
                    showMessages();
                } else {
                    // A freight amount is billed by the freight vendor: that
                    // vendor is checked, not the one a previous check left in
                    // the vendor view.
                    const QString vendor = adsLXFBC->fields()->Item(FRGHTVEND)->value().toString().trimmed();
                    if (!vendorAccepted(vendor)) *pStatus = 1;
                }
                break;
            }
            default:
                break;
        }
    } catch (const kv::lx::posting::PostingFault& e) {
        *pStatus = 1;
        reportError(UiError(KV_BAD_VALUE, QStringLiteral("adsLXFBC_OnRecordChanging"), e.text()), true);
    } catch (const std::exception& e) {
        *pStatus = 1;
        reportError(e, true);
    }
}

// ------------------------------------------------------------ totals

// Freight, the other charges (miscellaneous + delivery + wharfage) and their
// sum, from the amount controls.  The amounts are summed exactly as the
// decimals they are (three decimals each, so the sums are exact) and shown as
// plain number text with those three decimals ("1450.000"), no format mask.
void KESTAVLX2000UICtrl::CalcHeaderAmt() {
    using kv::lx::posting::ExactAmount;
    try {
        auto amount = [](KestavFieldEditControl* f) { return ExactAmount::parse(f->value().toString().trimmed()); };
        const ExactAmount freight = amount(fecFreightAmt);
        const ExactAmount charges = amount(fecFreightExAmt) + amount(fecDeliveryAmt) + amount(fecWarfAmt);
        lblTotalFreight->setText(freight.text(3));
        lblTotalCharges->setText(charges.text(3));
        lblTotalAmount->setText((charges + freight).text(3));
    } catch (const kv::lx::posting::PostingFault& e) {
        reportError(UiError(KV_OVERFLOW, QStringLiteral("CalcHeaderAmt"), e.text()), true);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

}  // namespace kv::lx2000
