// The help page of each area of the screen: F1 opens the page of the control
// that has the focus, or of the nearest container that has one (the shell's
// "helpContextID" property).  The pages and their context IDs are listed in
// resources/help/LX55AENG/contexts-screen.tsv.
#pragma once

class QWidget;

namespace kv::lx2000 {

// Help contexts of the screen's areas.
enum ScreenHelpContext : int {
    kHelpHeader = 1000,   // the bill's header: number, date, basis, charges and vendors
    kHelpOrders = 1100,   // the orders tab: loading purchase orders, their totals
    kHelpGrid = 1200,     // the line grid and its flags
    kHelpRefresh = 1300,  // the Refresh button
    kHelpPosting = 1400,  // the Post button
    kHelpReport = 120,    // Print: the freight bill report
};

// Gives the screen's controls (found by name under control) their contexts.
void applyHelpContexts(QWidget* control);

}  // namespace kv::lx2000
