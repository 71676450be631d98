// One open instance of a view, driven through the view manager (viewBind,
// viewOpen, rotoEntry call blocks): the shared engine of KestavView and
// KestavDataSource.  It knows the view's fields (numbers, names, types,
// attributes), converts values with field_value.h and turns stopping
// statuses into UiError with the message the view raised.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "field_value.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav/view.h"
#include "ui_error.h"

namespace kv::ui {

class ViewInstance {
public:
    ViewInstance(KvSession* session, KvLink link, QString viewId);
    ~ViewInstance();
    ViewInstance(const ViewInstance&) = delete;
    ViewInstance& operator=(const ViewInstance&) = delete;

    // Binds the view library and opens an instance (flags < 0: plain open).
    void open(int32_t flags = -1);
    void close();
    bool isOpen() const { return instance_ != nullptr; }

    const QString& viewId() const { return viewId_; }
    KvSession* session() const { return session_; }
    KvLink link() const { return link_; }
    void* instance() const { return instance_; }
    KvRotoEntry routine() const;
    KvStatus lastStatus() const { return last_; }

    // One operation on the instance; the status is also kept as lastStatus.
    KvStatus op(int32_t code, int32_t number = 0, intptr_t handle = 0, void* data = nullptr,
                void* data2 = nullptr, void* data3 = nullptr, uint32_t link = 0);
    // Throws UiError when status stops; what names the operation ("Insert").
    void require(KvStatus status, const QString& what) const;
    UiError failure(KvStatus status, const QString& what) const;

    // Fields, index = view field number - 1 (loaded at open).
    const std::vector<FieldMeta>& fields() const { return fields_; }
    const FieldMeta* field(int32_t number) const;
    const FieldMeta* field(const QString& name) const;  // case-insensitive
    void refreshAttributes();

    QVariant get(int32_t number);
    QByteArray getBytes(int32_t number);
    void put(int32_t number, const QVariant& value, bool verify, const QString& what = {});
    void putBytes(int32_t number, const QByteArray& bytes, bool verify);

    std::vector<int32_t> keyFields(int32_t key);
    QString keyName(int32_t key);
    int32_t keyCount();
    // The view template's version ("55A") and date, from the library's identify entry.
    QString templateVersion() const;
    QDate templateDate() const;
    // What the view holds, in the session's language ("Freight bills",
    // "Vendors"): its description string; empty when the library gives none.
    QString description() const;
    QStringList composedViewIds();
    int32_t rights();
    // The value list of a list field (value, text); empty for other fields.
    QList<QPair<int, QString>> listValues(int32_t number);

    // Errors the session collected since mark (to build a failure's text).
    int32_t errorMark() const;

    // ---- navigation (navigation.cpp) --------------------------------------
    // Browse keeps the filter and the direction; GoTop and GoBottom restart
    // it, GoNext and GoPrev step from the current record.  Each answers true
    // when a record was reached; the ends of a range answer false.
    void browse(const QString& filter, bool ascending);
    const QString& browseFilter() const { return filter_; }
    bool browseAscending() const { return ascending_; }
    bool goTop();
    bool goBottom();
    bool goNext();
    bool goPrev();
    bool read();  // true when found
    void setOrder(int32_t key);
    // Order and browse in one step; filterFetch steps through the selection.
    void filterSelect(const QString& filter, bool ascending, int32_t key, int32_t origin);
    bool filterFetch(bool lock);
    int32_t order() const { return order_; }
    // A bookmark is the key-0 bytes of the record; going to it reads the
    // record by that key again.
    QByteArray bookmark();
    bool goToBookmark(const QByteArray& mark);
    // Throws UiError when mark is no key-0 value of this view.
    void requireBookmark(const QByteArray& mark);
    // Puts the bookmark's key-0 values into the record (no read).
    void putBookmark(const QByteArray& mark);
    static bool isEndOfRange(KvStatus s);

private:
    KvSession* session_;
    KvLink link_;
    QString viewId_;
    KvBoundView* bound_ = nullptr;
    void* instance_ = nullptr;
    KvStatus last_ = 0;
    int32_t mark_ = 0;
    std::vector<FieldMeta> fields_;
    QString filter_;
    bool ascending_ = true;
    bool fetchAscending_ = true;
    int32_t order_ = 0;  // direction of the browse the view holds now
    bool fetch(bool ascending, bool fromCurrent);
};

}  // namespace kv::ui
