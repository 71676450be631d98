// The modal UI host and the report launcher: initialised with the three
// launch texts a session resolved (program ID, library, parameters) and the
// server name, run modally over a window, they answer the launched
// program's return text (program_registry.h finds and runs the program).
#pragma once

#include <QObject>
#include <QStringList>

#include "program_registry.h"

class QWidget;

namespace kv::ui {

class KestavModalUIHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // launch: the three texts of KestavSession::LaunchInfo.
    Q_INVOKABLE void Init(const QStringList& launch, const QString& serverName);
    // Throws UiError when not initialised or when the program fails.
    Q_INVOKABLE QString RunModal(QWidget* parent);
    Q_INVOKABLE void End();
    bool initialised() const { return !launch_.programId.isEmpty(); }

private:
    UiLaunch launch_;
    QString server_;
};

// Reports are UI programs too; the launcher is the host under its own name.
class KestavReportLauncher : public KestavModalUIHost {
    Q_OBJECT
public:
    using KestavModalUIHost::KestavModalUIHost;
};

}  // namespace kv::ui
