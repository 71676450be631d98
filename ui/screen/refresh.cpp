// The Refresh button: recomputes the whole bill through the landed-cost
// calculations (calc/), which work without widgets.  What Refresh refuses (a
// posted bill, changes not saved yet) is told to the clerk as
// the screen's own messages, by number, in the error display; a failure of
// the calculations is reported as such.
#include "control.h"

#include <optional>

#include "hourglass.h"
#include "ui_error.h"

namespace kv::lx2000 {

void KESTAVLX2000UICtrl::cmdRefresh_Click() {
    kv::screen::calc::LandedCost* lc = landedCost();
    if (!UIAppIsOpen() || !lc || !mayMaintain()) return;
    // Refused in the error display, as the module's other messages are.
    using Refusal = kv::screen::calc::LandedCost::RefreshRefusal;
    if (const Refusal refusal = lc->refreshRefusal(); refusal != Refusal::None) {
        addMessage(static_cast<int>(refusal), KV_SEVERITY_ERROR,
                   adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString().trimmed());
        showMessages();
        return;
    }
    std::optional<kv::ui::UiError> failure;
    {
        Hourglass busy;
        try {
            lc->CalcExistingPOs();
        } catch (const kv::screen::calc::ChangedMeanwhile& e) {
            busy.release();
            refuseChangedMeanwhile(e);
            return;
        } catch (const kv::ui::UiError& e) {
            failure = e;
        } catch (const std::exception& e) {
            failure = kv::ui::UiError(5, QStringLiteral("Refresh"), QString::fromLocal8Bit(e.what()));
        }
    }
    // The pointer is back before the clerk reads why.
    if (failure) reportError(*failure, true);
}

}  // namespace kv::lx2000
