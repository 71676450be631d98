// CSV text as the import/export component writes and reads it (RFC 4180):
// records end with CRLF (LF alone is accepted on input); fields are
// separated by commas; a field holding a comma, a double quote, CR or LF is
// enclosed in double quotes, with each double quote inside doubled.
// The first record names the view fields of the columns.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace kv::ui::csv {

QString formatRecord(const QStringList& fields);
// Splits text into records; false with why (naming the line) for an
// unterminated quoted field.
bool parse(const QString& text, QList<QStringList>& records, QList<int>& lines, QString& why);

}  // namespace kv::ui::csv
