// Resource libraries and their loader (format in resource_library.h).
#include "resource_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <atomic>

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::ui {

namespace {
const QString kSource = QStringLiteral("KestavResourceLoader");
}  // namespace

// Walks the text once: a backslash followed by r, n, t or another backslash becomes one character,
// and any other pair is kept as both characters. For example "a\qb" stays "a\qb", and "a\\b"
// becomes "a\b".
QString decodeResourceText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing to escape, so it is copied as it stands
        // rather than reading past the end.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // The pre-increment consumes the escape letter, so the loop's own increment then moves
        // past both characters.
        const QChar n = text[++i];
        if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
        else out += QLatin1Char('\\') + n;
    }
    return out;
}

// A missing or unreadable strings.tsv is not a failure: the library then simply has no strings.
// Only a path that is not a file, or a file Qt refuses to register, returns null.
std::unique_ptr<ResourceLibrary> ResourceLibrary::load(const QString& filePath, QString* error) {
    // One counter is shared by every load and is atomic, so concurrent loads still get distinct
    // roots: the first load maps at /kvres/1, the next at /kvres/2.
    static std::atomic<int> serial{0};
    // Sets *error only when the caller passed a pointer, and returns an empty pointer so each
    // failure path is a single return.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<ResourceLibrary>();
    };
    if (!QFileInfo(filePath).isFile()) return fail(QStringLiteral("%1 does not exist.").arg(filePath));
    std::unique_ptr<ResourceLibrary> lib(new ResourceLibrary);
    lib->filePath_ = filePath;
    // Each loaded library gets its own root, so two libraries (or two loads of
    // one file) never shadow each other's entries.
    lib->root_ = QStringLiteral("/kvres/%1").arg(++serial);
    if (!QResource::registerResource(filePath, lib->root_))
        return fail(QStringLiteral("%1 is not a resource library.").arg(filePath));
    QFile f(QLatin1Char(':') + lib->root_ + QStringLiteral("/strings.tsv"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString all = QString::fromUtf8(f.readAll());
        for (const QString& raw : all.split(QLatin1Char('\n'))) {
            QString line = raw;
            // Drops a trailing CR, so sources saved with CRLF line ends parse the same as LF ones.
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            bool ok = false;
            const int id = line.left(tab).trimmed().toInt(&ok);
            // A line without a tab is skipped even when its whole text reads as a number. A line
            // whose ID is not an integer is skipped too. For a repeated ID, the later line
            // replaces the earlier one.
            if (tab < 0 || !ok) continue;
            // Everything after the first tab is the text, so any further tabs stay in the string.
            lib->strings_.insert(id, decodeResourceText(line.mid(tab + 1)));
        }
    }
    return lib;
}

// Unmaps the root, so the library's resource paths disappear together with the object.
ResourceLibrary::~ResourceLibrary() { QResource::unregisterResource(filePath_, root_); }

// Builds a path such as ":/kvres/3/icon/42". A picture that is absent yields a null QImage.
QImage ResourceLibrary::picture(int id, PictureKind kind) const {
    const QString dir = kind == PictureKind::Icon ? QStringLiteral("icon") : QStringLiteral("bitmap");
    return QImage(QStringLiteral(":%1/%2/%3").arg(root_, dir).arg(id));
}

// An absent block gives nullopt, while a block that exists but is empty gives an empty array. The
// path looks like ":/kvres/3/data/10/5".
std::optional<QByteArray> ResourceLibrary::data(int id, int type) const {
    QFile f(QStringLiteral(":%1/data/%2/%3").arg(root_).arg(type).arg(id));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Kind 1 selects the icon; every other value, not only 0, selects the bitmap.
QPixmap ResourceLibrary::LoadPicture(int number, int kind) const {
    return QPixmap::fromImage(picture(number, kind == 1 ? PictureKind::Icon : PictureKind::Bitmap));
}

// Only stores the four texts; no loading happens here.
void KestavResourceLoader::Init(const QString& app, const QString& version, const QString& program, const QString& server) {
    app_ = app;
    version_ = version;
    program_ = program;
    server_ = server;
}

// For example, base "KestavLX2000", language "ENG" and an empty suffix give "KestavLX2000ENG.rcc".
QString KestavResourceLoader::fileName(const QString& base, const QString& language, const QString& suffix) {
    return base + language + suffix + QStringLiteral(".rcc");
}

ResourceLibrary* KestavResourceLoader::LoadLibrary(const QString& base, const QString& suffix) {
    // Library names come from the UI, never from a user: still, a name is a
    // file name, not a path.
    if (base.isEmpty() || base.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('/')) || base.contains(QLatin1String("..")))
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("\"%1\" is not a resource library name.").arg(base));
    QString why;
    // The language part comes from setLanguageCode, which has already trimmed and upper-cased it.
    // The reason load reports is carried into the UiError message.
    auto lib = ResourceLibrary::load(QDir(dir_).filePath(fileName(base, language_, suffix)), &why);
    if (!lib) throw UiError(KV_NOT_FOUND, kSource, QStringLiteral("The resource library could not be loaded: %1").arg(why));
    // The loader becomes the owner, and release stops the unique_ptr from also deleting the
    // object. The library, and with it its resource mapping, goes away when the loader is
    // destroyed.
    lib->setParent(this);
    return lib.release();
}

}  // namespace kv::ui
