// Column list text of the view list (format in column_list.h).
#include "column_list.h"

namespace kv::ui {

bool parseColumns(const QString& text, QList<ColumnDef>& out, QString& why) {
    out.clear();
    // Items are split on every comma with no quoting, so a caption holding a comma shifts the
    // items of every later column and usually fails the checks below.
    QStringList items = text.split(QLatin1Char(','));
    // The list ends with a comma, which leaves one empty item.
    if (!items.isEmpty() && items.last().trimmed().isEmpty()) items.removeLast();
    // Example: two columns give 26 items once the trailing empty one is dropped; 25 items are
    // refused with this message.
    if (items.size() % 13 != 0) {
        why = QStringLiteral("A column list needs 13 items per column; %1 items were given.").arg(items.size());
        return false;
    }
    for (qsizetype i = 0; i < items.size(); i += 13) {
        ColumnDef c;
        c.items = items.mid(i, 13);
        // The trimmed copies are what items keeps, so formatColumns writes them back without
        // surrounding spaces.
        for (QString& s : c.items) s = s.trimmed();
        bool ok1 = false, ok2 = false, ok3 = false;
        c.number = c.items[0].toInt(&ok1);
        c.field = c.items[1].toUpper();
        c.fieldId = c.items[2].toInt(&ok2);
        c.caption = c.items[3];
        c.width = c.items[5].toInt(&ok3);
        // Only the number, field ID and width must be integers and the editable flag exactly 0 or
        // 1; the other items are taken as they stand.
        if (!ok1 || !ok2 || !ok3 || (c.items[6] != QLatin1String("0") && c.items[6] != QLatin1String("1"))) {
            // i / 13 numbers the columns from 0 in the message.
            why = QStringLiteral("Column %1 of the list is malformed: \"%2\".").arg(i / 13).arg(c.items.join(QLatin1Char(',')));
            return false;
        }
        c.editable = c.items[6] == QLatin1String("1");
        out.append(c);
    }
    return true;
}

QString formatColumns(const QList<ColumnDef>& columns) {
    QString out;
    for (const ColumnDef& c : columns) {
        QStringList items = c.items;
        while (items.size() < 13) items << QString();
        // Only number, field, caption and editable replace the kept items; fieldId and width are
        // not written back, so whatever items holds for them goes out.
        items[0] = QString::number(c.number);
        items[1] = c.field;
        items[3] = c.caption;
        items[6] = c.editable ? QStringLiteral("1") : QStringLiteral("0");
        out += items.join(QLatin1Char(',')) + QLatin1Char(',');
    }
    return out;
}

}  // namespace kv::ui
