// Key-value list text and placeholder substitution (see kv_text.h).
#include "kv_text.h"

namespace kv::tmpl {

QString kvEscape(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('='), QStringLiteral("\\eq"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\0"));
    return s;
}

QString kvUnescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        if (text.mid(i + 1, 2) == QLatin1String("eq")) {
            out += QLatin1Char('=');
            i += 2;
        } else if (text[i + 1] == QLatin1Char('0')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (text[i + 1] == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else {
            out += c;  // an unknown escape stays; the next character is copied by the loop
        }
    }
    return out;
}

QString kvPair(const QString& key, const QString& value) {
    return kvEscape(key) + QLatin1Char('=') + kvEscape(value) + QLatin1Char('\n');
}

QString kvBuildList(const QStringList& keys, const QStringList& values) {
    if (keys.size() != values.size()) return {};
    QString out;
    for (qsizetype i = 0; i < keys.size(); ++i) out += kvPair(keys[i], values[i]);
    return out;
}

bool kvGetValue(const QString& list, const QString& key, QString& value) {
    value.clear();
    if (key.isEmpty()) return false;
    const QString pattern = kvEscape(key) + QLatin1Char('=');
    qsizetype start;
    if (list.startsWith(pattern)) {
        start = pattern.size();
    } else {
        const qsizetype at = list.indexOf(QLatin1Char('\n') + pattern);
        if (at < 0) return false;
        start = at + 1 + pattern.size();
    }
    const qsizetype end = list.indexOf(QLatin1Char('\n'), start);
    value = kvUnescape(list.mid(start, end < 0 ? -1 : end - start));
    return true;
}

QString substituteArgs(const QString& text, const QStringList& values) {
    QString s = text;
    const qsizetype n = std::min<qsizetype>(values.size(), 9);
    for (qsizetype i = 0; i < n; ++i)
        s.replace(QLatin1Char('%') + QString::number(i + 1), values[i], Qt::CaseInsensitive);
    return s;
}

}  // namespace kv::tmpl
