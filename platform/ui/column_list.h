// The column list of a view list (grid).  Each column is thirteen
// comma-separated items followed by a comma:
//   1 column number   2 field name   3 field ID (-1: by name)   4 caption
//   5 alignment (0)   6 width in percent of the standard width (100)
//   7 editable (0 or 1)   8, 9 reserved (0)   10 format (NONE)
//   11 list field (-1)   12 list format (NONE)   13 numeric format (#0)
// Items 5, 8 to 13 are kept for the host and round-trip unchanged.
// Example: "0,FREIGHTNO,-1,Bill,0,100,0,0,0,NONE,-1,NONE,#0,1,DESC,-1,...".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::ui {

struct ColumnDef {
    int number = 0;
    QString field;
    int fieldId = -1;
    QString caption;
    int width = 100;
    bool editable = false;
    QStringList items;  // all thirteen, as given
};

// Parses a column list; false with why set when it is malformed.
bool parseColumns(const QString& text, QList<ColumnDef>& out, QString& why);
QString formatColumns(const QList<ColumnDef>& columns);

}  // namespace kv::ui
