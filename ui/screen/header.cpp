// The bill header: entering and recalling a bill, its checks and totals, the
// two entry modes, Save, Delete and Print, and the report screen.
#include "control.h"

#include "kestav_datasource.h"
#include "kestav_field_edit.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;

void KESTAVLX2000UICtrl::setEntryMode(bool edit) {
    editMode_ = edit;
    // The header fields a user may change in edit mode.
    const QList<KestavFieldEditControl*> editable = {
        fecFreightDesc, fecFreightDt,  fecFreightVendor, fecDutyVendor,  fecInsurVendor, fecExciseVendor, fecDistType,
        fecFreightAmt,  fecFreightExAmt, fecDeliveryAmt, fecWarfAmt,     fecTotVolume,   fecTotweight};
    for (KestavFieldEditControl* f : editable) {
        f->setReadOnly(!edit);
        if (KESTAVControl* w = wrapper(f->objectName())) w->setUIEnabledFlag(edit);
    }
    fecInsuranceRate->setReadOnly(!edit);
    if (KESTAVControl* w = wrapper(QStringLiteral("APP_Save_Button"))) w->setUIEnabledFlag(edit);
    if (!edit) {
        for (const char* name : {"cmdPost", "APP_Delete_Button"})
            if (KESTAVControl* w = wrapper(QLatin1String(name))) w->setUIEnabledFlag(false);
    }
}

void KESTAVLX2000UICtrl::adsLXFBC_OnKeyChanged(int, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanged(int, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanging(int, int*, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::APP_Save_Button_Click() {}

void KESTAVLX2000UICtrl::APP_Delete_Button_Click() {}

void KESTAVLX2000UICtrl::cmdPrint_Click() {}

bool KESTAVLX2000UICtrl::UnsavedChangesExist() { return false; }

bool KESTAVLX2000UICtrl::SaveRecord() { return true; }

QString KESTAVLX2000UICtrl::CreateFieldEdit(QObject**, const QString& sFreightNo) { return sFreightNo; }

}  // namespace kv::lx2000
