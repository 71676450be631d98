// Every composed error description, as one table of cases compared whole.
#include <gtest/gtest.h>

#include <QDate>

#include "error_format.h"
#include "error_handlers.h"
#include "system_manager.h"

using namespace kv::tmpl;

namespace {

// The incoming error that every description case starts from. The loop in EveryDescription checks
// that a handler rewrites only its description and copies the number, source, help file and help
// context through unchanged.
const ErrorInfo kIncoming{438, QStringLiteral("Veltran"), QStringLiteral("Object doesn't support this property"),
                          QStringLiteral("LX55AENG.chm"), 10020};

// One row of the description table: a label printed when the row fails, the ErrorInfo that a
// handler or composer returned, and the exact description text expected from it.
struct DescriptionCase {
    const char* name;
    ErrorInfo got;
    const char* want;
};

}  // namespace

// Codes 1 to 5 name procedure kinds. Codes 0 and 6, just outside that range, both give the unknown
// text, and the case with code 9 in EveryDescription shows the same text for a larger code.
TEST(ErrorFormat, ProcTypeTexts) {
    const char* want[] = {"UNKNOWN PROCEDURE TYPE", "Function", "Property (Get)", "Property (Let)",
                          "Property (Set)", "Sub", "UNKNOWN PROCEDURE TYPE"};
    // Entry t of want is the expected text for code t, so one pass covers both out-of-range
    // neighbours and every valid code; streaming t names the code that failed.
    for (int t = 0; t <= 6; ++t) EXPECT_EQ(procTypeStr(t), QString::fromLatin1(want[t])) << t;
}

// Strings come back quoted, and a null QString becomes two quote marks. Integers and doubles come
// back as plain numbers, so 2.5 stays "2.5". An empty variant, a boolean or a date gets a
// bracketed wrong-type note naming the variant's type instead of a value.
TEST(ErrorFormat, VariantArguments) {
    EXPECT_EQ(formatVariantArg(QStringLiteral("adsLXFBC")), QStringLiteral("\"adsLXFBC\""));
    EXPECT_EQ(formatVariantArg(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(formatVariantArg(0), QStringLiteral("0"));
    EXPECT_EQ(formatVariantArg(-17), QStringLiteral("-17"));
    EXPECT_EQ(formatVariantArg(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(formatVariantArg(QVariant()), QStringLiteral("[WRONG TYPE: Variant is Empty]"));
    EXPECT_EQ(formatVariantArg(true), QStringLiteral("[WRONG TYPE: Variant is of type Boolean]"));
    EXPECT_EQ(formatVariantArg(QDate(2024, 1, 2)), QStringLiteral("[WRONG TYPE: Variant is of type Date]"));
}

// Control-style handlers write "Error #number - name (wrapper class) [kind: procedure]", then CRLF
// and the description indented by two spaces, then any summary line. Collection errors put the
// class, the member and the argument on their own lines, then a blank line and the unindented
// description. AddHelper text is indented throughout, ends in CRLF, and picks its signature and
// return type from the collection class name.
TEST(ErrorFormat, EveryDescription) {
    // Each handler call here has a pending error, so the optional it returns holds a value and can
    // be dereferenced directly. The Count and NewEnum rows pass no index and get no Argument line.
    const DescriptionCase cases[] = {
        {"control get", *ctlKestavErrorHandler(kIncoming, "Width", kProcPropertyGet, "fecFreightNo", {}),
         "Error #438 - fecFreightNo (KESTAVControl) [Property (Get): Width]\r\n  Object doesn't support this property"},
        {"control with summary",
         *ctlKestavErrorHandler(kIncoming, "Move", kProcSub, "cmdPost", "Arguments: Left = 10, Top = 20"),
         "Error #438 - cmdPost (KESTAVControl) [Sub: Move]\r\n  Object doesn't support this property\r\n"
         "  Arguments: Left = 10, Top = 20"},
        {"customizable control", *custKestavErrorHandler(kIncoming, "EnabledFlag = True", kProcPropertyLet, "lblX"),
         "Error #438 - lblX (KESTAVCustCtl) [Property (Let): EnabledFlag = True]\r\n  Object doesn't support this property"},
        {"data source",
         *dsKestavErrorHandler(kIncoming, nullptr, "Browse", kProcSub, "adsLXFBC",
                               "Arguments: bstrFilter = A = 1, Ascending = True"),
         "Error #438 - adsLXFBC (KESTAVDSControl) [Sub: Browse]\r\n  Object doesn't support this property\r\n"
         "  Arguments: bstrFilter = A = 1, Ascending = True"},
        {"unknown procedure type", *ctlKestavErrorHandler(kIncoming, "X", 9, "t", {}),
         "Error #438 - t (KESTAVControl) [UNKNOWN PROCEDURE TYPE: X]\r\n  Object doesn't support this property"},
        {"collection item by position", composeCollectionError(kIncoming, "KESTAVControls", CollectionMember::Item, 7),
         "Collection Class: KESTAVControls\r\nProperty: (Get) Item\r\nArgument: vntIndexKey = 7\r\n\r\n"
         "Object doesn't support this property"},
        {"collection item by key",
         composeCollectionError(kIncoming, "KESTAVDSControls", CollectionMember::Item, QStringLiteral("adsX")),
         "Collection Class: KESTAVDSControls\r\nProperty: (Get) Item\r\nArgument: vntIndexKey = \"adsX\"\r\n\r\n"
         "Object doesn't support this property"},
        {"collection count", composeCollectionError(kIncoming, "KESTAVDBLinks", CollectionMember::Count),
         "Collection Class: KESTAVDBLinks\r\nProperty: (Get) Count\r\n\r\nObject doesn't support this property"},
        {"collection enumerator", composeCollectionError(kIncoming, "KESTAVCustCtls", CollectionMember::NewEnum),
         "Collection Class: KESTAVCustCtls\r\nProperty: (Get) NewEnum\r\n\r\nObject doesn't support this property"},
        {"collection remove",
         composeCollectionError(kIncoming, "KESTAVControls", CollectionMember::Remove, QVariant()),
         "Collection Class: KESTAVControls\r\nSub: Remove\r\nArgument: vntIndexKey = [WRONG TYPE: Variant is Empty]"
         "\r\n\r\nObject doesn't support this property"},
        {"add helper of controls", composeAddHelperError(kIncoming, "KESTAVControls"),
         "  Collection Class: KESTAVControls\r\n  Function: AddHelper (does the work for \"Add\")\r\n"
         "  Argument Signature: ByVal ctl As Control\r\n  Return Type: KESTAVControl\r\n\r\n"
         "  Object doesn't support this property\r\n"},
        {"add helper of customizable controls", composeAddHelperError(kIncoming, "KESTAVCustCtls"),
         "  Collection Class: KESTAVCustCtls\r\n  Function: AddHelper (does the work for \"Add\")\r\n"
         "  Argument Signature: ByRef aCtl As KESTAVControl\r\n  Return Type: KESTAVCustCtl\r\n\r\n"
         "  Object doesn't support this property\r\n"},
        {"add helper of data sources", composeAddHelperError(kIncoming, "KESTAVDSControls"),
         "  Collection Class: KESTAVDSControls\r\n  Function: AddHelper (does the work for \"Add\")\r\n"
         "  Argument Signature: ByVal ds As KestavDataSource\r\n  Return Type: KESTAVDSControl\r\n\r\n"
         "  Object doesn't support this property\r\n"},
    };
    // Converting to std::string lets gtest print both texts in full when they differ, and the
    // whole-string comparison fails on any extra or missing CRLF or indent.
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.description.toStdString(), std::string(c.want)) << c.name;
        // Everything but the description passes on unchanged.
        EXPECT_EQ(c.got.number, kIncoming.number) << c.name;
        EXPECT_EQ(c.got.source, kIncoming.source) << c.name;
        EXPECT_EQ(c.got.helpFile, kIncoming.helpFile) << c.name;
        EXPECT_EQ(c.got.helpContext, kIncoming.helpContext) << c.name;
    }
}

// With std::nullopt nothing is pending, so these three handlers return an empty optional.
TEST(ErrorFormat, HandlersWithoutPendingErrorPassNothingOn) {
    EXPECT_FALSE(ctlKestavErrorHandler(std::nullopt, "Width", 2, "x", {}));
    EXPECT_FALSE(custKestavErrorHandler(std::nullopt, "Name", 2, "x"));
    EXPECT_FALSE(dsKestavErrorHandler(std::nullopt, nullptr, "Read", 1, "x", {}));
    // This handler gets a real error yet still returns nothing: it clears the error rather than
    // passing it on.
    EXPECT_FALSE(uiPropKestavErrorHandler(kIncoming, "BackColor", 3, {}));  // clears
}

// Both calls go through QMetaObject::invokeMethod by name. They succeed only if ProcTypeStr and
// KVGetValue are registered with exactly these argument and return types; otherwise invokeMethod
// returns false and the ASSERT stops the test.
TEST(ErrorFormat, SystemManagerIsReachableByName) {
    KESTAVSystemManager sm;
    QString out;
    // Code 4 gives the same text as in the ProcTypeTexts table.
    ASSERT_TRUE(QMetaObject::invokeMethod(&sm, "ProcTypeStr", Q_RETURN_ARG(QString, out), Q_ARG(int, 4)));
    EXPECT_EQ(out, QStringLiteral("Property (Set)"));
    QVariant v;
    // The data is KEY=value lines ending in a newline, and looking up PROFILEID returns its value
    // as a string variant.
    ASSERT_TRUE(QMetaObject::invokeMethod(&sm, "KVGetValue", Q_RETURN_ARG(QVariant, v),
                                          Q_ARG(QString, QStringLiteral("PROFILEID=ADMIN\n")),
                                          Q_ARG(QString, QStringLiteral("PROFILEID"))));
    EXPECT_EQ(v, QVariant(QStringLiteral("ADMIN")));
    // The same v is reused, so the next check proves that a missing key overwrites it with an
    // invalid QVariant rather than an empty string.
    ASSERT_TRUE(QMetaObject::invokeMethod(&sm, "KVGetValue", Q_RETURN_ARG(QVariant, v),
                                          Q_ARG(QString, QStringLiteral("PROFILEID=ADMIN\n")),
                                          Q_ARG(QString, QStringLiteral("OTHER"))));
    EXPECT_FALSE(v.isValid());
}
