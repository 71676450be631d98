// The import/export component: exports a view's records to a CSV file (csv.h;
// a header record of field names, then one record per view record, values as
// the UI shows them: dates yyyy-mm-dd, decimals with all their decimals) and
// imports such a file back through the view, so that every check of the view
// applies.  An imported record whose key exists is updated, otherwise it is
// inserted; a record the view refuses is skipped and reported with its line
// and the view's reason, and writes nothing.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "kestav/session.h"

class QWidget;

namespace kv::ui {

struct ImportProblem {
    int line = 0;        // line of the file where the record starts
    QString key;         // the record's key values as given
    QString message;     // why the view refused it
};

struct ImportReport {
    int inserted = 0;
    int updated = 0;
    QList<ImportProblem> problems;
    QString text() const;  // a report a user can read
};

class KestavImportExport : public QObject {
    Q_OBJECT
public:
    KestavImportExport(KvSession* session, KvLink link, QObject* parent = nullptr);

    // Writes every record of the view's browse (filter may be empty); fields
    // empty = every readable field.  Answers the number of records written.
    // Throws UiError when the file cannot be written or the view read.
    Q_INVOKABLE int Export(const QString& viewId, const QString& path, const QStringList& fields = {},
                           const QString& filter = {});
    // Throws UiError when the file cannot be read or is no export of the view.
    ImportReport importFile(const QString& viewId, const QString& path);
    Q_INVOKABLE QString Import(const QString& viewId, const QString& path) { return importFile(viewId, path).text(); }
    // The component's window for one direction (import, or export): pick the
    // view and the file, run, and show the report.  note, when given, tells
    // the user what the window does not offer and why.  Answers true when it ran.
    Q_INVOKABLE bool RunModal(QWidget* parent, const QStringList& viewIds, bool import, const QString& note = {});

private:
    KvSession* session_;
    KvLink link_;
};

}  // namespace kv::ui
