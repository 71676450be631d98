// The finder of a field edit control: ViewFinder holds what to look up (the
// view, its order, the fields to show, to search and to return, a filter),
// FinderDialog lists the view's records with the shown fields, narrows them
// by the text typed into the search box (matched against the chosen search
// field, case-insensitive, anywhere in the text) and returns the values of
// the return fields of the record chosen.
#pragma once

#include <QDialog>
#include <QObject>
#include <QVariant>
#include <vector>

#include "kestav/session.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kv::ui {

class ViewFinder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ViewID MEMBER viewId)
    Q_PROPERTY(int ViewOrder MEMBER viewOrder)
    // How the dialog starts: 0 at the first record, 1 positioned at the
    // control's current value (the row whose first return field equals it).
    Q_PROPERTY(int InitKeyType MEMBER initKeyType)
    Q_PROPERTY(QVariantList DisplayFieldIDs MEMBER displayFieldIds)
    Q_PROPERTY(QVariantList SearchFieldIDs MEMBER searchFieldIds)
    Q_PROPERTY(QVariant ReturnFieldIDs MEMBER returnFieldIds)
    Q_PROPERTY(QString Filter MEMBER filter)
public:
    using QObject::QObject;
    QString viewId;
    int viewOrder = 0;
    int initKeyType = 0;
    QVariantList displayFieldIds;
    QVariantList searchFieldIds;
    QVariant returnFieldIds;
    QString filter;
    bool configured() const { return !viewId.trimmed().isEmpty(); }
    std::vector<int32_t> returnIds() const;
};

class FinderDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the records at once; throws UiError when the view cannot be read.
    FinderDialog(const ViewFinder& finder, KvSession* session, KvLink link, const QVariant& current, QWidget* parent);

    QTableWidget* table() const { return table_; }
    QLineEdit* searchBox() const { return search_; }
    QComboBox* searchField() const { return searchField_; }
    // Selects the first shown row whose text in the search field contains text.
    void search(const QString& text);
    // The return values of the chosen record (empty when none was chosen).
    QVariantList result() const { return result_; }
    // Chooses row (of the shown rows) and accepts.
    void choose(int row);

private:
    struct Record {
        QStringList shown;            // one per display field
        QStringList searchable;       // one per search field
        QVariantList returned;        // one per return field
    };
    void fill();
    std::vector<Record> records_;
    QTableWidget* table_;
    QLineEdit* search_;
    QComboBox* searchField_;
    QVariantList result_;
};

}  // namespace kv::ui
