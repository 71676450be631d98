// The Post button and PostingLCU, the screen's side of posting.  The button
// stores what the screen shows, checks the bill and shows the status window,
// which calls PostingLCU; posting itself (posting/) works without widgets and
// tells the status window its steps through the progress interface.
#include "control.h"

#include <optional>

#include "bill_posting.h"
#include "hourglass.h"
#include "kestav_datasource.h"
#include "kestav_fields.h"
#include "kestav_session.h"
#include "kestav_view_list.h"
#include "status_window.h"
#include "ui_services.h"

namespace kv::lx2000 {

namespace {

using kv::lx::posting::BillPosting;
using kv::lx::posting::PostingMessage;
using kv::lx::posting::PostingOutcome;
using kv::lx::posting::PostingProgress;

const QString kPostedText = QStringLiteral("Posting freight completed successfully.");
const QString kPostedTitle = QStringLiteral("L/X Veltran");

// Posting on the screen's session and company link, with the screen's texts.
BillPosting billPosting(KESTAVLX2000UICtrl& ctl) {
    return BillPosting(*ctl.uiSession(), *ctl.dbLinkCmpRW(), [&ctl](int number) { return ctl.uiText(number); },
                       ctl.UIName());
}

QString freightNoOf(KestavDataSource* bills) {
    return bills->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString().trimmed();
}

}  // namespace

bool KESTAVLX2000UICtrl::readyToPost(QString& freightNo) {
    // Posting reads the stored bill, so what the screen shows is stored first,
    // through Save and its checks; when Save refuses (it shows why) posting
    // does not start, and nothing typed is lost.
    SaveActiveCtlValue();
    if (UnsavedChangesExist() && !SaveRecord()) return false;

    bool ready = false;
    {
        Hourglass busy;
        freightNo = freightNoOf(adsLXFBC);
        ready = billPosting(*this).ValidatePosting(freightNo).isEmpty();
    }
    if (!ready) showMessages();
    return ready;
}

void KESTAVLX2000UICtrl::cmdPost_Click() {
    if (!UIAppIsOpen() || postingRuns_ || statusWindow_ || !mayMaintain()) return;
    try {
        QString freightNo;
        if (!readyToPost(freightNo)) return;
        StatusWindow window(this);
        statusWindow_ = &window;
        window.exec();  // it calls PostingLCU and is closed by it
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

void KESTAVLX2000UICtrl::PostingLCU() {
    if (!UIAppIsOpen() || postingRuns_ || !mayMaintain()) return;
    auto* window = qobject_cast<StatusWindow*>(statusWindow_.data());
    PostingProgress unseen;  // a host's call, without the status window
    PostingProgress& progress = window ? static_cast<PostingProgress&>(*window) : unseen;
    // The status window never stays up behind a message box of posting.
    auto closeWindow = [&] {
        progress.detail(QString());
        if (window) window->finish();
    };
    postingRuns_ = true;
    try {
        QString freightNo = freightNoOf(adsLXFBC);
        // The Post button has checked the bill already; a host that calls
        // PostingLCU itself gets the same checks first.
        if (window || readyToPost(freightNo)) {
            // The hourglass goes before any message box of posting.
            std::optional<Hourglass> busy(std::in_place);
            // Posting writes into purchasing, inventory and payables on
            // behalf of this user, who may post (LXFBC), for its duration.
            std::optional<kv::ui::KestavPostingRun> onBehalf(std::in_place, *uiSession());
            const PostingOutcome done = billPosting(*this).PostingLCU(freightNo, progress);
            onBehalf.reset();
            if (done.posted) {
                // Posting marked the bill through a view of its own: read it
                // again, so the screen shows it as stored, posted, read-only.
                adsLXFBC->Read();
                avlPODetail->ReRead();
                avlPODetail->Refresh();
                if (adsLXFBC->fields()->Item(QStringLiteral("POSTED"))->value().toInt() == 1) setEntryMode(false);
            }
            closeWindow();
            busy.reset();
            if (done.posted) {
                kv::tmpl::MessageRequest box;
                box.text = kPostedText;
                box.title = kPostedTitle;
                box.icon = kv::tmpl::MessageIcon::Information;
                box.parent = this;
                kv::tmpl::uiServices().showMessage(box);
            } else if (!showMessages()) {
                // Posting adds its reasons to the session's list; should
                // that list be gone, they are still shown.
                QStringList texts;
                for (const PostingMessage& m : done.messages) texts << m.text;
                kv::tmpl::MessageRequest box;
                box.text = texts.join(QLatin1Char('\n'));
                box.title = UIName();
                box.icon = kv::tmpl::MessageIcon::Critical;
                box.parent = this;
                kv::tmpl::uiServices().showMessage(box);
            }
        }
    } catch (const std::exception& e) {
        closeWindow();
        reportError(e, true);
    }
    postingRuns_ = false;
}

}  // namespace kv::lx2000
