// The error handlers of the UI template (see error_handlers.h).
#include "error_handlers.h"

#include <QMetaObject>
#include <QObject>

#include "error_display.h"
#include "error_format.h"
#include "resource_library.h"
#include "ui_services.h"

namespace kv::tmpl {

namespace {
// Shown instead of the localized message when no common library is given, since text 102 cannot be
// read then.
const QString kNoResources = QStringLiteral("Localized resources aren't available.");
}

// Does nothing for a null control or one whose meta-object declares no argument-less
// FireCloseSplashScreen; the direct connection closes the splash screen before any message box
// appears.
void closeSplashScreenOf(QObject* uiControl) {
    if (!uiControl || uiControl->metaObject()->indexOfMethod("FireCloseSplashScreen()") < 0) return;
    try {
        QMetaObject::invokeMethod(uiControl, "FireCloseSplashScreen", Qt::DirectConnection);
    } catch (...) {
        // a host's failing handler must not hide the error being reported
    }
}

// The session's own display runs first; the local message appears only when an error is pending,
// the session display showed nothing, showMessage is true and a message service is installed.
std::optional<ErrorInfo> stdKestavErrorHandler(const std::optional<ErrorInfo>& pending, QObject* uiControl,
                                               QObject* session, const ResourceLibrary* common, bool showMessage,
                                               bool swallow) {
    try {
        closeSplashScreenOf(uiControl);
        // A missing showSessionErrors service counts as nothing shown, so the local message can
        // still appear.
        const bool shown = uiServices().showSessionErrors && uiServices().showSessionErrors(session);
        if (pending && !shown && showMessage && uiServices().showMessage) {
            MessageRequest m;
            m.icon = MessageIcon::Critical;
            if (!common) {
                closeSplashScreenOf(uiControl);
                m.text = kNoResources;
                m.title = QStringLiteral("Error");
            } else {
                // Only the sentence the user can act on; the error's number
                // is in the title ("Error 1036"), for whoever supports them.
                m.title = kv::ui::errordisplay::errorTitle(common->string(102), pending->number);
                m.text = pending->description;
                // The Help button opens the incoming error's own help file and context.
                m.buttons = kBtnOk | kBtnHelp;
                m.helpFile = pending->helpFile;
                m.helpContext = pending->helpContext;
            }
            uiServices().showMessage(m);
        }
    } catch (...) {
        // reporting failed: the incoming error is treated as if it had been reported
    }
    // Reached even when reporting threw; a pending error comes back unchanged for the caller
    // unless swallow is set.
    if (!pending || swallow) return std::nullopt;
    return pending;
}

// Every argument is ignored and the pending error is always cleared, so property errors end here
// unreported.
std::optional<ErrorInfo> uiPropKestavErrorHandler(const std::optional<ErrorInfo>&, const QString&, int,
                                                  const QString&) {
    return std::nullopt;
}

// No pending error means nothing to compose; otherwise the error is rewritten with the
// KESTAVControl context.
std::optional<ErrorInfo> ctlKestavErrorHandler(const std::optional<ErrorInfo>& pending, const QString& procName,
                                               int procType, const QString& title, const QString& extraInfo) {
    if (!pending) return std::nullopt;
    return composeWrapperError(*pending, QStringLiteral("KESTAVControl"), title, procType, procName, extraInfo);
}

std::optional<ErrorInfo> custKestavErrorHandler(const std::optional<ErrorInfo>& pending, const QString& procName,
                                                int procType, const QString& title) {
    if (!pending) return std::nullopt;
    return composeWrapperError(*pending, QStringLiteral("KESTAVCustCtl"), title, procType, procName);
}

// The data source's session, read from its DSSession property, shows its errors first; a property
// that holds no QObject pointer passes null to the display, and composition follows whatever it
// did.
std::optional<ErrorInfo> dsKestavErrorHandler(const std::optional<ErrorInfo>& pending, QObject* ds,
                                              const QString& procName, int procType, const QString& title,
                                              const QString& extraInfo) {
    if (!pending) return std::nullopt;
    if (ds) {
        try {
            const QVariant session = ds->property("DSSession");
            if (uiServices().showSessionErrors) uiServices().showSessionErrors(session.value<QObject*>());
        } catch (...) {
            // the display's answer is not used, nor its failure
        }
    }
    return composeWrapperError(*pending, QStringLiteral("KESTAVDSControl"), title, procType, procName, extraInfo);
}

}  // namespace kv::tmpl
