// Filter text built from data: see filter_text.h.
#include "filter_text.h"

namespace kv::ui::filter_text {

// Only a quote or a backslash gets a backslash before it, so ab"c becomes "ab\"c". Blanks and
// every other character pass unchanged between the two outer quotes.
QString quoted(const QString& value) {
    QString text;
    text.reserve(value.size() + 2);
    text += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) text += QLatin1Char('\\');
        text += c;
    }
    text += QLatin1Char('"');
    return text;
}

QString equals(const QString& field, const QString& value) {
    return field + QStringLiteral(" = ") + quoted(value);
}

// Empty terms are skipped before the separator is added, so {a, "", b} gives "a AND b" and never a
// doubled or trailing AND. All-empty input gives an empty string.
QString allOf(std::initializer_list<QString> terms) {
    QString text;
    for (const QString& term : terms) {
        if (term.isEmpty()) continue;
        if (!text.isEmpty()) text += QStringLiteral(" AND ");
        text += term;
    }
    return text;
}

QString containsNoCase(const QString& field, const QString& text) {
    return field + QStringLiteral(" ILIKE ") + quoted(QLatin1Char('*') + text + QLatin1Char('*'));
}

// A filter of nothing but blanks counts as empty, and the term stands alone. The parentheses stop
// a top-level OR in filter from taking the term as its right side.
QString narrowed(const QString& filter, const QString& term) {
    if (filter.trimmed().isEmpty()) return term;
    if (term.isEmpty()) return filter;
    return QLatin1Char('(') + filter + QStringLiteral(") AND ") + term;
}

}  // namespace kv::ui::filter_text
