// The orders tab and the line grid: adding orders to the bill, editing their
// lines, and the distribution basis switch.
#include "control.h"

#include "kestav_datasource.h"
#include "kestav_view_list.h"

namespace kv::lx2000 {

using kv::tmpl::KESTAVControl;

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

void KESTAVLX2000UICtrl::adsLXFBH_OnKeyChanged(int, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanged(int, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanging(int, int*, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::adsLXFBD_OnRecordChanged(int, KestavField*, KestavFields*) {}

void KESTAVLX2000UICtrl::avlPODetail_OnCellAction(int) {}

void KESTAVLX2000UICtrl::avlPODetail_OnKeyPress(int, int, int, const QString&) {}

void KESTAVLX2000UICtrl::avlPODetail_OnEditable(const QString&, bool*) {}

void KESTAVLX2000UICtrl::SSTab1_Click(int) {}

}  // namespace kv::lx2000
