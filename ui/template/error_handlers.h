// The error handlers of the UI template.  Each takes the pending error (none
// when there is none) and answers the error to pass on (none: cleared).  The
// wrappers throw what they pass on as UiError.
#ifndef KV_TMPL_ERROR_HANDLERS_H
#define KV_TMPL_ERROR_HANDLERS_H

#include <QString>
#include <optional>

#include "error_info.h"

class QObject;

namespace kv::ui {
class ResourceLibrary;
}

namespace kv::tmpl {

using kv::ui::ResourceLibrary;

// Raises the UI control's CloseSplashScreen through its FireCloseSplashScreen;
// failures are ignored.
void closeSplashScreenOf(QObject* uiControl);

// The general handler: closes the host's splash screen, lets the session
// error display show what is pending and, when it showed nothing and
// showMessage is set, shows the error: its description alone, under the title
// common text 102 followed by the error's number.  Answers none when there was no error
// or swallow is set, else the error unchanged.
std::optional<ErrorInfo> stdKestavErrorHandler(const std::optional<ErrorInfo>& pending, QObject* uiControl,
                                               QObject* session, const ResourceLibrary* common, bool showMessage,
                                               bool swallow);

// For the UI control's own properties: clears the error, shows nothing.
std::optional<ErrorInfo> uiPropKestavErrorHandler(const std::optional<ErrorInfo>& pending, const QString& propName,
                                                  int propType, const QString& extraInfo);

std::optional<ErrorInfo> ctlKestavErrorHandler(const std::optional<ErrorInfo>& pending, const QString& procName,
                                               int procType, const QString& title, const QString& extraInfo);

std::optional<ErrorInfo> custKestavErrorHandler(const std::optional<ErrorInfo>& pending, const QString& procName,
                                                int procType, const QString& title);

// ds: the data source whose session's pending errors are shown first (may be none).
std::optional<ErrorInfo> dsKestavErrorHandler(const std::optional<ErrorInfo>& pending, QObject* ds,
                                              const QString& procName, int procType, const QString& title,
                                              const QString& extraInfo);

}  // namespace kv::tmpl

#endif
