// Late-bound access to the properties of any control of the UI, the way a
// wrapper, the layout manager and the localized layout blocks reach them:
// by the property names hosts know (Left, Top, Width, Height in twips,
// Caption, Value, TabIndex, TabStop, Enabled, Visible).
//
// A control is a QObject: a widget, a menu entry (QAction) or a non-visual
// component.  A control that publishes a Q_PROPERTY of the asked name is
// served by it; otherwise the widget's own state is used (geometry in pixels
// times 15 twips per pixel).  A control without the property throws UiError
// 438.  Control arrays: an element carries the integer property "Index".
#ifndef KV_TMPL_CONTROL_PROPS_H
#define KV_TMPL_CONTROL_PROPS_H

#include <QObject>
#include <QString>
#include <QVariant>

class QTabWidget;
class QWidget;

namespace kv::tmpl {

inline constexpr double kTwipsPerPixel = 15.0;  // 96 dpi

int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

// Name, or Name "(" Index ")" for an element of a control array.
QString ctlName(const QObject* ctl);
// The index of a control-array element; UiError 343 when it is none.
int ctlIndex(const QObject* ctl);

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};
TwipsRect ctlGeometry(const QObject* ctl);
void ctlSetGeometry(QObject* ctl, const TwipsRect& r);
double ctlLeft(const QObject* ctl);
double ctlTop(const QObject* ctl);
double ctlWidth(const QObject* ctl);
double ctlHeight(const QObject* ctl);
void ctlSetLeft(QObject* ctl, double v);
void ctlSetTop(QObject* ctl, double v);
void ctlSetWidth(QObject* ctl, double v);
void ctlSetHeight(QObject* ctl, double v);

QString ctlCaption(const QObject* ctl);
void ctlSetCaption(QObject* ctl, const QString& text);

bool ctlEnabled(const QObject* ctl);
bool ctlVisible(const QObject* ctl);  // the control's own Visible, not whether its parent shows
void ctlSetEnabled(QObject* ctl, bool on);
void ctlSetVisible(QObject* ctl, bool on);

bool ctlHasTabStop(const QObject* ctl);
bool ctlTabStop(const QObject* ctl);
void ctlSetTabStop(QObject* ctl, bool on);
int ctlTabIndex(const QObject* ctl);
// Sets the TabIndex and puts the window's tab order in TabIndex order
// (applyTabOrder), so that Tab goes where the indexes say.
void ctlSetTabIndex(QObject* ctl, int index);
// Orders the focus chain of a window by the TabIndex of its controls (those
// that carry one); a control's own focus widgets (its focus proxy first) stay
// together; controls without a TabIndex keep their place.
void applyTabOrder(QWidget* window);

// The tab page a control is on: the nearest tab control among its
// containers and the page's index; index -1 (and no tab control) when the
// control is on no page.
struct TabPlace {
    QTabWidget* tabs = nullptr;
    int page = -1;
};
TabPlace ctlTabPage(const QObject* ctl);

bool ctlIsTextControl(const QObject* ctl);  // combo box, list box, text box: Value is their Text
QVariant ctlValue(const QObject* ctl);
void ctlSetValue(QObject* ctl, const QVariant& value);

// Any other property by name; values given as text are converted to the
// property's type.  UiError 438 when the control has no such property.
QVariant ctlProperty(const QObject* ctl, const char* name);
void ctlSetProperty(QObject* ctl, const QString& name, const QVariant& value);

[[noreturn]] void throwNoSuchMember(const QObject* ctl, const QString& member);

}  // namespace kv::tmpl

#endif
