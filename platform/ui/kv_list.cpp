// Key-value list text (format in kv_list.h).
#include "kv_list.h"

namespace kv::ui::kvlist {

// Backslashes are doubled first, so the backslashes that "\eq" and "\0" bring in are not doubled
// again; "a=b" plus a line feed becomes "a\eqb\0".
QString escape(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1String("="), QLatin1String("\\eq"));
    out.replace(QLatin1String("\n"), QLatin1String("\\0"));
    return out;
}

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before a character that starts no escape, is copied as
        // it is, and the next character is handled on the following pass.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            // The escaped backslash "\\" does not match "\eq" here, so an escaped "\eq" (written
            // "\\eq") comes back as the text "\eq".
            if (text.mid(i, 3) == QLatin1String("\\eq")) {
                out += QLatin1Char('=');
                i += 2;
                continue;
            }
            if (text[i + 1] == QLatin1Char('0')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (text[i + 1] == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString pair(const QString& key, const QString& value) {
    return escape(key) + QLatin1Char('=') + escape(value) + QLatin1Char('\n');
}

QString build(const QStringList& keys, const QStringList& values) {
    // Unequal lengths give the same empty text as two empty lists.
    if (keys.size() != values.size()) return {};
    QString out;
    for (qsizetype i = 0; i < keys.size(); ++i) out += pair(keys[i], values[i]);
    return out;
}

QList<QPair<QString, QString>> parse(const QString& list) {
    QList<QPair<QString, QString>> out;
    // Empty lines are dropped, and escaped keys hold no raw "=", so the first "=" always ends the
    // key.
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        out.append({unescape(line.left(eq)), unescape(line.mid(eq + 1))});
    }
    return out;
}

bool value(const QString& list, const QString& key, QString& value) {
    // The value is cleared first, so it is empty whenever false is returned; with duplicate keys
    // the first entry wins.
    value.clear();
    if (key.isEmpty()) return false;
    for (const auto& [k, v] : parse(list))
        if (k == key) {
            value = v;
            return true;
        }
    return false;
}

}  // namespace kv::ui::kvlist
