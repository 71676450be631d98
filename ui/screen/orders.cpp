// The orders tab and the line grid: adding orders to the bill, editing their
// lines, and the distribution basis switch.  The figures themselves are
// computed by the landed-cost calculations (calc/); the handlers here decide
// when, and what the clerk is told.
#include "control.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <optional>

#include "hourglass.h"
#include "calc_fields.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_fields.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "kestav_view_list.h"
#include "substitute_args.h"
#include "record_access.h"
#include "ui_error.h"
#include "ui_services.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;
using kv::ui::UiError;
using Reason = KestavDataSource::Reason;
namespace calc = kv::screen::calc;

namespace {

// Texts of the UI's own library.
constexpr int kOrderNotOpen = 4551, kOrderNotFound = 4552, kOrderBlank = 4562, kAskRemoveOrder = 4501,
              kAskRemoveLastOrder = 4503;
constexpr int kMoreThanOutstanding = 4610, kAskSaveOrderFirst = 4611;
constexpr int kHelpRemoveOrder = 10070;
constexpr int kSpaceBar = 32;

// Runs a handler's body; a failure shows the session's pending messages (or
// the error itself when none are pending) and goes no further.
template <typename F>
void guarded(KESTAVLX2000UICtrl& ctl, F&& body) {
    try {
        body();
    } catch (const UiError& e) {
        ctl.reportError(e, true);
    } catch (const std::exception& e) {
        ctl.reportError(e, true);
    }
}

// The purchase order header of a number (PO0620 by number); false when there is none.
bool readPurchaseOrder(kv::ui::KestavView* poh, const QString& number) {
    poh->setOrder(calc::poh::kByNumber);
    calc::putKey(poh, calc::poh::PONUMBER, number);
    return poh->Read();
}

// An order carries freight while it is not complete, not on hold, and an
// active or standing order (type "1" or "4").  The order finder's filter
// offers the same orders.
bool openForFreight(kv::ui::KestavView* poh) {
    const QString type = calc::text(poh, calc::poh::PORTYPE).trimmed();
    return calc::flag(poh, calc::poh::ISCOMPLETE) == 0 && (type == QLatin1String("1") || type == QLatin1String("4")) &&
           calc::flag(poh, calc::poh::ONHOLD) == 0;
}

// Empties the order number after a refusal: in the record too, so that a
// later Save cannot store an order the clerk was told is refused.  The key's
// events stay off meanwhile: the empty number is not a new entry to refuse.
void emptyOrderNumber(KESTAVLX2000UICtrl& ctl) {
    {
        calc::EventsOff off(ctl.adsLXFBH);
        calc::putValue(ctl.adsLXFBH, calc::order::PONUMBER, QString());
    }
    ctl.fecPoNumber->Reload();
}

// Why an order number cannot be put on the bill (its message), 0 when it can.
int orderRefusal(KESTAVLX2000UICtrl& ctl, const QString& number) {
    if (number.isEmpty()) return kOrderBlank;
    kv::ui::KestavView* poh = ctl.view(QStringLiteral("PO0620"));
    if (!readPurchaseOrder(poh, number)) return kOrderNotFound;
    if (!openForFreight(poh)) return kOrderNotOpen;
    return 0;
}

// The number just typed into the order's key: refused with its message, or
// loaded into the bill.
void addTypedOrder(KESTAVLX2000UICtrl& ctl) {
    calc::LandedCost* lc = ctl.landedCost();
    if (!lc) return;
    const QString number = calc::text(ctl.adsLXFBH, calc::order::PONUMBER).trimmed();
    const int refusal = orderRefusal(ctl, number);
    if (refusal != 0) {
        ctl.addMessage(refusal, KV_SEVERITY_ERROR);
        ctl.showMessages();
        if (!number.isEmpty()) emptyOrderNumber(ctl);
        return;
    }
    // A failing load has rolled back and dropped the order's pending lines;
    // the number stays typed so that the clerk can try again.
    Hourglass busy;
    try {
        lc->DetailInsert(number);
    } catch (const UiError& e) {
        busy.release();
        ctl.reportError(e, true);
    } catch (const std::exception& e) {
        busy.release();
        ctl.reportError(e, true);
    }
}

// Delete and Post follow the current order of a bill not yet posted; the
// Save caption says whether the order is stored.  A posted bill keeps its states.
void showOrderButtons(KESTAVLX2000UICtrl& ctl) {
    if (!ctl.adsLXFBC->active() || !ctl.adsLXFBH->active()) return;
    if (calc::flag(ctl.adsLXFBC, calc::bill::POSTED) != 0) return;
    const bool exists = ctl.adsLXFBH->exists();
    ctl.setControlsEnabled({"APP_Delete_Button", "cmdPost"}, exists);
    ctl.setSaveCaption(exists);
}

// Puts the lines data source on the grid's current row, where the clerk
// acts: after an order is loaded or the grid re-read, the row shown as
// current may not be the data source's record.  False without a current row.
bool onCurrentLine(KESTAVLX2000UICtrl& ctl) {
    kv::ui::KestavViewList* grid = ctl.avlPODetail;
    KestavDataSource* lines = ctl.adsLXFBD;
    const int row = grid->currentRow();
    if (!lines->active() || row < 0 || row >= grid->rowCount()) return false;
    const QByteArray mark = grid->model()->row(row).mark;
    if (!(lines->exists() && lines->recordBookMark() == mark)) lines->GoToBookMark(mark);
    return true;
}

// Whether the item is excisable (its rates record says so); false without one.
bool exciseItem(kv::ui::KestavView* rates, const QString& item) {
    rates->setOrder(calc::rates::kByFormattedItem);
    calc::putKey(rates, calc::rates::FMTITEMNO, item);
    return rates->Read() && calc::flag(rates, calc::rates::EXCISEITEM) == 1;
}

// What the current line's order line still has outstanding (PO0630 field
// 30, in the order unit); none when the order or its line is gone.
std::optional<calc::Exact> outstandingOfLine(KESTAVLX2000UICtrl& ctl) {
    kv::ui::KestavView* poh = ctl.view(QStringLiteral("PO0620"));
    kv::ui::KestavView* pol = ctl.view(QStringLiteral("PO0630"));
    if (!poh || !pol || !readPurchaseOrder(poh, calc::text(ctl.adsLXFBD, calc::line::PONUMBER).trimmed()))
        return std::nullopt;
    calc::putKey(pol, calc::pol::ORDERKEY, poh->fieldValue(calc::poh::ORDERKEY));
    calc::putKey(pol, calc::pol::LINENO, ctl.adsLXFBD->fieldValue(calc::line::LINENO));
    if (!pol->Read()) return std::nullopt;
    return calc::num(pol, calc::pol::OUTSTANDING);
}

// The page of the tab control a widget lies on; -1 when it is not on one.
int pageOf(QTabWidget* tabs, const QWidget* w) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) return i;
    return -1;
}

}  // namespace

void KESTAVLX2000UICtrl::applyDistributionBasis(int distType) {
    if (distType != 0 && distType != 1) return;  // another value leaves the columns as they are
    const bool volume = distType == 0;
    avlPODetail->ShowColumn(12, volume);
    avlPODetail->ShowColumn(13, volume);
    avlPODetail->ShowColumn(14, !volume);
    avlPODetail->ShowColumn(15, !volume);
    const std::pair<const char*, bool> shown[] = {{"fecTotVolume", volume}, {"fecTotweight", !volume},
                                                  {"fecPoVolume", volume},  {"fecPoWeight", !volume}};
    for (const auto& [name, on] : shown)
        if (KESTAVControl* w = wrapper(QLatin1String(name))) w->setUIVisibleFlag(on);
}

void KESTAVLX2000UICtrl::adsLXFBH_OnKeyChanged(int eReason, KestavField* pField, KestavFields*) {
    guarded(*this, [&] {
        if (eReason == Reason::ReasonInit && landedCost()) landedCost()->resetAllPOTotals();
        if (eReason == Reason::ReasonFieldPut && pField && pField->name() == QLatin1String("PONUMBER"))
            addTypedOrder(*this);
        showOrderButtons(*this);
        orderShownStored_ = {};
        if (adsLXFBH->active() && adsLXFBH->exists())
            orderShownStored_ = {calc::text(adsLXFBH, calc::order::FREIGHTNO).trimmed(),
                                 calc::text(adsLXFBH, calc::order::PONUMBER).trimmed()};
    });
}

void KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanged(int eReason, KestavField*, KestavFields*) {
    guarded(*this, [&] {
        switch (eReason) {
            case Reason::ReasonInit:
                adsLXFBD->Init();
                break;
            case Reason::ReasonDelete:
                setControlsEnabled({"APP_Delete_Button", "cmdPost"}, false);
                setSaveCaption(true);
                break;
            case Reason::ReasonRead:
            case Reason::ReasonGoTop:
            case Reason::ReasonGoNext:
            case Reason::ReasonFieldPut:
            case Reason::ReasonGoPrev:
            case Reason::ReasonGoBottom:
            case Reason::ReasonBookmark:
            case Reason::ReasonFetch:
            case Reason::ReasonParentMoved:
                avlPODetail->ReRead();
                avlPODetail->Refresh();
                HeaderRefresh();
                break;
            default:
                break;
        }
    });
}

void KESTAVLX2000UICtrl::HeaderRefresh() {
    guarded(*this, [&] {
        fecPoNumber->CurrentRecordChanged();
        const QString number = calc::text(adsLXFBH, calc::order::PONUMBER).trimmed();
        kv::ui::KestavView* poh = view(QStringLiteral("PO0620"));
        if (!number.isEmpty() && poh && readPurchaseOrder(poh, number)) {
            // Only a value that differs is put: showing a stored order must
            // not leave it with changes to save.
            calc::EventsOff off(adsLXFBH);
            const std::pair<int32_t, int32_t> copied[] = {{calc::order::POVENDNAME, calc::poh::VDNAME},
                                                          {calc::order::PODATE, calc::poh::DATE}};
            for (const auto& [to, from] : copied) {
                const QVariant v = poh->fieldValue(from);
                if (adsLXFBH->fieldValue(to).toString().trimmed() != v.toString().trimmed())
                    calc::putValue(adsLXFBH, to, v);
            }
        }
        fecVendorName->Reload();
        fecPODate->Reload();
        avlPODetail->ReRead();
    });
}

void KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields*) {
    if (eReason == Reason::ReasonFieldPut && pField && pStatus && pField->name() == QLatin1String("PONUMBER")) {
        askToSaveOrder(pStatus);
        return;
    }
    if (eReason != Reason::ReasonDelete) return;
    // Anything but a Yes keeps the order, a failing question included.
    *pStatus = 1;
    guarded(*this, [&] {
        kv::tmpl::MessageRequest q;
        // The Delete button removes the bill with its last order: the clerk is told so.
        const QString order = calc::text(adsLXFBH, calc::order::PONUMBER).trimmed();
        q.text = deleteTakesBill_
                     ? kv::tmpl::substituteArgs(uiText(kAskRemoveLastOrder),
                                                {order, calc::text(adsLXFBC, calc::bill::FREIGHTNO).trimmed()})
                     : kv::tmpl::substituteArgs(uiText(kAskRemoveOrder), {order});
        q.title = UIName();
        q.icon = kv::tmpl::MessageIcon::Question;
        q.buttons = kv::tmpl::kBtnYes | kv::tmpl::kBtnNo | kv::tmpl::kBtnHelp;
        q.helpFile = helpFile();
        q.helpContext = kHelpRemoveOrder;
        q.parent = this;
        if (kv::tmpl::uiServices().showMessage(q) == kv::tmpl::kBtnYes) *pStatus = 0;
    });
}

// Another order number is being typed while the order on the screen has
// changes that are not saved (a new order's lines, edited lines): the screen
// holds one order at a time, so the bill is saved first (Yes) or the number
// is not taken (No).  A number that could not be loaded anyway is refused
// with its reason and the order on the screen stays.  Nothing typed is
// dropped.
void KESTAVLX2000UICtrl::askToSaveOrder(int* pStatus) {
    const QString current = calc::text(adsLXFBH, calc::order::PONUMBER).trimmed();
    const QString typed = adsLXFBH->valueBeingPut().toString().trimmed();
    if (current.isEmpty() || typed == current) return;
    if (!(adsLXFBD->unpostedRevisions() || (adsLXFBH->exists() && adsLXFBH->dirty()))) return;
    *pStatus = 1;
    guarded(*this, [&] {
        if (const int refusal = orderRefusal(*this, typed)) {
            addMessage(refusal, KV_SEVERITY_ERROR);
            showMessages();
            return;
        }
        kv::tmpl::MessageRequest q;
        q.text = kv::tmpl::substituteArgs(uiText(kAskSaveOrderFirst), {current, typed});
        q.title = UIName();
        q.icon = kv::tmpl::MessageIcon::Question;
        q.buttons = kv::tmpl::kBtnYes | kv::tmpl::kBtnNo;
        q.parent = this;
        if (kv::tmpl::uiServices().showMessage(q) == kv::tmpl::kBtnYes && SaveRecord()) *pStatus = 0;
    });
    if (*pStatus == 1) fecPoNumber->Reload();
}

// A quantity typed into the grid: never more than the order line still has
// outstanding (the receipt could not take it).
void KESTAVLX2000UICtrl::adsLXFBD_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields*) {
    if (eReason != Reason::ReasonFieldPut || !pField || !pStatus || pField->name() != QLatin1String("QTY")) return;
    guarded(*this, [&] {
        const std::optional<calc::Exact> outstanding = outstandingOfLine(*this);
        if (!outstanding) return;
        const calc::Exact typed = calc::exactOf(adsLXFBD->valueBeingPut().toString());
        if (typed <= *outstanding) return;
        *pStatus = 1;
        const QString text = kv::tmpl::substituteArgs(
            uiText(kMoreThanOutstanding),
            {calc::exactText(*outstanding, 4), calc::text(adsLXFBD, calc::line::LINENO).trimmed(),
             calc::text(adsLXFBD, calc::line::PONUMBER).trimmed()});
        uiSession()->AddError(text, KV_SEVERITY_ERROR, UIName(), kMoreThanOutstanding);
        showMessages();
    });
}

void KESTAVLX2000UICtrl::adsLXFBD_OnRecordChanged(int eReason, KestavField* pField, KestavFields*) {
    guarded(*this, [&] {
        if (eReason == Reason::ReasonInit) {
            avlPODetail->ReRead();
            avlPODetail->Refresh();
            return;
        }
        if (eReason != Reason::ReasonFieldPut || !pField) return;
        // The clerk changed the line: its own settings stay, its figures are
        // computed again, and a new quantity spreads the order again (every
        // share moves with it).  Below what is outstanding, the line no
        // longer completes the order line unless the clerk says so again.
        const QString field = pField->name();
        const bool quantity = field == QLatin1String("QTY");
        if (quantity) {
            const std::optional<calc::Exact> outstanding = outstandingOfLine(*this);
            if (outstanding && calc::num(adsLXFBD, calc::line::QTY) < *outstanding) {
                calc::EventsOff off(adsLXFBD);
                calc::putValue(adsLXFBD, calc::line::COMPLETION, 0);
            }
        }
        static const QStringList kRecomputed = {QStringLiteral("QTY"),       QStringLiteral("DUTY"),
                                                QStringLiteral("DUTYAMT"),   QStringLiteral("APPLYDUTY"),
                                                QStringLiteral("EXCISE"),    QStringLiteral("EXCISEAMT"),
                                                QStringLiteral("APPLYETAX"), QStringLiteral("INSUR"),
                                                QStringLiteral("INSURAMT"),  QStringLiteral("APPLYINSUR")};
        // The change is kept first: computing the order moves over its lines.
        adsLXFBD->Verify();
        adsLXFBD->Update();
        if (calc::LandedCost* lc = landedCost(); lc && kRecomputed.contains(field)) {
            const QByteArray mark = adsLXFBD->recordBookMark();
            lc->LineChanged(quantity);
            adsLXFBD->GoToBookMark(mark);
        }
        avlPODetail->Refresh();
    });
}

void KESTAVLX2000UICtrl::avlPODetail_OnCellAction(int column) {
    guarded(*this, [&] {
        const char* field = nullptr;
        switch (column) {
            case 3: field = "DEFPLIST"; break;
            case 5: field = "COMPLETION"; break;
            case 16: field = "APPLYDUTY"; break;
            case 24: field = "APPLYETAX"; break;
            default: return;
        }
        // A bill that cannot be changed (view mode: posted, or read only for
        // this user) keeps its lines as they are; so does an empty grid.
        if (!editMode() || !maintainRight() || !onCurrentLine(*this)) return;
        if (column == 24 &&
            !exciseItem(view(QStringLiteral("LX0200")), calc::text(adsLXFBD, calc::line::ITEMNO)))
            return;  // excise applies to excisable items only: nothing to say
        KestavField* f = adsLXFBD->fields()->Item(QLatin1String(field));
        f->setValue(f->value().toInt() == 0 ? 1 : 0);
        avlPODetail->Refresh();
    });
}

void KESTAVLX2000UICtrl::avlPODetail_OnKeyPress(int keyCode, int column, int, const QString&) {
    if (keyCode == kSpaceBar) avlPODetail_OnCellAction(column);
}

void KESTAVLX2000UICtrl::avlPODetail_OnEditable(const QString& fieldName, bool* editable) {
    guarded(*this, [&] {
        if (!editMode() || !maintainRight()) {
            *editable = false;
            return;
        }
        if (!onCurrentLine(*this)) return;
        // A percentage and its amount: the one the line's switch uses is typed.
        const QString name = fieldName.trimmed().toUpper();
        auto on = [&](int32_t f) { return calc::flag(adsLXFBD, f) == 1; };
        if (name == QLatin1String("DUTY")) *editable = on(calc::line::APPLYDUTY);
        else if (name == QLatin1String("DUTYAMT")) *editable = !on(calc::line::APPLYDUTY);
        else if (name == QLatin1String("EXCISE")) *editable = on(calc::line::APPLYETAX);
        else if (name == QLatin1String("EXCISEAMT")) *editable = !on(calc::line::APPLYETAX);
    });
}

void KESTAVLX2000UICtrl::SSTab1_Click(int page) {
    guarded(*this, [&] {
        if (resizeInfoAvailable()) {
            QResizeEvent again(size(), size());
            KestavUiShell::resizeEvent(&again);
        }
        if (!UIAppIsOpen()) return;
        // The controls of the page not shown are hidden to macros and the
        // Customize box as well.
        const int shown = page >= 0 ? page : SSTab1->currentIndex();
        for (QObject* o : appControls()->NewEnum()) {
            auto* w = static_cast<KESTAVControl*>(o);
            auto* widget = qobject_cast<QWidget*>(w->wrappedControl());
            if (!widget) continue;
            const int on = pageOf(SSTab1, widget);
            if (on >= 0) w->setTmplVisibleFlag(on == shown);
        }
    });
}

}  // namespace kv::lx2000
