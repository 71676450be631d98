// Export of a view to CSV and import back through the view (see import_export.h).
#include "import_export.h"

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QLabel>
#include <QSaveFile>
#include <QTextStream>

#include "csv.h"
#include "message_service.h"
#include "view_instance.h"

namespace kv::ui {

namespace {
// Every UiError of this file names this source.
const QString kSource = QStringLiteral("KestavImportExport");

// Paths come from the user: a plain local file, never a device or a folder.
QString checkedPath(const QString& path, bool forReading) {
    // The path is trimmed first. An empty path or one holding a NUL character is refused before
    // any file test.
    const QString p = path.trimmed();
    if (p.isEmpty() || p.contains(QChar(0)))
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("Name the file to %1.").arg(forReading ? QStringLiteral("import") : QStringLiteral("export to")));
    const QFileInfo info(p);
    if (forReading && (!info.exists() || !info.isFile()))
        throw UiError(KV_NOT_FOUND, kSource, QStringLiteral("The file %1 does not exist or is not a plain file.").arg(p));
    if (!forReading && (info.isDir() || !info.absoluteDir().exists()))
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("Cannot write %1: its folder does not exist or it is a folder.").arg(p));
    // The absolute path is returned, so later messages and QSaveFile use one fixed name.
    return info.absoluteFilePath();
}
}  // namespace

QString ImportReport::text() const {
    QString out = QStringLiteral("%1 record(s) inserted, %2 updated, %3 refused.").arg(inserted).arg(updated).arg(problems.size());
    for (const ImportProblem& p : problems)
        out += QStringLiteral("\nLine %1 (%2): %3").arg(p.line).arg(p.key, p.message);
    return out;
}

KestavImportExport::KestavImportExport(KvSession* session, KvLink link, QObject* parent)
    : QObject(parent), session_(session), link_(link) {}

// With no fields named, every readable field is exported in view order; otherwise the named ones
// in the given order. An unknown name throws before anything is written. The text is gathered in
// memory and committed by QSaveFile, so an exception before commit leaves any existing file
// untouched. The count excludes the header.
int KestavImportExport::Export(const QString& viewId, const QString& path, const QStringList& fields, const QString& filter) {
    const QString file = checkedPath(path, false);
    ViewInstance view(session_, link_, viewId);
    view.open();
    std::vector<const FieldMeta*> columns;
    if (fields.isEmpty()) {
        for (const FieldMeta& m : view.fields())
            if (m.readable()) columns.push_back(&m);
    } else {
        for (const QString& name : fields) {
            const FieldMeta* m = view.field(name);
            if (!m) throw UiError(1142, kSource, QStringLiteral("The view %1 has no field %2.").arg(view.viewId(), name));
            columns.push_back(m);
        }
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw UiError(KV_DB_ERROR, kSource, QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
    QStringList header;
    for (const FieldMeta* m : columns) header << m->name;
    QByteArray text = csv::formatRecord(header).toUtf8();
    // Records come from the view's browse with this filter, from goTop through goNext until it
    // reports no more.
    view.browse(filter, true);
    int count = 0;
    for (bool more = view.goTop(); more; more = view.goNext()) {
        QStringList values;
        for (const FieldMeta* m : columns) values << fieldText(*m, view.get(m->number));
        text += csv::formatRecord(values).toUtf8();
        ++count;
    }
    out.write(text);
    if (!out.commit()) throw UiError(KV_DB_ERROR, kSource, QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
    return count;
}

ImportReport KestavImportExport::importFile(const QString& viewId, const QString& path) {
    const QString file = checkedPath(path, true);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw UiError(KV_NOT_FOUND, kSource, QStringLiteral("Cannot read %1: %2").arg(file, in.errorString()));
    QList<QStringList> records;
    QList<int> lines;
    QString why;
    // The whole file is parsed before the view is opened. lines holds the source line of each
    // record, so problems can name the line even when a quoted value spans several lines.
    if (!csv::parse(QString::fromUtf8(in.readAll()), records, lines, why))
        throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("%1 is not a valid CSV file: %2").arg(file, why));
    // A file without records gives an empty report and never opens the view.
    if (records.isEmpty()) return {};

    ViewInstance view(session_, link_, viewId);
    view.open();
    // The header names the fields; every name must be a field of the view.
    std::vector<int32_t> columns;
    // One unknown header name aborts the whole import before any record is touched.
    for (const QString& name : records.first()) {
        const FieldMeta* m = view.field(name);
        if (!m)
            throw UiError(1142, kSource, QStringLiteral("Column \"%1\" of %2 is no field of the view %3; the file is not an export of this view.").arg(name, file, view.viewId()));
        columns.push_back(m->number);
    }
    // Only the fields returned by keyFields(0) are put before read and left out of the later puts.
    const std::vector<int32_t> key = view.keyFields(0);
    auto isKey = [&](int32_t f) { return std::find(key.begin(), key.end(), f) != key.end(); };
    const int32_t errorsBefore = kvErrorCount(session_);

    ImportReport report;
    // Records run from 1 because record 0 is the header. Each record goes through init, key puts,
    // read, attribute refresh, puts of the editable non-key fields, and then update when read
    // found the record or insert when it did not.
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& values = records[r];
        // The key text is gathered before the try, so even a record with too few values is named
        // in its problem.
        QStringList keyText;
        for (size_t c = 0; c < columns.size(); ++c)
            if (isKey(columns[c])) keyText << values.value(static_cast<qsizetype>(c));
        try {
            if (values.size() != static_cast<qsizetype>(columns.size()))
                throw UiError(KV_INVALID_ARGUMENT, kSource, QStringLiteral("The record has %1 values, the header names %2 fields.").arg(values.size()).arg(columns.size()));
            view.require(view.op(KV_OP_INIT), QStringLiteral("Init"));
            for (size_t c = 0; c < columns.size(); ++c)
                if (isKey(columns[c])) view.put(columns[c], values[static_cast<qsizetype>(c)], true);
            const bool exists = view.read();
            // Attributes are refreshed after read, so editable() reflects the record just found
            // rather than the previous one.
            view.refreshAttributes();
            // Calculated and locked fields are the view's to set: they are skipped.
            for (size_t c = 0; c < columns.size(); ++c)
                if (!isKey(columns[c]) && view.field(columns[c])->editable())
                    view.put(columns[c], values[static_cast<qsizetype>(c)], true);
            view.require(view.op(exists ? KV_OP_UPDATE : KV_OP_INSERT), exists ? QStringLiteral("Update") : QStringLiteral("Insert"));
            ++(exists ? report.updated : report.inserted);
        } catch (const UiError& e) {
            // The problem carries the record's source line and key, and the view is re-initialised
            // so no half-set values linger before the next record.
            report.problems.append({lines.value(r), keyText.join(QLatin1String(", ")), e.description()});
            view.op(KV_OP_INIT);
        }
    }
    // A view that keeps its changes pending stores them now, all or none.
    int32_t pending = 0;
    // The post runs only when the revision query succeeds and reports pending changes. If it
    // fails, the counts drop to 0 and a line-0 problem is added beside the per-record ones.
    if (view.op(KV_OP_REVISION_EXISTS, 0, 1, &pending) == 0 && pending) {
        const KvStatus s = view.op(KV_OP_POST);
        if (kvStatusStops(s)) {
            const UiError e = view.failure(s, QStringLiteral("Post"));
            report.problems.append({0, QString(), QStringLiteral("Nothing was stored: %1").arg(e.description())});
            report.inserted = report.updated = 0;
        }
    }
    // The refusals are in the report; they are not left for the error display too.
    if (kvErrorCount(session_) > errorsBefore && errorsBefore == 0) kvErrorClear(session_);
    return report;
}

// Returns false only when the dialog is cancelled. Any outcome after OK, a failure included, is
// shown in a message and gives true.
bool KestavImportExport::RunModal(QWidget* parent, const QStringList& viewIds, bool import, const QString& note) {
    const QString title = import ? QStringLiteral("Import") : QStringLiteral("Export");
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* view = new QComboBox(&dialog);
    view->addItems(viewIds);
    auto* file = new QLineEdit(&dialog);
    file->setObjectName(QStringLiteral("file"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("View"), view);
    form->addRow(QStringLiteral("File"), file);
    if (!note.isEmpty()) {
        auto* said = new QLabel(note, &dialog);
        said->setObjectName(QStringLiteral("note"));
        said->setWordWrap(true);
        form->addRow(said);
    }
    form->addRow(buttons);
    if (MessageService::instance().exec(&dialog) != QDialog::Accepted) return false;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    try {
        if (!import) {
            // Export gets only the view and the file here; its other arguments take their declared
            // defaults.
            text = QStringLiteral("%1 record(s) exported.").arg(Export(view->currentText(), file->text()));
        } else {
            const ImportReport r = importFile(view->currentText(), file->text());
            text = r.text();
            // Any refused record turns the report into a warning; a thrown UiError makes it
            // critical instead.
            if (!r.problems.isEmpty()) icon = QMessageBox::Warning;
        }
    } catch (const UiError& e) {
        text = e.description();
        icon = QMessageBox::Critical;
    }
    MessageService::instance().message(parent, icon, title, text);
    return true;
}

}  // namespace kv::ui
