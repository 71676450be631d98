// The texts of composed error descriptions: procedure-type names, the argument
// formatting used in descriptions, and the descriptions of the wrapper and
// collection classes.  Every composed description keeps the incoming error's
// number, source, help file and help context and replaces only its text:
//
//   "Error #" number " - " title " (" class ") [" procedure type ": " procedure "]"
//   CRLF "  " incoming description [CRLF "  " extra information]
//
//   "Collection Class: " class CRLF "Property: (Get) Item" CRLF
//   "Argument: vntIndexKey = " key CRLF CRLF incoming description
#ifndef KV_TMPL_ERROR_FORMAT_H
#define KV_TMPL_ERROR_FORMAT_H

#include <QString>
#include <QVariant>
#include <exception>

#include "error_info.h"

namespace kv::tmpl {

inline constexpr const char* kCrLf = "\r\n";

// Procedure types of the handlers' procType argument.
enum ProcType : int {
    kProcFunction = 1,
    kProcPropertyGet = 2,
    kProcPropertyLet = 3,
    kProcPropertySet = 4,
    kProcSub = 5,
};

QString procTypeStr(int procType);

// "True" or "False", as booleans print in procedure names and summaries.
QString boolText(bool value);

// A value as error descriptions show it: a string between double quotes, a
// number in decimal, an empty value and any other type as "[WRONG TYPE: ...]".
QString formatVariantArg(const QVariant& value);

// The error information of any failure: a UiError's own, else error 5 with
// the exception's text (a failure that carries no error information).
ErrorInfo errorInfoOf(const std::exception& e);

// The description of the Ctl, Cust and DS handlers; className is
// "KESTAVControl", "KESTAVCustCtl" or "KESTAVDSControl".
ErrorInfo composeWrapperError(const ErrorInfo& incoming, const QString& className, const QString& title,
                              int procType, const QString& procName, const QString& extraInfo = {});

// Members of the keyed collections whose failures carry the collection context.
enum class CollectionMember { Item, Count, NewEnum, Remove };

ErrorInfo composeCollectionError(const ErrorInfo& incoming, const QString& className, CollectionMember member,
                                 const QVariant& key = {});

// The AddHelper failure of KESTAVControls, KESTAVCustCtls and KESTAVDSControls.
ErrorInfo composeAddHelperError(const ErrorInfo& incoming, const QString& className);

}  // namespace kv::tmpl

#endif
