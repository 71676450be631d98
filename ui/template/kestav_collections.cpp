// The keyed collections of the UI control (see kestav_collections.h).
#include "kestav_collections.h"

#include "error_format.h"

namespace kv::tmpl {

namespace {

// Runs f and turns any std::exception it throws into a UiError whose description
// composeCollectionError builds from the caught error, the class name, the member that failed and
// the key or position given. Exceptions not derived from std::exception pass through untouched.
// The return type follows f, so the same wrapper serves Item (a pointer) and Remove (void).
template <class F>
auto inCollection(const char* cls, CollectionMember m, const QVariant& key, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        throw UiError(composeCollectionError(errorInfoOf(e), QLatin1String(cls), m, key));
    }
}

// Same pattern as inCollection for Add. There is no key yet, so composeAddHelperError gets only
// the caught error and the class name.
template <class F>
auto inAddHelper(const char* cls, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        throw UiError(composeAddHelperError(errorInfoOf(e), QLatin1String(cls)));
    }
}

}  // namespace

// The answer is a raw pointer into a unique_ptr the collection keeps, so callers must not delete
// it; it stays valid until Remove or clear.
QObject* KESTAVControls::Item(const QVariant& k) {
    return inCollection("KESTAVControls", CollectionMember::Item, k, [&] { return col_.item(k).get(); });
}

// Order follows col_.entries(). The pointers are borrowed and remain owned by the collection.
QObjectList KESTAVControls::NewEnum() const {
    QObjectList out;
    for (const auto& e : col_.entries()) out.append(e.value.get());
    return out;
}

// The wrapper is parented to this collection and keyed by its Name. That Name is read only after
// setWrappedControl, because an unattached wrapper answers an empty Name. raw is taken before the
// move because w is empty afterwards. If setWrappedControl throws (null control), the unique_ptr
// still owns the wrapper and destroys it during unwinding.
KESTAVControl* KESTAVControls::Add(QObject* ctl) {
    return inAddHelper("KESTAVControls", [&] {
        auto w = std::make_unique<KESTAVControl>(this);
        w->setWrappedControl(ctl);
        const QString name = w->Name();
        KESTAVControl* raw = w.get();
        col_.add(std::move(w), name);
        return raw;
    });
}

// A failed removal, such as an unknown key, is reported with Remove as the member and the key
// echoed.
void KESTAVControls::Remove(const QVariant& k) {
    inCollection("KESTAVControls", CollectionMember::Remove, k, [&] { col_.take(k); });
}

QObject* KESTAVDSControls::Item(const QVariant& k) {
    return inCollection("KESTAVDSControls", CollectionMember::Item, k, [&] { return col_.item(k).get(); });
}

QObjectList KESTAVDSControls::NewEnum() const {
    QObjectList out;
    for (const auto& e : col_.entries()) out.append(e.value.get());
    return out;
}

// SetupInstance runs before the key is read, so something that is not a data source fails with a
// type mismatch and nothing is added.
KESTAVDSControl* KESTAVDSControls::Add(QObject* dataSource) {
    return inAddHelper("KESTAVDSControls", [&] {
        auto w = std::make_unique<KESTAVDSControl>(this);
        w->SetupInstance(dataSource);
        const QString name = w->Name();
        KESTAVDSControl* raw = w.get();
        col_.add(std::move(w), name);
        return raw;
    });
}

void KESTAVDSControls::Remove(const QVariant& k) {
    inCollection("KESTAVDSControls", CollectionMember::Remove, k, [&] { col_.take(k); });
}

KESTAVCustCtl* KESTAVCustCtls::Item(const QVariant& k) {
    return inCollection("KESTAVCustCtls", CollectionMember::Item, k, [&] { return col_.item(k).get(); });
}

QList<KESTAVCustCtl*> KESTAVCustCtls::NewEnum() const {
    QList<KESTAVCustCtl*> out;
    for (const auto& e : col_.entries()) out.append(e.value.get());
    return out;
}

// The key is the wrapped KESTAVControl's name(); a null actl throws from setWrappedACtl before the
// add.
KESTAVCustCtl* KESTAVCustCtls::Add(KESTAVControl* actl) {
    return inAddHelper("KESTAVCustCtls", [&] {
        auto w = std::make_unique<KESTAVCustCtl>(this);
        w->setWrappedACtl(actl);
        const QString name = w->name();
        KESTAVCustCtl* raw = w.get();
        col_.add(std::move(w), name);
        return raw;
    });
}

void KESTAVCustCtls::Remove(const QVariant& k) {
    inCollection("KESTAVCustCtls", CollectionMember::Remove, k, [&] { col_.take(k); });
}

// QPointer::data() answers null once the link object has been destroyed, so Item can answer null
// for an entry that still exists.
QObject* KESTAVDBLinks::Item(const QVariant& k) {
    return inCollection("KESTAVDBLinks", CollectionMember::Item, k, [&] { return col_.item(k).data(); });
}

QObjectList KESTAVDBLinks::NewEnum() const {
    QObjectList out;
    // For the same reason, the list can hold nulls for links destroyed since they were added.
    for (const auto& e : col_.entries()) out.append(e.value.data());
    return out;
}

// Unlike the other Add members, this is not wrapped in inAddHelper, so whatever col_.add throws
// reaches the caller as thrown.
void KESTAVDBLinks::Add(QObject* dbLink, const QString& key) { col_.add(QPointer<QObject>(dbLink), key); }

void KESTAVDBLinks::Remove(const QVariant& k) {
    inCollection("KESTAVDBLinks", CollectionMember::Remove, k, [&] { col_.take(k); });
}

}  // namespace kv::tmpl
