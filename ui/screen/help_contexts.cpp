// The help contexts of the screen's controls (see help_contexts.h).
#include "help_contexts.h"

#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace kv::lx2000 {

namespace {

struct ControlHelp {
    const char* control;  // object name
    int context;
};

// The header's fields and totals, the orders tab (its order fields and the
// summary page inherit it from their page), the grid, and the buttons whose
// pages are the screen's (Save and Delete have the shell's).
constexpr ControlHelp kControlHelp[] = {
    {"fecFreightNo", kHelpHeader},      {"fecFreightDesc", kHelpHeader},   {"fecFreightDt", kHelpHeader},
    {"fecDistType", kHelpHeader},       {"fecTotVolume", kHelpHeader},     {"fecTotweight", kHelpHeader},
    {"fecFreightAmt", kHelpHeader},     {"fecFreightVendor", kHelpHeader}, {"fecWarfAmt", kHelpHeader},
    {"fecWarfVendor", kHelpHeader},     {"fecDeliveryAmt", kHelpHeader},   {"fecDeliVendor", kHelpHeader},
    {"fecFreightExAmt", kHelpHeader},   {"fecMiscVendor", kHelpHeader},    {"fecDutyVendor", kHelpHeader},
    {"fecInsurVendor", kHelpHeader},    {"fecExciseVendor", kHelpHeader},  {"fecInsuranceRate", kHelpHeader},
    {"lblTotalFreight", kHelpHeader},   {"lblTotalCharges", kHelpHeader},  {"lblTotalAmount", kHelpHeader},
    {"SSTab1", kHelpOrders},            {"avlPODetail", kHelpGrid},        {"cmdRefresh", kHelpRefresh},
    {"cmdPost", kHelpPosting},          {"cmdPrint", kHelpReport},
};

}  // namespace

void applyHelpContexts(QWidget* control) {
    for (const ControlHelp& h : kControlHelp)
        if (QWidget* w = control->findChild<QWidget*>(QLatin1String(h.control)))
            w->setProperty("helpContextID", h.context);
    // The tab pages themselves, so that what lies on them finds the context
    // before it reaches the control.
    if (auto* tabs = control->findChild<QTabWidget*>(QStringLiteral("SSTab1")))
        for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setProperty("helpContextID", static_cast<int>(kHelpOrders));
}

}  // namespace kv::lx2000
