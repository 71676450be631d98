// CSV records (format in csv.h).
#include "csv.h"

namespace kv::ui::csv {

QString formatRecord(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) {
        // Only fields holding a separator, a quote or a line break are quoted; leading or trailing
        // spaces are written bare.
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r')) ||
            f.contains(QLatin1Char('\n'))) {
            QString q = f;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << f;
        }
    }
    // Every record, the last one included, ends with CRLF; an empty list gives just a CRLF.
    return out.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

bool parse(const QString& text, QList<QStringList>& records, QList<int>& lines, QString& why) {
    records.clear();
    lines.clear();
    QStringList record;
    QString field;
    bool quoted = false, any = false;
    // line counts text lines from 1, breaks inside quoted fields included; recordLine is where the
    // current record starts and is appended to lines beside it; quoteLine is where the open quote
    // began, for the error message.
    int line = 1, recordLine = 1, quoteLine = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote; a single one closes the
                // quoting, and characters up to the next comma are still appended to the same
                // field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; anywhere else it is kept as an
        // ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            any = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF counts as one break; a lone CR or a lone LF also ends a record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            // any records that the line had content, a comma or an opened quote, so a blank line
            // makes no record but a line holding only "" makes one empty field; "a," gives the
            // fields "a" and "".
            if (any || !field.isEmpty()) {
                record << field;
                records << record;
                lines << recordLine;
            }
            record.clear();
            field.clear();
            any = false;
            recordLine = ++line;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) {
        why = QStringLiteral("The quoted field that starts on line %1 is never closed.").arg(quoteLine);
        return false;
    }
    // Text without a final break still yields its last record.
    if (any || !field.isEmpty()) {
        record << field;
        records << record;
        lines << recordLine;
    }
    return true;
}

}  // namespace kv::ui::csv
