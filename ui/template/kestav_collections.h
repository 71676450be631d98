// The published collections of the UI control: KESTAVControls (UIAppControls),
// KESTAVCustCtls (the customizable controls, internal), KESTAVDSControls
// (UIDSControls) and KESTAVDBLinks (UIDBLinks).  Item takes a key or a 1-based position; Count; NewEnum gives
// the entries in order.  The wrappers belong to their collection and are its
// QObject children, so a host or script engine that is handed one never takes
// ownership of it; they live until Remove or clear (ClearCollections).  Failures
// are thrown as UiError whose description puts the collection context first
// (composeCollectionError, composeAddHelperError).
#ifndef KV_TMPL_KESTAV_COLLECTIONS_H
#define KV_TMPL_KESTAV_COLLECTIONS_H

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "keyed_collection.h"
#include "kestav_control.h"
#include "kestav_custctl.h"
#include "kestav_dscontrol.h"

namespace kv::tmpl {

class KESTAVControls : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVControls")
    Q_CLASSINFO("DefaultMember", "Item")
    Q_PROPERTY(int Count READ Count)
public:
    explicit KESTAVControls(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QObject* Item(const QVariant& vntIndexKey);
    Q_INVOKABLE QObjectList NewEnum() const;
    int Count() const { return col_.count(); }
    KESTAVControl* item(const QVariant& keyOrPosition) { return static_cast<KESTAVControl*>(Item(keyOrPosition)); }

    // Internal: wraps any control and adds the wrapper under its Name.
    KESTAVControl* Add(QObject* ctl);
    void Remove(const QVariant& vntIndexKey);
    void clear() { col_.clear(); }

private:
    KeyedCollection<std::unique_ptr<KESTAVControl>> col_;
};

class KESTAVCustCtls : public QObject {
    Q_OBJECT
public:
    explicit KESTAVCustCtls(QObject* parent = nullptr) : QObject(parent) {}
    KESTAVCustCtl* Item(const QVariant& vntIndexKey);
    QList<KESTAVCustCtl*> NewEnum() const;
    int Count() const { return col_.count(); }
    KESTAVCustCtl* Add(KESTAVControl* actl);
    void Remove(const QVariant& vntIndexKey);
    void clear() { col_.clear(); }

private:
    KeyedCollection<std::unique_ptr<KESTAVCustCtl>> col_;
};

// The data sources of the UI (UIDSControls), each behind its KESTAVDSControl,
// keyed by the wrapper's Name.  Item, Count and NewEnum are published.
class KESTAVDSControls : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVDSControls")
    Q_CLASSINFO("DefaultMember", "Item")
    Q_PROPERTY(int Count READ Count)
public:
    explicit KESTAVDSControls(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QObject* Item(const QVariant& vntIndexKey);
    Q_INVOKABLE QObjectList NewEnum() const;
    int Count() const { return col_.count(); }
    KESTAVDSControl* item(const QVariant& keyOrPosition) { return static_cast<KESTAVDSControl*>(Item(keyOrPosition)); }

    // Internal: wraps a data source and adds the wrapper under its Name
    // (AddHelper); a second data source of the same name fails.
    KESTAVDSControl* Add(QObject* dataSource);
    void Remove(const QVariant& vntIndexKey);
    void clear() { col_.clear(); }

private:
    KeyedCollection<std::unique_ptr<KESTAVDSControl>> col_;
};

// The database links the UI opened itself; the links are not owned.
class KESTAVDBLinks : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVDBLinks")
    Q_CLASSINFO("DefaultMember", "Item")
    Q_PROPERTY(int Count READ Count)
public:
    explicit KESTAVDBLinks(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QObject* Item(const QVariant& vntIndexKey);
    Q_INVOKABLE QObjectList NewEnum() const;
    int Count() const { return col_.count(); }
    // Adds under the key when it is not empty, otherwise without a key.
    void Add(QObject* dbLink, const QString& key);
    void Remove(const QVariant& vntIndexKey);
    void clear() { col_.clear(); }

private:
    KeyedCollection<QPointer<QObject>> col_;
};

}  // namespace kv::tmpl

#endif
