// Language choice and loading of the UI's three resource libraries.
#include "ui_resources.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <dlfcn.h>

#include "error_info.h"

namespace kv::tmpl {

// A session language wins and is only upper-cased; the stored setting is cut to 255 characters
// before upper-casing, and an empty or missing value falls back to ENG.
QString chooseLanguage(const std::optional<QString>& sessionLanguage) {
    if (sessionLanguage) return sessionLanguage->toUpper();
    QSettings settings(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
    QString code = settings.value(QStringLiteral("%1/Language").arg(QLatin1String(kSettingsGroup))).toString();
    code = code.left(255).toUpper();
    return code.isEmpty() ? QString::fromLatin1(kDefaultLanguage) : code;
}

QString controlDirectory() {
    Dl_info info{};
    // dladdr on this function's own address resolves to the file of the module containing it; when
    // that fails, the current directory is used instead.
    if (dladdr(reinterpret_cast<void*>(&controlDirectory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

UiResources::UiResources(Names names, QString directory) : names_(std::move(names)), directory_(std::move(directory)) {}

// With the default Names and code FRA this gives KestavLX2000FRA.rcc, LX55AFRAClient.rcc and
// KESTAVTmplResFRA.rcc; the third name ignores names_.
QStringList UiResources::libraryFiles(const QString& code) const {
    return {names_.uiLibrary + code + QStringLiteral(".rcc"),
            names_.appCode + names_.version + code + QStringLiteral("Client.rcc"),
            QStringLiteral("KESTAVTmplRes") + code + QStringLiteral(".rcc")};
}

void UiResources::release() {
    ui_.reset();
    module_.reset();
    common_.reset();
    // Clearing the code makes the next localize reload even for the same code.
    code_.clear();
}

std::optional<QString> UiResources::load(const QString& code) {
    // Releasing first means libraries of an earlier language never stay mixed with those of this
    // one.
    release();
    const QStringList files = libraryFiles(code);
    std::unique_ptr<ResourceLibrary>* libs[] = {&ui_, &module_, &common_};
    for (int i = 0; i < 3; ++i) {
        *libs[i] = ResourceLibrary::load(QDir(directory_).filePath(files[i]));
        // The first missing library ends the attempt; the libraries already loaded in this call
        // are released too, so complete() stays false.
        if (!*libs[i]) {
            release();
            failedLibrary_ = files[i];
            return files[i];
        }
    }
    code_ = code;
    failedLibrary_.clear();
    return std::nullopt;
}

bool UiResources::localize(const QString& code) {
    // Only a non-empty code that is already loaded, with all three libraries present, skips the
    // reload.
    if (!code.isEmpty() && code == code_ && complete()) return false;
    std::optional<QString> failed = load(code);
    // One ENG retry only; a failure of ENG itself is not retried.
    if (failed && code != QLatin1String(kDefaultLanguage)) failed = load(QString::fromLatin1(kDefaultLanguage));
    if (failed)
        throw UiError(kErrResourcesMissing, QStringLiteral("KestavLX2000"),
                      QStringLiteral("Localized resource library missing: %1 (looked for in %2).")
                          .arg(*failed, QDir::toNativeSeparators(directory_)));
    return true;
}

}  // namespace kv::tmpl
