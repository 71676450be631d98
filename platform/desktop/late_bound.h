// Late-bound access to a hosted object's published members: properties,
// Q_INVOKABLE methods and slots, reached by name through the meta-object
// system, the way a container drives a control it has no header of.
// Every failure (no such member, an argument that does not convert, an
// exception of the member itself) is thrown as kv::ui::UiError with a text
// that names the object and the member.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::desk {

enum class MemberKind { None, Property, Method };

MemberKind memberKind(const QObject* object, const QString& name);
QVariant getProperty(QObject* object, const QString& name);
void setProperty(QObject* object, const QString& name, const QVariant& value);
// Calls the method of that name that takes args.size() arguments (the first
// whose parameters the arguments convert to); answers its result, or an
// invalid QVariant for a method without one.
QVariant callMethod(QObject* object, const QString& name, const QVariantList& args = {});
// The default member ("DefaultMember" class info, else "DefaultProperty"):
// a method is called with args, a property read (no args) or written (one).
QVariant callDefault(QObject* object, const QVariantList& args);
// The published property and method names, in declaration order, without
// QObject's own.
QStringList memberNames(const QObject* object);

// A QObject held by value (any pointer-to-QObject type), else nullptr.
QObject* objectOf(const QVariant& value);
// "ClassName" or "ClassName Name" for messages.
QString describe(const QObject* object);

}  // namespace kv::desk
