// The rows of a finder: the records of one view that pass a filter, read
// from the view's browse a block at a time as the list scrolls (Qt's
// canFetchMore / fetchMore), so that a finder reaches every record of a view
// of any size and holds only what was looked at.
//
// Columns are the shown fields, in the order given, as the view's text of
// each value (field_value.h); a row also keeps the values of the return
// fields, which the finder hands back when the row is chosen.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "view_instance.h"

namespace kv::ui {

class FinderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per fetch.
    static constexpr int kBlock = 100;

    // view: open, with its order set; it is browsed anew by setFilter.
    FinderModel(ViewInstance& view, std::vector<int32_t> shown, std::vector<int32_t> returned,
                QObject* parent = nullptr);

    // Starts over on the records that pass filter (the view's filter text)
    // and reads the first block.  Throws UiError when the view refuses the
    // filter; the model is then empty.
    void setFilter(const QString& filter);
    const QString& filter() const { return filter_; }
    // Whether every record that passes the filter has been read.
    bool atEnd() const { return atEnd_; }
    // Why reading stopped before the end (empty when it did not).
    const QString& failure() const { return failure_; }

    // The return values of row; empty for a row that is not there.
    QVariantList returned(int row) const;
    // Reads on until a row's first return value equals value; -1 when no
    // record passing the filter has it.
    int rowReturning(const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Rows were read, or the reading ended (the finder's status line follows it).
    void readingChanged();

private:
    struct Row {
        QStringList shown;
        QVariantList returned;
    };
    ViewInstance& view_;
    std::vector<int32_t> shown_, returnedFields_;
    QStringList headers_;
    QString filter_;
    std::vector<Row> rows_;
    bool started_ = false;
    bool atEnd_ = true;
    QString failure_;
};

}  // namespace kv::ui
