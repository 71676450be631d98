// KESTAVCustCtl: the customization machinery's narrow view of one
// customizable control.  Its EnabledFlag and VisibleFlag are the wrapped
// KESTAVControl's customization flags; Caption, Enabled and Visible read the
// wrapped control.  Unattached it answers neutral values.  Failures are thrown
// as UiError with the description of custKestavErrorHandler, titled with the
// control's name.
#ifndef KV_TMPL_KESTAV_CUSTCTL_H
#define KV_TMPL_KESTAV_CUSTCTL_H

#include <QObject>
#include <QPointer>

#include "kestav_control.h"

namespace kv::tmpl {

class KESTAVCustCtl : public QObject {
    Q_OBJECT
public:
    explicit KESTAVCustCtl(QObject* parent = nullptr) : QObject(parent) {}

    KESTAVControl* wrappedACtl() const { return actl_.data(); }
    void setWrappedACtl(KESTAVControl* actl);  // set once
    QString name() const;
    bool enabledFlag() const;
    bool visibleFlag() const;
    void setEnabledFlag(bool on);
    void setVisibleFlag(bool on);
    QString caption() const;
    bool enabled() const;
    bool visible() const;
    // The wrapped control's name for an error path; reading it never replaces
    // the error being reported (an empty name when it cannot be read).
    QString errPreserveGetName() const;

private:
    QPointer<KESTAVControl> actl_;
    bool wrapped_ = false;
};

}  // namespace kv::tmpl

#endif
