// Resource libraries and their loader (format in resource_library.h).
#include "resource_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::ui {

namespace {
const QString kSource = QStringLiteral("KestavResourceLoader");

QString unescapeText(const QString& t) {
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\\') && i + 1 < t.size()) {
            if (t[i + 1] == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (t[i + 1] == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += t[i];
    }
    return out;
}
}  // namespace

ResourceLibrary::ResourceLibrary(const QString& path, QObject* parent)
    : QObject(parent), name_(QFileInfo(path).completeBaseName()), path_(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UiError(KV_NOT_FOUND, kSource, QStringLiteral("Localized resource library missing: %1").arg(path));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    auto bad = [&](qsizetype line, const QString& why) {
        return UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("%1, line %2: %3").arg(path).arg(line + 1).arg(why));
    };
    static const QRegularExpression entry(QStringLiteral("^(string|bitmap|icon|data)\\s+(\\d+)(?:\\s(.*))?$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch()) throw bad(i, QStringLiteral("expected string, bitmap, icon or data followed by a number"));
        const QString kind = m.captured(1);
        const int number = m.captured(2).toInt();
        const QString rest = m.captured(3);
        if (kind == QLatin1String("string")) {
            strings_.insert(number, unescapeText(rest));
        } else if (kind == QLatin1String("bitmap") || kind == QLatin1String("icon")) {
            const QString file = rest.trimmed();
            if (file.isEmpty() || QDir::isAbsolutePath(file) || file.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                throw bad(i, QStringLiteral("a picture must be a file beside the library"));
            (kind == QLatin1String("bitmap") ? bitmaps_ : icons_).insert(number, QFileInfo(path).dir().filePath(file));
        } else {
            static const QRegularExpression head(QStringLiteral("^(\\d+)\\s+<<<(\\S+)$"));
            const QRegularExpressionMatch h = head.match(rest.trimmed());
            if (!h.hasMatch()) throw bad(i, QStringLiteral("a data block is written: data <number> <type> <<<MARK"));
            const qint64 type = h.captured(1).toInt();
            const QString mark = h.captured(2);
            QStringList block;
            qsizetype j = i + 1;
            for (; j < lines.size(); ++j) {
                QString l = lines[j];
                if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
                if (l == mark) break;
                block << l;
            }
            if (j >= lines.size()) throw bad(i, QStringLiteral("the data block is not closed by %1").arg(mark));
            data_.insert((type << 32) | number, block.join(QLatin1String("\r\n")).toUtf8());
            i = j;
        }
    }
}

QPixmap ResourceLibrary::LoadPicture(int number, int kind) const {
    const QString file = (kind == Icon ? icons_ : bitmaps_).value(number);
    return file.isEmpty() ? QPixmap() : QPixmap(file);
}

QByteArray ResourceLibrary::LoadData(int number, int type) const { return data_.value((static_cast<qint64>(type) << 32) | number); }

void KestavResourceLoader::Init(const QString& app, const QString& version, const QString& program, const QString& server) {
    app_ = app;
    version_ = version;
    program_ = program;
    server_ = server;
}

QString KestavResourceLoader::fileName(const QString& base, const QString& language, const QString& suffix) {
    return base + language + suffix + QStringLiteral(".kvres");
}

ResourceLibrary* KestavResourceLoader::LoadLibrary(const QString& base, const QString& suffix) {
    // Library names come from the UI, never from a user: still, a name is a
    // file name, not a path.
    if (base.isEmpty() || base.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('/')) || base.contains(QLatin1String("..")))
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("\"%1\" is not a resource library name.").arg(base));
    return new ResourceLibrary(QDir(dir_).filePath(fileName(base, language_, suffix)), this);
}

}  // namespace kv::ui
