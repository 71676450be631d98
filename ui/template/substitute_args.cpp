// Placeholder substitution (see substitute_args.h).
#include "substitute_args.h"

namespace kv::tmpl {

QString substituteArgs(const QString& text, const QStringList& values) {
    QString s = text;
    // Only the first nine values are used. With the text "%1" and the values "a%2" and "b", the
    // first pass gives "a%2" and the second pass turns that into "ab".
    const qsizetype n = std::min<qsizetype>(values.size(), 9);
    for (qsizetype i = 0; i < n; ++i)
        s.replace(QLatin1Char('%') + QString::number(i + 1), values[i], Qt::CaseInsensitive);
    return s;
}

}  // namespace kv::tmpl
