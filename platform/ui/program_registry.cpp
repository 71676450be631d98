// The UI program registry and the runner behind the modal UI host and the
// report launcher (format in program_registry.h).
#include "program_registry.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <mutex>

#include "kestav/rv.h"
#include "kestav/status.h"
#include "ui_error.h"

namespace kv::ui::programs {

namespace {

const QString kSource = QStringLiteral("KestavModalUIHost");

QHash<QString, UiProgram>& inProcess() {
    static QHash<QString, UiProgram> map;
    return map;
}

using RunEntry = int (*)(const char*, const char*, const char*, void*, char*, size_t);

// Program libraries stay loaded for the life of the process: a program that
// returned may have left objects whose code lives in its library (deferred
// deletions, event filters, registered types, plugin instances) and Qt reaches
// them later.  One handle per library; the process's exit releases them.
RunEntry loadedEntry(const UiLaunch& launch) {
    static QHash<QString, RunEntry> entries;
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    if (const auto it = entries.constFind(launch.library); it != entries.constEnd()) return it.value();
    void* lib = dlopen(launch.library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!lib)
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("The UI program %1 cannot be loaded (%2).").arg(launch.programId, QString::fromLocal8Bit(dlerror())));
    auto entry = reinterpret_cast<RunEntry>(dlsym(lib, "kvUiProgramRun"));
    if (!entry) {
        dlclose(lib);  // stays mapped (RTLD_NODELETE): its initializers have run
        throw UiError(KV_VIEW_NOT_BOUND, kSource,
                      QStringLiteral("%1 is not a UI program library (no kvUiProgramRun).").arg(launch.library));
    }
    entries.insert(launch.library, entry);
    return entry;
}

}  // namespace

void registerProgram(const QString& programId, UiProgram program) {
    inProcess().insert(programId.trimmed().toUpper(), std::move(program));
}

void unregisterProgram(const QString& programId) { inProcess().remove(programId.trimmed().toUpper()); }

QString registryPath() {
    const QByteArray env = qgetenv("KESTAV_UI_PROGRAMS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QDir(QString::fromLocal8Bit(viewCatalogDir())).filePath(QStringLiteral("uiprograms.txt"));
}

namespace {

// The registry file's entry for id: the library's path inside the registry's folder.
QString libraryFromFile(const QString& id) {
    const QString path = registryPath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            QString line = in.readLine();
            line = line.left(line.indexOf(QLatin1Char('#')) < 0 ? line.size() : line.indexOf(QLatin1Char('#'))).trimmed();
            const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (parts.size() < 2 || parts[0].toUpper() != id) continue;
            const QString lib = parts[1];
            if (QDir::isAbsolutePath(lib) || lib.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                throw UiError(KV_INVALID_ARGUMENT, kSource,
                              QStringLiteral("The entry of program %1 in %2 must name a library inside the registry's folder.").arg(id, path));
            return QFileInfo(path).dir().filePath(lib);
        }
    }
    throw UiError(KV_NOT_FOUND, kSource,
                  QStringLiteral("The UI program %1 is not installed: add it to %2.").arg(id, path));
}

}  // namespace

UiLaunch resolve(const QString& programId, const QString& parameters) {
    const QString id = programId.trimmed().toUpper();
    if (inProcess().contains(id)) return {id, QString(), parameters};
    return {id, libraryFromFile(id), parameters};
}

QString controlLibrary(const QString& programId) { return libraryFromFile(programId.trimmed().toUpper()); }

QString run(const UiLaunch& launch, const QString& server, QWidget* parent) {
    if (launch.library.isEmpty()) {
        auto it = inProcess().find(launch.programId);
        if (it == inProcess().end())
            throw UiError(KV_NOT_FOUND, kSource, QStringLiteral("The UI program %1 is no longer available.").arg(launch.programId));
        const UiProgram program = it.value();  // a copy: the program may unregister itself
        return program(launch, server, parent);
    }
    const RunEntry entry = loadedEntry(launch);
    std::string result(64 * 1024, '\0');
    const int rc = entry(launch.programId.toUtf8().constData(), launch.parameters.toUtf8().constData(),
                         server.toUtf8().constData(), parent, result.data(), result.size());
    if (rc != 0)
        throw UiError(rc, kSource, QStringLiteral("The UI program %1 failed with status %2.").arg(launch.programId).arg(rc));
    return QString::fromUtf8(result.c_str());
}

}  // namespace kv::ui::programs
