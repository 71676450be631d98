// Late-bound member access (see late_bound.h).
#include "late_bound.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <exception>
#include <vector>

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::desk {

using kv::ui::UiError;

namespace {

const QString kSource = QStringLiteral("lxdesk");

// Every failure raised here carries KV_INVALID_ARGUMENT.
[[noreturn]] void fail(const QString& text) { throw UiError(KV_INVALID_ARGUMENT, kSource, text); }

// A member's own failure keeps its text, prefixed with where it happened.
template <class F>
auto guarded(const QObject* object, const QString& member, F&& f) -> decltype(f()) {
    // A UiError keeps its number and source and gains a prefix such as "Grid Orders.Item: ". A
    // std::exception becomes a KV_INVALID_ARGUMENT error carrying its what(); other exceptions
    // pass through unchanged.
    try {
        return f();
    } catch (const UiError& e) {
        throw UiError(e.number(), e.source(),
                      QStringLiteral("%1.%2: %3").arg(describe(object), member, e.description()));
    } catch (const std::exception& e) {
        fail(QStringLiteral("%1.%2 failed: %3").arg(describe(object), member, QString::fromLocal8Bit(e.what())));
    }
}

// Only public Q_INVOKABLE methods and slots count; signals and constructors are excluded.
bool isCallable(const QMetaMethod& m) {
    return m.access() == QMetaMethod::Public &&
           (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot);
}

// value converted to type, or an invalid QVariant when it does not convert.
QVariant convertTo(const QVariant& value, QMetaType type) {
    // A QVariant parameter or property takes the value as it is, even an invalid one.
    if (type == QMetaType::fromType<QVariant>()) return value;
    if (value.metaType() == type) return value;
    if (type.flags() & QMetaType::PointerToQObject) {
        QObject* o = objectOf(value);
        // No value, or a null QObject pointer, becomes a null pointer of the target type.
        if (!value.isValid() || (value.metaType().flags() & QMetaType::PointerToQObject && !o)) {
            QObject* none = nullptr;
            return QVariant(type, &none);
        }
        // A non-object value, a target type without a meta-object, or an object of another class
        // (a QPushButton for a QLabel*) does not convert.
        if (!o || !type.metaObject() || !o->metaObject()->inherits(type.metaObject())) return {};
        return QVariant(type, &o);
    }
    QVariant v = value;
    // For an int this gives 0, for a QString an empty string.
    if (!v.isValid()) return QVariant(type);  // a missing value is the type's empty value
    if (!v.convert(type)) return {};
    return v;
}

}  // namespace

QObject* objectOf(const QVariant& value) {
    // The stored pointer is read as it is, whatever QObject subclass the variant was declared
    // with.
    if (value.metaType().flags() & QMetaType::PointerToQObject) return *static_cast<QObject* const*>(value.constData());
    return nullptr;
}

QString describe(const QObject* object) {
    if (!object) return QStringLiteral("(no object)");
    QString cls = QString::fromLatin1(object->metaObject()->className());
    // Drops the namespace: "kv::ui::Grid" becomes "Grid".
    cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
    const int p = object->metaObject()->indexOfProperty("Name");
    // A "Name" property wins over objectName; with neither, only the class name is shown.
    QString name = p >= 0 ? object->metaObject()->property(p).read(object).toString() : QString();
    if (name.isEmpty()) name = object->objectName();
    return name.isEmpty() ? cls : cls + QLatin1Char(' ') + name;
}

MemberKind memberKind(const QObject* object, const QString& name) {
    if (!object) return MemberKind::None;
    const QMetaObject* mo = object->metaObject();
    const QByteArray n = name.toLatin1();
    const int p = mo->indexOfProperty(n.constData());
    // An index below QObject's property count (objectName) or -1 does not pass, so only the
    // class's own properties count; a property wins over a method of the same name.
    if (p >= QObject::staticMetaObject.propertyCount()) return MemberKind::Property;
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // Matched by name alone, so any overload makes the name a method.
        if (isCallable(m) && m.name() == n) return MemberKind::Method;
    }
    // Dynamic properties are checked last.
    if (object->dynamicPropertyNames().contains(n)) return MemberKind::Property;
    return MemberKind::None;
}

QVariant getProperty(QObject* object, const QString& name) {
    if (!object) fail(QStringLiteral("There is no object to read %1 from.").arg(name));
    const QByteArray n = name.toLatin1();
    const int p = object->metaObject()->indexOfProperty(n.constData());
    // Unlike memberKind, this also reads QObject's own properties and dynamic properties.
    if (p < 0 && !object->dynamicPropertyNames().contains(n))
        fail(QStringLiteral("%1 has no property %2.").arg(describe(object), name));
    return guarded(object, name, [&] { return object->property(n.constData()); });
}

void setProperty(QObject* object, const QString& name, const QVariant& value) {
    if (!object) fail(QStringLiteral("There is no object to set %1 on.").arg(name));
    const QByteArray n = name.toLatin1();
    const int p = object->metaObject()->indexOfProperty(n.constData());
    // Only declared properties can be written; a dynamic property is rejected here.
    if (p < 0) fail(QStringLiteral("%1 has no property %2.").arg(describe(object), name));
    const QMetaProperty prop = object->metaObject()->property(p);
    if (!prop.isWritable()) fail(QStringLiteral("%1.%2 is read-only.").arg(describe(object), name));
    const QVariant v = convertTo(value, prop.metaType());
    // Only a valid value that fails to convert is an error; an invalid value has already become
    // the property type's empty value.
    if (!v.isValid() && value.isValid())
        fail(QStringLiteral("%1.%2 takes a %3; %4 does not convert to it.")
                 .arg(describe(object), name, QString::fromLatin1(prop.typeName()), value.toString()));
    const bool ok = guarded(object, name, [&] { return prop.write(object, v); });
    // write() returning false means the property itself refused the converted value.
    if (!ok) fail(QStringLiteral("%1.%2 refused the value %3.").arg(describe(object), name, value.toString()));
}

QVariant callMethod(QObject* object, const QString& name, const QVariantList& args) {
    if (!object) fail(QStringLiteral("There is no object to call %1 on.").arg(name));
    const QMetaObject* mo = object->metaObject();
    const QByteArray n = name.toLatin1();
    bool named = false;
    QString why;
    // Overloads are tried in declaration order, and the first whose arity matches and whose
    // arguments all convert is called; why keeps the reason the last candidate was rejected.
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (!isCallable(m) || m.name() != n) continue;
        named = true;
        if (m.parameterCount() != args.size()) {
            why = QStringLiteral("%1.%2 takes %3 argument(s), %4 given.")
                      .arg(describe(object), name).arg(m.parameterCount()).arg(args.size());
            continue;
        }
        std::vector<QVariant> converted;
        converted.reserve(args.size());
        bool fits = true;
        for (int a = 0; a < args.size() && fits; ++a) {
            QVariant v = convertTo(args[a], m.parameterMetaType(a));
            // A QVariant parameter is exempt, because an invalid argument legitimately passes
            // through unchanged.
            if (!v.isValid() && m.parameterMetaType(a) != QMetaType::fromType<QVariant>()) {
                why = QStringLiteral("Argument %1 of %2.%3 must be a %4; %5 does not convert to it.")
                          .arg(a + 1).arg(describe(object), name, QString::fromLatin1(m.parameterTypeName(a)),
                               args[a].toString());
                fits = false;
            }
            converted.push_back(std::move(v));
        }
        if (!fits) continue;
        QVariant result;
        // argv[0] is the return slot and stays null for a void method; the argument pointers point
        // into converted, which outlives the call.
        std::vector<void*> argv(1 + args.size(), nullptr);
        if (m.returnMetaType().isValid() && m.returnMetaType() != QMetaType::fromType<void>()) {
            // Pre-built with the return type so that the metacall writes the result into it.
            result = QVariant(m.returnMetaType());
            argv[0] = result.data();
        }
        for (size_t a = 0; a < converted.size(); ++a) argv[a + 1] = converted[a].data();
        guarded(object, name, [&] {
            QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());
            return 0;
        });
        return result;
    }
    // Tells a name that does not exist apart from one whose overloads all failed to fit.
    if (!named) fail(QStringLiteral("%1 has no method %2.").arg(describe(object), name));
    fail(why);
}

QVariant callDefault(QObject* object, const QVariantList& args) {
    if (!object) fail(QStringLiteral("There is no object to call."));
    const QMetaObject* mo = object->metaObject();
    // DefaultMember is tried before DefaultProperty; a property given two or more arguments falls
    // through to the next key and, after the last, to the failure below.
    for (const char* key : {"DefaultMember", "DefaultProperty"}) {
        const int c = mo->indexOfClassInfo(key);
        if (c < 0) continue;
        const QString member = QString::fromLatin1(mo->classInfo(c).value());
        if (memberKind(object, member) == MemberKind::Method) return callMethod(object, member, args);
        if (args.isEmpty()) return getProperty(object, member);
        if (args.size() == 1) {
            setProperty(object, member, args[0]);
            return {};
        }
    }
    fail(QStringLiteral("%1 has no default member to call.").arg(describe(object)));
}

QStringList memberNames(const QObject* object) {
    QStringList out;
    if (!object) return out;
    const QMetaObject* mo = object->metaObject();
    // Properties come first, then methods, slots and signals; a name is added only once, so
    // overloads appear a single time.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        out << QString::fromLatin1(mo->property(i).name());
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        const QString name = QString::fromLatin1(m.name());
        // Signals are listed even though memberKind does not report them as methods.
        if ((isCallable(m) || m.methodType() == QMetaMethod::Signal) && !out.contains(name)) out << name;
    }
    return out;
}

}  // namespace kv::desk
