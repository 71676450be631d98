// The finder of a field edit control: ViewFinder holds what to look up (the
// view, its order, the fields to show, to search and to return, a filter),
// FinderDialog lists the view's records with the shown fields, narrows them
// by the text typed into the search box (matched against the chosen search
// field, case-insensitive, anywhere in the text) and returns the values of
// the return fields of the record chosen.
//
// The dialog is titled by what it finds (the view's description, "Vendors"),
// a drop-down under the field that opens it (a popup window, not a modal
// one: keys typed while it opens reach it, a click outside closes it).
// Every record is within reach: the search goes to the database as part of
// the browse filter, and rows are read as the list scrolls (finder_model.h);
// a line under the list says how many rows are shown and whether more follow.
// The keys: typing goes to the search box, which has the focus from the
// start; Up, Down, Page Up and Page Down move in the list; Enter chooses the
// selected row; Esc closes the finder without choosing.
#pragma once

#include <QDialog>
#include <QObject>
#include <QVariant>
#include <memory>
#include <vector>

#include "kestav/session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kv::ui {

class FinderModel;
class ViewInstance;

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
    // Opens the view and reads the first rows; throws UiError when the view
    // cannot be read.
    FinderDialog(const ViewFinder& finder, KvSession* session, KvLink link, const QVariant& current, QWidget* parent);
    ~FinderDialog() override;

    QTableView* table() const { return table_; }
    FinderModel* model() const { return model_; }
    QLineEdit* searchBox() const { return search_; }
    QComboBox* searchField() const { return searchField_; }
    QLabel* status() const { return status_; }
    // Lists the records whose chosen search field holds text (without regard
    // to case; empty: every record) and selects the first.
    void search(const QString& text);
    // The return values of the chosen record (empty when none was chosen).
    QVariantList result() const { return result_; }
    // Chooses row (of the shown rows) and accepts.
    void choose(int row);
    // Shows the finder and answers when it is closed (Accepted or
    // Rejected).  Not as a modal window: a modal window blocks the window
    // below it, and the keys typed into that one while the finder opens
    // would be lost; a drop-down takes every key of the application.
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatus();
    std::unique_ptr<ViewInstance> view_;
    QString baseFilter_;
    QStringList searchNames_;  // field names, one per search field entry
    FinderModel* model_ = nullptr;
    QTableView* table_;
    QLineEdit* search_;
    QComboBox* searchField_;
    QLabel* status_;
    QVariantList result_;
};

}  // namespace kv::ui
