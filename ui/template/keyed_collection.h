// The ordered keyed collection behind the template's published collections:
// entries in insertion order, reached by a 1-based position or by key.  Keys
// compare without regard to case; an entry may have no key.
//
// Failures (thrown as UiError): a position outside 1..Count is error 9, an
// unknown key error 5, a key already present error 457.
#ifndef KV_TMPL_KEYED_COLLECTION_H
#define KV_TMPL_KEYED_COLLECTION_H

#include <QString>
#include <QVariant>
#include <vector>

#include "error_info.h"

namespace kv::tmpl {

template <class T>
class KeyedCollection {
public:
    struct Entry {
        QString key;  // empty: no key
        T value;
    };

    void add(T value, const QString& key) {
        if (!key.isEmpty() && find(key) >= 0)
            throw UiError(kErrDuplicateKey, source(),
                          QStringLiteral("This key is already associated with an element of this collection: %1.")
                              .arg(key));
        items_.push_back(Entry{key, std::move(value)});
    }

    T& item(const QVariant& keyOrPosition) { return items_[indexOf(keyOrPosition)].value; }

    T take(const QVariant& keyOrPosition) {
        const size_t i = indexOf(keyOrPosition);
        T v = std::move(items_[i].value);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return v;
    }

    int count() const { return static_cast<int>(items_.size()); }
    void clear() { items_.clear(); }
    const std::vector<Entry>& entries() const { return items_; }

private:
    static QString source() { return QStringLiteral("KestavLX2000"); }

    int find(const QString& key) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].key.compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }

    size_t indexOf(const QVariant& k) const {
        if (k.metaType().id() == QMetaType::QString) {
            const int i = find(k.toString());
            if (i < 0)
                throw UiError(kErrInvalidCall, source(),
                              QStringLiteral("Invalid procedure call or argument: no entry has the key %1.")
                                  .arg(k.toString()));
            return static_cast<size_t>(i);
        }
        bool ok = false;
        const qlonglong pos = k.toLongLong(&ok);
        if (!ok || pos < 1 || pos > static_cast<qlonglong>(items_.size()))
            throw UiError(kErrSubscript, source(),
                          QStringLiteral("Subscript out of range: the collection holds %1 entries.")
                              .arg(items_.size()));
        return static_cast<size_t>(pos - 1);
    }

    std::vector<Entry> items_;
};

}  // namespace kv::tmpl

#endif
