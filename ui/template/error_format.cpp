// Composition of the error descriptions declared in error_format.h.
#include "error_format.h"

#include <QDateTime>
#include <QMetaType>

namespace kv::tmpl {

// Maps the ProcType values 1 to 5 to their names; any other int, 0 included, gives "UNKNOWN
// PROCEDURE TYPE", so a handler passed a bad procType still gets a description instead of a
// failure.
QString procTypeStr(int procType) {
    switch (procType) {
    case kProcFunction: return QStringLiteral("Function");
    case kProcPropertyGet: return QStringLiteral("Property (Get)");
    case kProcPropertyLet: return QStringLiteral("Property (Let)");
    case kProcPropertySet: return QStringLiteral("Property (Set)");
    case kProcSub: return QStringLiteral("Sub");
    default: return QStringLiteral("UNKNOWN PROCEDURE TYPE");
    }
}

// A UiError answers the information it carries; any other exception becomes kErrInvalidCall from
// source "KestavLX2000", with its what() text read as local 8-bit, no help file and help context
// 0.
ErrorInfo errorInfoOf(const std::exception& e) {
    if (auto* u = dynamic_cast<const UiError*>(&e)) return u->info();
    return ErrorInfo{kErrInvalidCall, QStringLiteral("KestavLX2000"), QString::fromLocal8Bit(e.what()), {}, 0};
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

namespace {

// Char types count as numbers here, so they print through toString; Bool is not listed and so
// prints as "[WRONG TYPE: Variant is of type Boolean]".
bool isNumeric(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The type names hosts know from their own variants.
QString variantTypeName(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime: return QStringLiteral("Date");
    case QMetaType::QVariantList: case QMetaType::QStringList: return QStringLiteral("Variant()");
    case QMetaType::QObjectStar: return QStringLiteral("Object");
    case QMetaType::QByteArray: return QStringLiteral("Byte()");
    default:
        // Pointers to QObject subclasses carry the PointerToQObject flag and print as "Object"
        // too; any other type falls back to the name Qt registered for it.
        if (v.metaType().flags() & QMetaType::PointerToQObject) return QStringLiteral("Object");
        return QString::fromLatin1(v.metaType().name());
    }
}

}  // namespace

// Worked cases: QVariant(3) gives 3, the string abc gives "abc" with its quotes, and a
// default-constructed QVariant gives the Empty text.
QString formatVariantArg(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("[WRONG TYPE: Variant is Empty]");
    if (value.metaType().id() == QMetaType::QString) return '"' + value.toString() + '"';
    if (isNumeric(value)) {
        // Doubles and floats use up to 15 significant digits in 'g' form, so 0.1 prints as 0.1 and
        // 1e20 as 1e+20.
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    return QStringLiteral("[WRONG TYPE: Variant is of type ") + variantTypeName(value) + ']';
}

ErrorInfo composeWrapperError(const ErrorInfo& incoming, const QString& className, const QString& title,
                              int procType, const QString& procName, const QString& extraInfo) {
    // Starting from a copy keeps the incoming number, source, help file and help context; only the
    // description is rewritten.
    ErrorInfo out = incoming;
    // Example: number 91, title "Bad", class KESTAVControl, procType 2 and procedure "Value" give
    // "Error #91 - Bad (KESTAVControl) [Property (Get): Value]", then CRLF, two spaces and the old
    // description.
    out.description = QStringLiteral("Error #") + QString::number(incoming.number) + QStringLiteral(" - ") + title +
                      QStringLiteral(" (") + className + QStringLiteral(") [") + procTypeStr(procType) +
                      QStringLiteral(": ") + procName + ']' + kCrLf + QStringLiteral("  ") + incoming.description;
    // The extra information gets its own indented line only when it is non-empty.
    if (!extraInfo.isEmpty()) out.description += kCrLf + QStringLiteral("  ") + extraInfo;
    return out;
}

ErrorInfo composeCollectionError(const ErrorInfo& incoming, const QString& className, CollectionMember member,
                                 const QVariant& key) {
    QString d = QStringLiteral("Collection Class: ") + className + kCrLf;
    // Count and NewEnum take no argument, so the key is ignored for them; for Item and Remove a
    // default key shows as the Empty text.
    switch (member) {
    case CollectionMember::Item:
        d += QStringLiteral("Property: (Get) Item") + kCrLf + QStringLiteral("Argument: vntIndexKey = ") +
             formatVariantArg(key);
        break;
    case CollectionMember::Count: d += QStringLiteral("Property: (Get) Count"); break;
    case CollectionMember::NewEnum: d += QStringLiteral("Property: (Get) NewEnum"); break;
    case CollectionMember::Remove:
        d += QStringLiteral("Sub: Remove") + kCrLf + QStringLiteral("Argument: vntIndexKey = ") + formatVariantArg(key);
        break;
    }
    ErrorInfo out = incoming;
    // A blank line separates the collection context from the incoming description.
    out.description = d + kCrLf + kCrLf + incoming.description;
    return out;
}

ErrorInfo composeAddHelperError(const ErrorInfo& incoming, const QString& className) {
    // The signature lines name what the collection's Add takes and gives.
    QString signature, returns;
    // The class name must match exactly and case-sensitively; any other name, KESTAVControls
    // included, gets the Control signature.
    if (className == QLatin1String("KESTAVCustCtls")) {
        signature = QStringLiteral("  Argument Signature: ByRef aCtl As KESTAVControl");
        returns = QStringLiteral("  Return Type: KESTAVCustCtl");
    } else if (className == QLatin1String("KESTAVDSControls")) {
        signature = QStringLiteral("  Argument Signature: ByVal ds As KestavDataSource");
        returns = QStringLiteral("  Return Type: KESTAVDSControl");
    } else {
        signature = QStringLiteral("  Argument Signature: ByVal ctl As Control");
        returns = QStringLiteral("  Return Type: KESTAVControl");
    }
    ErrorInfo out = incoming;
    // Unlike the other composers, every line here is indented by two spaces and the description
    // ends with a CRLF.
    out.description = QStringLiteral("  Collection Class: ") + className + kCrLf +
                      QStringLiteral("  Function: AddHelper (does the work for \"Add\")") + kCrLf + signature + kCrLf +
                      returns + kCrLf + kCrLf + QStringLiteral("  ") + incoming.description + kCrLf;
    return out;
}

}  // namespace kv::tmpl
