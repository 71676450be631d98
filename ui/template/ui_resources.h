// The three localized resource libraries of the UI control and the choice of
// their language.
//
// Per language code (ENG, FRA, ...) three files are loaded from the control's
// own directory, in this order:
//   KestavLX2000<code>.rcc      the UI-specific library (display name, icon, layout blocks, screen texts)
//   LX55A<code>Client.rcc       the module library
//   KESTAVTmplRes<code>.rcc     the common template library (shell, handler and Customize texts)
// A language whose libraries are missing falls back to ENG once.
#ifndef KV_TMPL_UI_RESOURCES_H
#define KV_TMPL_UI_RESOURCES_H

#include <QString>
#include <memory>
#include <optional>

#include "resource_library.h"

namespace kv::tmpl {

using kv::ui::kCustomData;
using kv::ui::PictureKind;
using kv::ui::ResourceLibrary;

// Where the current user's "Language" is kept: QSettings organization and
// application, and the group inside them.
inline constexpr const char* kSettingsOrganization = "KESTAV INTERNATIONAL, INC.";
inline constexpr const char* kSettingsApplication = "KESTAV";
inline constexpr const char* kSettingsGroup = "DESKTOP";
inline constexpr const char* kDefaultLanguage = "ENG";

// The language code: the session's (upper case) while the application part is
// open, otherwise the current user's setting "Language" (upper case, at most
// 255 characters), ENG when missing or empty.
QString chooseLanguage(const std::optional<QString>& sessionLanguage);

// The directory of the library holding the template: the control's directory.
QString controlDirectory();

class UiResources {
public:
    // Identity of the UI the libraries belong to.
    struct Names {
        QString uiLibrary = QStringLiteral("KestavLX2000");  // the control's file name
        QString appCode = QStringLiteral("LX");
        QString version = QStringLiteral("55A");
    };
    UiResources() = default;
    explicit UiResources(Names names, QString directory = controlDirectory());

    // The file names of the three libraries of a language, in loading order.
    QStringList libraryFiles(const QString& code) const;

    // Makes the libraries of `code` current.  Loads when the code differs from
    // the loaded one, is empty or a library is missing; a failed load of a code
    // other than ENG retries ENG once.  Returns true when it (re)loaded, false
    // when the loaded libraries already served the code; throws UiError
    // (kErrResourcesMissing, naming the missing file) when ENG fails too, with
    // every library released.
    bool localize(const QString& code);

    // Loads exactly `code`; on failure releases everything and returns the
    // name of the library that could not be loaded.
    std::optional<QString> load(const QString& code);
    void release();

    bool complete() const { return ui_ && module_ && common_; }
    QString code() const { return code_; }
    QString failedLibrary() const { return failedLibrary_; }
    QString directory() const { return directory_; }
    const ResourceLibrary* ui() const { return ui_.get(); }
    const ResourceLibrary* module() const { return module_.get(); }
    const ResourceLibrary* common() const { return common_.get(); }

private:
    Names names_;
    QString directory_;
    QString code_;
    QString failedLibrary_;
    std::unique_ptr<ResourceLibrary> ui_, module_, common_;
};

}  // namespace kv::tmpl

#endif
