// KESTAVControl: the automation wrapper of one control of the UI, published
// to hosts and macros through UIAppControls.  It forwards geometry (twips),
// caption, value and focus to the wrapped control and owns the rule that
// decides whether the control is enabled and visible: four requesters
// (customization, macros, template, the screen's own code) each hold an
// enabled and a visible flag, and the control is enabled (visible) only while
// all four agree.
//
// Unattached, every member does nothing and answers a neutral value (false,
// 0, empty text, empty variant, no object).  Failures of the wrapped control
// are thrown as UiError with the description of ctlKestavErrorHandler.
#ifndef KV_TMPL_KESTAV_CONTROL_H
#define KV_TMPL_KESTAV_CONTROL_H

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kv::tmpl {

class KESTAVControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVControl")
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QObject* Container READ Container)
    Q_PROPERTY(bool Enabled READ Enabled)
    Q_PROPERTY(double Height READ Height WRITE setHeight)
    Q_PROPERTY(double Left READ Left WRITE setLeft)
    Q_PROPERTY(bool MacroEnabledFlag READ MacroEnabledFlag WRITE setMacroEnabledFlag)
    Q_PROPERTY(bool MacroVisibleFlag READ MacroVisibleFlag WRITE setMacroVisibleFlag)
    Q_PROPERTY(int TabIndex READ TabIndex WRITE setTabIndex)
    Q_PROPERTY(bool TabStop READ TabStop)
    Q_PROPERTY(double Top READ Top WRITE setTop)
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(bool Visible READ Visible)
    Q_PROPERTY(double Width READ Width WRITE setWidth)

public:
    explicit KESTAVControl(QObject* parent = nullptr) : QObject(parent) {}

    // Published.
    Q_INVOKABLE QObject* GetControl() const;
    Q_INVOKABLE void Move(double left, double top);
    Q_INVOKABLE void SetFocus();
    QString Name() const;
    QString Caption() const;
    void setCaption(const QString& text);
    QObject* Container() const;
    bool Enabled() const;
    bool Visible() const;
    double Height() const;
    double Left() const;
    double Top() const;
    double Width() const;
    void setHeight(double v);
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    bool MacroEnabledFlag() const { return ctl_ && macroEnabled_; }
    bool MacroVisibleFlag() const { return ctl_ && macroVisible_; }
    void setMacroEnabledFlag(bool on);
    void setMacroVisibleFlag(bool on);
    int TabIndex() const;
    void setTabIndex(int index);
    bool TabStop() const;  // false for a control without a tab stop
    QVariant Value() const;
    void setValue(const QVariant& value);  // a QObject* value sets the object

    // Internal to the UI.
    QObject* wrappedControl() const;
    void setWrappedControl(QObject* ctl);  // set once; later calls do nothing
    void setTabStop(bool on);
    bool custEnabledFlag() const { return ctl_ && custEnabled_; }
    bool custVisibleFlag() const { return ctl_ && custVisible_; }
    bool tmplEnabledFlag() const { return ctl_ && tmplEnabled_; }
    bool tmplVisibleFlag() const { return ctl_ && tmplVisible_; }
    bool uiEnabledFlag() const { return ctl_ && uiEnabled_; }
    bool uiVisibleFlag() const { return ctl_ && uiVisible_; }
    void setCustEnabledFlag(bool on);
    void setCustVisibleFlag(bool on);
    void setTmplEnabledFlag(bool on);
    void setTmplVisibleFlag(bool on);
    void setUIEnabledFlag(bool on);
    void setUIVisibleFlag(bool on);
    // The label text a field edit control shows when its own Caption is empty.
    QString captionFromLabels() const;
    void applyEnabledFlags();
    void applyVisibleFlags();

private:
    void setFlag(bool& flag, bool on, const char* name, bool enabledFlag);

    QPointer<QObject> ctl_;
    bool wrapped_ = false;  // a control was given once, even if it is gone since
    bool custEnabled_ = true, custVisible_ = true;
    bool macroEnabled_ = true, macroVisible_ = true;
    bool tmplEnabled_ = true, tmplVisible_ = true;
    bool uiEnabled_ = true, uiVisible_ = true;
};

}  // namespace kv::tmpl

#endif
