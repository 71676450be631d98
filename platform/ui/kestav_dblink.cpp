// KestavDBLink (see kestav_dblink.h).
#include "kestav_dblink.h"

#include "kestav/company.h"
#include "kestav/db.h"
#include "kestav_view.h"
#include "ui_error.h"

namespace kv::ui {

namespace {
const QString kSource = QStringLiteral("KestavDBLink");

KvCompanyProfile profileOf(KvLink link) {
    KvCompanyProfile p{};
    kvCompanyProfile(link, &p);
    return p;
}

// Prefers the database's own error text; when dbLastError fails or leaves the text empty, it
// builds one, e.g. doing "the commit" with status 5 gives "The database refused the commit with
// status 5.". The size field is set before e is passed to dbLastError.
QString linkError(KvLink link, KvStatus status, const QString& doing) {
    KvDbError e{};
    e.size = sizeof e;
    if (dbLastError(link, &e) == 0 && e.text[0]) return QString::fromUtf8(e.text);
    return QStringLiteral("The database refused %1 with status %2.").arg(doing).arg(status);
}
}  // namespace

// owns decides whether Close also ends the link; open_ starts true.
KestavDBLink::KestavDBLink(KvSession* session, KvLink link, bool owns, QObject* parent)
    : QObject(parent), session_(session), link_(link), owns_(owns) {}

// Close returns at once on a link already closed, so an explicit Close before destruction is
// harmless.
KestavDBLink::~KestavDBLink() { Close(); }

// Guard run before each database call; after Close every guarded method throws UiError with
// KV_BAD_HANDLE.
void KestavDBLink::requireOpen(const char* what) const {
    if (!open_)
        throw UiError(KV_BAD_HANDLE, kSource, QStringLiteral("%1 needs an open database link; open the company link again.").arg(QLatin1String(what)));
}

// Each getter fetches the profile afresh and none checks open_; profileOf ignores the call's
// result, so a failed call leaves the zeroed profile.
QString KestavDBLink::companyId() const { return QString::fromLatin1(profileOf(link_).company); }
QString KestavDBLink::homeCurrency() const { return QString::fromLatin1(profileOf(link_).homeCurrency); }
QString KestavDBLink::rateType() const { return QString::fromLatin1(profileOf(link_).rateType); }
QString KestavDBLink::functionalCurrency() const { return QString::fromLatin1(profileOf(link_).functionalCurrency); }
QString KestavDBLink::companyName() const { return QString::fromUtf8(profileOf(link_).name); }

KestavView* KestavDBLink::OpenView(const QString& viewId, int flags) {
    requireOpen("Opening a view");
    // The new view's Qt parent is this link.
    return new KestavView(session_, link_, viewId, flags, this);
}

int KestavDBLink::TransactionBegin() {
    requireOpen("A transaction");
    int32_t level = 0;
    // txBegin fills level; any nonzero status throws.
    const KvStatus s = txBegin(link_, &level);
    if (s != 0) throw UiError(s, kSource, linkError(link_, s, QStringLiteral("a new transaction")));
    return level;
}

void KestavDBLink::TransactionCommit(int level) {
    requireOpen("A commit");
    const KvStatus s = txCommit(link_, level);
    if (s != 0) throw UiError(s, kSource, linkError(link_, s, QStringLiteral("the commit")));
}

void KestavDBLink::TransactionRollback(int level) {
    requireOpen("A rollback");
    const KvStatus s = txRollback(link_, level);
    if (s != 0) throw UiError(s, kSource, linkError(link_, s, QStringLiteral("the rollback")));
}

bool KestavDBLink::SecurityCheck(const QString& resource) const {
    requireOpen("A security check");
    // With security off or the user exempt, every resource passes without asking the session.
    if (!securityActive(link_) || securityExempt(link_)) return true;
    return securityHasResource(session_, link_, resource.toLatin1().constData()) != 0;
}

void KestavDBLink::Close() {
    if (!open_) return;
    // Cleared before the link is closed, so a second call returns early; a link not owned is only
    // marked closed.
    open_ = false;
    if (owns_) kvLinkClose(link_);
}

}  // namespace kv::ui
