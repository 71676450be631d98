// The desktop's main window (see host_window.h).
#include "host_window.h"

#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QMetaMethod>
#include <QPixmap>
#include <cmath>
#include <utility>
#include <exception>

#include "late_bound.h"
#include "ui_error.h"

namespace kv::desk {

namespace {

// 1440 twips per inch divided by 96 pixels per inch.
constexpr double kDefaultTwipsPerPixel = 15.0;  // 96 dpi

// UIIcon may be a QIcon, QPixmap or QImage; any other type gives a null icon, which
// refreshFromControl leaves unused.
QIcon iconOf(const QVariant& v) {
    if (v.canConvert<QIcon>() && v.metaType() == QMetaType::fromType<QIcon>()) return v.value<QIcon>();
    if (v.metaType() == QMetaType::fromType<QPixmap>()) return QIcon(v.value<QPixmap>());
    if (v.metaType() == QMetaType::fromType<QImage>()) return QIcon(QPixmap::fromImage(v.value<QImage>()));
    return {};
}

// Rounds to the nearest pixel: 4800 twips at 15 per pixel give 320 px, while 7 twips give 0.47 and
// so 0.
int pixels(double twips, double twipsPerPixel) { return static_cast<int>(std::lround(twips / twipsPerPixel)); }

}  // namespace

HostWindow::HostWindow(std::function<void(const QString&)> report, QWidget* parent)
    : QMainWindow(parent), report_(std::move(report)) {
    // With delete-on-close off, close() only hides the window, and the object stays with its
    // owner; uiClosed's queued close relies on this.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

HostWindow::~HostWindow() {
    // The control goes with the window; its application part is closed first.
    if (control_ && !uiClosed_) closeUi(true);
}

void HostWindow::host(QWidget* control, const QString& objectHandle, const QString& serverName, int sessionId) {
    control_ = control;
    setCentralWidget(control);
    // The signals are connected before the properties are set, so an OnUIForceSize or open event
    // raised while they are set already reaches the window.
    connectForceSize();
    connectOpenClose();
    // One failing setter reports and skips the ones after it: when ServerName fails, SessionID and
    // ObjectHandle stay unset.
    try {
        kv::desk::setProperty(control, QStringLiteral("ServerName"), serverName);
        kv::desk::setProperty(control, QStringLiteral("SessionID"), sessionId);
        kv::desk::setProperty(control, QStringLiteral("ObjectHandle"), objectHandle);
    } catch (const kv::ui::UiError& e) {
        report_(e.description());
    }
    refreshFromControl();
    // minimumSize comes from refreshFromControl. A usable minimum is raised to at least 200x150
    // (150x100 becomes 200x150); with none (0x0 is empty), the control's sizeHint is used, at
    // least 640x480.
    const QSize min = minimumSize();
    resize(min.isValid() && !min.isEmpty() ? min.expandedTo(QSize(200, 150)) : control->sizeHint().expandedTo(QSize(640, 480)));
}

// Reads TwipsPerPixelX or TwipsPerPixelY from the control; when that is absent, not positive or
// fails to read, 15 is used, and the failure is not reported.
double HostWindow::twipsPerPixel(const char* axisProperty) const {
    try {
        if (memberKind(control_, QString::fromLatin1(axisProperty)) == MemberKind::Property) {
            const double t = getProperty(control_, QString::fromLatin1(axisProperty)).toDouble();
            if (t > 0) return t;
        }
    } catch (const kv::ui::UiError&) {
    }
    return kDefaultTwipsPerPixel;
}

QSize HostWindow::windowSizeFor(int w, int h) const {
    // Anything the window adds around its central widget (menu bar, frame).
    const QSize extra = control_ && control_->isVisible() ? size() - control_->size() : QSize(0, 0);
    // A negative difference during layout is clamped to zero.
    return QSize(w, h) + extra.expandedTo(QSize(0, 0));
}

// Every property is optional; an empty name or null icon keeps the current title or icon, and the
// first failing read reports and skips the remaining steps.
void HostWindow::refreshFromControl() {
    if (!control_) return;
    try {
        if (memberKind(control_, QStringLiteral("UIName")) == MemberKind::Property) {
            const QString name = getProperty(control_, QStringLiteral("UIName")).toString();
            if (!name.isEmpty()) setWindowTitle(name);
        }
        if (memberKind(control_, QStringLiteral("UIIcon")) == MemberKind::Property) {
            const QIcon icon = iconOf(getProperty(control_, QStringLiteral("UIIcon")));
            if (!icon.isNull()) setWindowIcon(icon);
        }
        if (memberKind(control_, QStringLiteral("MinimumWidth")) == MemberKind::Property &&
            memberKind(control_, QStringLiteral("MinimumHeight")) == MemberKind::Property) {
            const int w = pixels(getProperty(control_, QStringLiteral("MinimumWidth")).toDouble(), twipsPerPixel("TwipsPerPixelX"));
            const int h = pixels(getProperty(control_, QStringLiteral("MinimumHeight")).toDouble(), twipsPerPixel("TwipsPerPixelY"));
            // The minimum is set only when both properties exist and both round to at least one
            // pixel.
            if (w > 0 && h > 0) setMinimumSize(windowSizeFor(w, h));
        }
    } catch (const kv::ui::UiError& e) {
        report_(e.description());
    }
}

bool HostWindow::uiAppIsOpen() const {
    try {
        // False without a control, without the property, or when the read fails (reported).
        return control_ && memberKind(control_, QStringLiteral("UIAppIsOpen")) == MemberKind::Property &&
               getProperty(control_, QStringLiteral("UIAppIsOpen")).toBool();
    } catch (const kv::ui::UiError& e) {
        report_(e.description());
        return false;
    }
}

void HostWindow::connectForceSize() {
    const QMetaObject* mo = control_->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod signal = mo->method(i);
        // Overloads are told apart by name and arity; the slot is chosen by the type of the first
        // parameter, and when connect rejects a pairing, the scan moves on to the next candidate.
        if (signal.methodType() != QMetaMethod::Signal || signal.name() != "OnUIForceSize" || signal.parameterCount() != 4)
            continue;
        const bool isFloat = signal.parameterMetaType(0) == QMetaType::fromType<float>();
        const char* slot = isFloat ? "forceSizeF(float,float,float,float)" : "forceSizeD(double,double,double,double)";
        const QMetaMethod receiver = metaObject()->method(metaObject()->indexOfSlot(slot));
        if (connect(control_, signal, this, receiver)) return;
    }
    report_(QStringLiteral("The UI control publishes no OnUIForceSize event: the window will not follow the sizes it asks for."));
}

void HostWindow::connectOpenClose() {
    const QMetaObject* mo = control_->metaObject();
    for (const auto& [name, slot] : {std::pair{"OnUIAppOpened", "uiOpened()"}, std::pair{"OnUIAppClosed", "uiClosed()"}}) {
        // Only parameterless signals are looked up; a control without them is skipped without a
        // report.
        const int signal = mo->indexOfSignal(QMetaObject::normalizedSignature((QByteArray(name) + "()").constData()));
        if (signal < 0) continue;
        connect(control_, mo->method(signal), this, metaObject()->method(metaObject()->indexOfSlot(slot)));
    }
}

void HostWindow::uiOpened() { uiOpened_ = true; }

// A UI that failed to open stays on its closed part, which says why; one
// that was open and closed itself takes the window with it (after the
// control's own closing has run to its end).
void HostWindow::uiClosed() {
    // A close that does not follow an open is ignored.
    if (!uiOpened_) return;
    uiOpened_ = false;
    // Set before the queued close, so closeEvent's closeUi returns true at once instead of asking
    // QueryCloseUIApp of an application part that is already closed.
    uiClosed_ = true;
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void HostWindow::forceSizeF(float width, float height, float twipsPerPixelX, float twipsPerPixelY) {
    // Widened to double; both overloads share one implementation.
    forceSizeD(width, height, twipsPerPixelX, twipsPerPixelY);
}

void HostWindow::forceSizeD(double width, double height, double twipsPerPixelX, double twipsPerPixelY) {
    // resizing_ drops a nested request that the control raises while the window is being resized;
    // non-positive sizes are ignored.
    if (resizing_ || width <= 0 || height <= 0) return;
    resizing_ = true;
    // A non-positive twips ratio from the control falls back to 15.
    const int w = pixels(width, twipsPerPixelX > 0 ? twipsPerPixelX : kDefaultTwipsPerPixel);
    const int h = pixels(height, twipsPerPixelY > 0 ? twipsPerPixelY : kDefaultTwipsPerPixel);
    // A maximized or full-screen window is restored first, so the requested size takes effect.
    if (isMaximized() || isFullScreen()) showNormal();
    resize(windowSizeFor(w, h));
    resizing_ = false;
}

bool HostWindow::closeUi(bool force) {
    // Nothing to close counts as closed.
    if (!control_ || uiClosed_) return true;
    bool agreed = true;
    try {
        // QueryCloseUIApp is asked only while the application part is open; when the query fails,
        // the failure is reported and counted as agreement.
        if (uiAppIsOpen() && memberKind(control_, QStringLiteral("QueryCloseUIApp")) == MemberKind::Method)
            agreed = callMethod(control_, QStringLiteral("QueryCloseUIApp")).toBool();
    } catch (const kv::ui::UiError& e) {
        report_(e.description());
    }
    // Refused and not forced: the application part stays open and false goes back. Refused but
    // forced: it is discarded and false is still returned.
    if (!agreed && !force) return false;
    discardUi();
    return agreed;
}

void HostWindow::discardUi() {
    if (!control_ || uiClosed_) return;
    try {
        if (memberKind(control_, QStringLiteral("CloseUIApp")) == MemberKind::Method)
            callMethod(control_, QStringLiteral("CloseUIApp"));
    } catch (const kv::ui::UiError& e) {
        report_(e.description());
    }
    // Set even when CloseUIApp failed or does not exist, so the close is never attempted twice.
    uiClosed_ = true;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // A refusal ignores the event and the window stays open.
    if (closeUi()) event->accept();
    else event->ignore();
}

}  // namespace kv::desk
