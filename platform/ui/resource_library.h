// Localized resource libraries: numbered strings, pictures and custom data
// blocks, one readable text file per library and language, named
// <library><LANGUAGE>.kvres (KestavLX2000ENG.kvres, LX55AENGClient.kvres
// keeps the library's own name: the loader appends ".kvres" to it).
//
// File format (UTF-8), one entry per line, '#' at the start of a line is a
// comment, blank lines are skipped:
//   string  <number> <text>          \n in the text is a line break, \\ a backslash
//   bitmap  <number> <file>          a picture file beside the library
//   icon    <number> <file>          (no absolute paths, no "..")
//   data    <number> <type> <<<MARK  a custom data block of the given type
//   ...lines of the block, kept as they are, joined with CRLF...
//   MARK
// A library that fails to parse is not loaded; the error names its line.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

namespace kv::ui {

class ResourceLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name CONSTANT)
    Q_PROPERTY(QString Path READ path CONSTANT)
public:
    enum PictureKind { Bitmap = 0, Icon = 1 };

    // Loads the file; throws UiError when it is missing or malformed.
    ResourceLibrary(const QString& path, QObject* parent = nullptr);

    QString name() const { return name_; }
    QString path() const { return path_; }
    // Empty when the library has no such string.
    Q_INVOKABLE QString LoadString(int number) const { return strings_.value(number); }
    Q_INVOKABLE bool HasString(int number) const { return strings_.contains(number); }
    // Null pixmap when absent or unreadable.
    Q_INVOKABLE QPixmap LoadPicture(int number, int kind = Bitmap) const;
    // Empty when absent; type 10 is custom data.
    Q_INVOKABLE QByteArray LoadData(int number, int type = 10) const;

private:
    QString name_, path_;
    QHash<int, QString> strings_;
    QHash<int, QString> bitmaps_, icons_;
    QHash<qint64, QByteArray> data_;  // (type << 32) | number
};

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
    // Loads <directory>/<base><LANGUAGE><suffix>.kvres; the caller owns the
    // result (parented to the loader).  Throws UiError naming the file.
    Q_INVOKABLE kv::ui::ResourceLibrary* LoadLibrary(const QString& base, const QString& suffix = QString());
    static QString fileName(const QString& base, const QString& language, const QString& suffix);

private:
    QString app_, version_, program_, server_;
    QString language_ = QStringLiteral("ENG");
    QString dir_;
};

}  // namespace kv::ui
