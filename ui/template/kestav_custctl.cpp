// KESTAVCustCtl: forwarding to the wrapped KESTAVControl and error reporting.
#include "kestav_custctl.h"

#include "error_format.h"
#include "error_handlers.h"

namespace kv::tmpl {

// This is only evaluated as the title inside KV_CUST_REPORTED's catch, so the name is read only
// when an error is being reported. Any std::exception from reading it is dropped and the title is
// empty.
QString KESTAVCustCtl::errPreserveGetName() const {
    // In C++ the error being reported is held by the caller's catch, so
    // reading the name cannot replace it; a failing read gives an empty name.
    try {
        return actl_ ? actl_->Name() : QString();
    } catch (const std::exception&) {
        return {};
    }
}

// body may hold a return, which returns from the enclosing member. The title expression is
// evaluated only in the catch.
#define KV_CUST_REPORTED(proc, type, title, body)                                                    \
    try {                                                                                          \
        body;                                                                                      \
    } catch (const std::exception& e) {                                                            \
        throw UiError(*custKestavErrorHandler(errorInfoOf(e), proc, type, title));                 \
    }

// Once-only like KESTAVControl::setWrappedControl. A null actl throws kErrInvalidCall titled
// "Wrapped KESTAVControl Not Set" and leaves wrapped_ false, so a later call can still attach.
void KESTAVCustCtl::setWrappedACtl(KESTAVControl* actl) {
    if (wrapped_) return;
    if (!actl)
        throw UiError(*custKestavErrorHandler(
            ErrorInfo{kErrInvalidCall, QStringLiteral("KestavLX2000"), QStringLiteral("No KESTAVControl was given to wrap."), {}, 0},
            QStringLiteral("WrappedACtl"), kProcPropertySet, QStringLiteral("Wrapped KESTAVControl Not Set")));
    actl_ = actl;
    wrapped_ = true;
}

// A fixed title is used because errPreserveGetName would read the same failing name.
QString KESTAVCustCtl::name() const {
    if (!actl_) return {};
    KV_CUST_REPORTED(QStringLiteral("Name"), kProcPropertyGet, QStringLiteral("Wrapped KESTAVControl Has No Name"),
                     return actl_->Name())
}

// actl_ is a QPointer, so a destroyed KESTAVControl reads as unattached and both flags answer
// false.
bool KESTAVCustCtl::enabledFlag() const { return actl_ && actl_->custEnabledFlag(); }
bool KESTAVCustCtl::visibleFlag() const { return actl_ && actl_->custVisibleFlag(); }

// Goes to the control's customization pair only. A failure there is already described by
// ctlKestavErrorHandler and is described again here by custKestavErrorHandler, titled with the
// control's name.
void KESTAVCustCtl::setEnabledFlag(bool on) {
    if (!actl_) return;
    KV_CUST_REPORTED(QStringLiteral("EnabledFlag = ") + boolText(on), kProcPropertyLet, errPreserveGetName(),
                     actl_->setCustEnabledFlag(on))
}

void KESTAVCustCtl::setVisibleFlag(bool on) {
    if (!actl_) return;
    KV_CUST_REPORTED(QStringLiteral("VisibleFlag = ") + boolText(on), kProcPropertyLet, errPreserveGetName(),
                     actl_->setCustVisibleFlag(on))
}

QString KESTAVCustCtl::caption() const {
    if (!actl_) return {};
    KV_CUST_REPORTED(QStringLiteral("Caption"), kProcPropertyGet, errPreserveGetName(), return actl_->Caption())
}

bool KESTAVCustCtl::enabled() const {
    if (!actl_) return false;
    KV_CUST_REPORTED(QStringLiteral("Enabled"), kProcPropertyGet, errPreserveGetName(), return actl_->Enabled())
}

bool KESTAVCustCtl::visible() const {
    if (!actl_) return false;
    KV_CUST_REPORTED(QStringLiteral("Visible"), kProcPropertyGet, errPreserveGetName(), return actl_->Visible())
}

#undef KV_CUST_REPORTED

}  // namespace kv::tmpl
