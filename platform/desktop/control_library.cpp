// Loading a UI control library (see control_library.h).
#include "control_library.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "kestav/status.h"
#include "program_registry.h"
#include "ui_error.h"
#include "ui_plugin.h"

namespace kv::desk {

using kv::ui::UiError;

namespace {
// Source tag put on every UiError thrown by this file.
const QString kSource = QStringLiteral("lxdesk");

// Whether a library's metadata declares the UI control interface.
bool declaresTheInterface(const QJsonObject& meta) {
    // Compares the top-level IID of the plugin metadata with the interface ID declared in
    // ui_plugin.h.
    return meta.value(QStringLiteral("IID")).toString() == QLatin1String(KestavUiPlugin_iid);
}
}  // namespace

// The ID is trimmed and uppercased before anything else, so " ab " and "AB" resolve to the same
// library; the ProgramIds check below compares against this uppercased form.
ControlLibrary::ControlLibrary(const QString& programId) : programId_(programId.trimmed().toUpper()) {
    const QString file = kv::ui::programs::controlLibrary(programId_);
    // Checked first so that a file the registry names but that is absent gets its own KV_NOT_FOUND
    // message, pointing at the registry, rather than a loader error.
    if (!QFileInfo::exists(file))
        throw UiError(KV_NOT_FOUND, kSource,
                      QStringLiteral("The library %1 of UI program %2 is missing; install it or correct %3.")
                          .arg(file, programId_, kv::ui::programs::registryPath()));
    loader_.setFileName(file);
    // The metadata is read without running any of the library's code.
    const QJsonObject meta = loader_.metaData();
    // An empty metadata object means the loader could not read the file at all, so its errorString
    // says why; otherwise the file is readable but declares another interface.
    if (!declaresTheInterface(meta))
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("%1 (program %2) is not a UI control library: %3")
                          .arg(file, programId_,
                               meta.isEmpty() ? loader_.errorString()
                                              : QStringLiteral("it does not declare the interface %1.").arg(KestavUiPlugin_iid)));
    // ProgramIds lives in the plugin's own JSON, which Qt nests under "MetaData"; a missing object
    // or key reads as an empty array and so fails the check below.
    const QJsonArray ids = meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("ProgramIds")).toArray();
    if (!ids.contains(QJsonValue(programId_)))
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("%1 does not serve program %2; correct its entry in %3.")
                          .arg(file, programId_, kv::ui::programs::registryPath()));
    // Only here does the library's code load and run, after every metadata check has passed;
    // qobject_cast yields null both when instance() fails and when the root object lacks the
    // interface.
    QObject* instance = loader_.instance();
    plugin_ = qobject_cast<kv::ui::KestavUiPlugin*>(instance);
    if (!plugin_)
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("The UI control library %1 cannot be loaded: %2").arg(file, loader_.errorString()));
}

// A temporary loader reads only the metadata; the file is not loaded.
bool ControlLibrary::isControlLibrary(const QString& file) { return declaresTheInterface(QPluginLoader(file).metaData()); }

// The library is left loaded: Qt unloads plugins when the application ends,
// after every widget it made is gone.
ControlLibrary::~ControlLibrary() = default;

QWidget* ControlLibrary::createControl(QWidget* parent) {
    // plugin_ is never null here, since the constructor throws instead of leaving it unset.
    QWidget* w = plugin_->createControl(programId_, parent);
    // A null control becomes a UiError, so callers never receive a null widget.
    if (!w)
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("The library %1 made no control for program %2.").arg(loader_.fileName(), programId_));
    return w;
}

}  // namespace kv::desk
