// Localized resource libraries: numbered strings, pictures and custom data
// blocks, one file per library and language, loaded at run time.
//
// File format: a Qt binary resource file (rcc) built from the readable
// sources under resources/ui/<LANG>/ (see resources/ui/README.md).  Inside it:
//   strings.tsv      one string per line: number TAB text; in the text "\r",
//                    "\n", "\t" and "\\" stand for CR, LF, TAB and a backslash;
//                    lines starting with "#" and blank lines are skipped
//   bitmap/<n>       picture n of kind bitmap (any image format Qt reads; XPM in the sources)
//   icon/<n>         picture n of kind icon
//   data/<type>/<n>  data block n of the given type (10: custom data), raw bytes
// File names: <library><LANGUAGE><suffix>.rcc (KestavLX2000ENG.rcc,
// LX55AENGClient.rcc, KESTAVTmplResENG.rcc).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>

namespace kv::ui {

enum class PictureKind { Bitmap = 0, Icon = 1 };
inline constexpr int kCustomData = 10;

class ResourceLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Path READ filePath CONSTANT)
public:
    // Loads the library file; none (and *error set) when it is missing or unreadable.
    static std::unique_ptr<ResourceLibrary> load(const QString& filePath, QString* error = nullptr);
    ~ResourceLibrary() override;

    QString filePath() const { return filePath_; }
    bool hasString(int id) const { return strings_.contains(id); }
    QString string(int id) const { return strings_.value(id); }  // empty when absent
    QImage picture(int id, PictureKind kind) const;             // null when absent
    std::optional<QByteArray> data(int id, int type = kCustomData) const;

    // The same, late-bound for hosts and macros (kind 0 bitmap, 1 icon).
    Q_INVOKABLE QString LoadString(int number) const { return string(number); }
    Q_INVOKABLE bool HasString(int number) const { return hasString(number); }
    Q_INVOKABLE QPixmap LoadPicture(int number, int kind = 0) const;
    Q_INVOKABLE QByteArray LoadData(int number, int type = kCustomData) const { return data(number, type).value_or(QByteArray()); }

private:
    ResourceLibrary() = default;
    QString filePath_;
    QString root_;  // where the file is mapped in Qt's resource tree
    QHash<int, QString> strings_;
};

// Decodes one text of strings.tsv ("\r", "\n", "\t", "\\").
QString decodeResourceText(const QString& text);

// The loader the UI keeps: told the application, version, program and
// server once, then loads libraries for a language from a folder.
class KestavResourceLoader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LanguageCode READ languageCode WRITE setLanguageCode)
    Q_PROPERTY(QString Directory READ directory WRITE setDirectory)
public:
    using QObject::QObject;
    Q_INVOKABLE void Init(const QString& app, const QString& version, const QString& program, const QString& server);
    QString languageCode() const { return language_; }
    void setLanguageCode(const QString& code) { language_ = code.trimmed().toUpper(); }
    QString directory() const { return dir_; }
    void setDirectory(const QString& dir) { dir_ = dir; }
    // Loads <directory>/<base><LANGUAGE><suffix>.rcc; the result is parented
    // to the loader.  Throws UiError naming the file.
    Q_INVOKABLE kv::ui::ResourceLibrary* LoadLibrary(const QString& base, const QString& suffix = QString());
    static QString fileName(const QString& base, const QString& language, const QString& suffix);

private:
    QString app_, version_, program_, server_;
    QString language_ = QStringLiteral("ENG");
    QString dir_;
};

}  // namespace kv::ui
