// How GoogleTest prints QString and QStringList in a failed expectation:
// the text quoted, a list's items between brackets, " || " between them
// (their texts may hold commas).  Found by argument-dependent lookup.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" || ")).toStdString() << ']';
}
