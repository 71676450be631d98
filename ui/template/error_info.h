// The error information every failure of the UI carries: number, source,
// description, help file and help context.  Inside the UI layer a thrown
// UiError plays the part of the pending error; the handlers of
// error_handlers.h read it and pass on a new one with a composed description.
#ifndef KV_TMPL_ERROR_INFO_H
#define KV_TMPL_ERROR_INFO_H

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace kv::tmpl {

// Error numbers raised by the template itself; they keep the values hosts and
// macros already test for.
enum UiErrorNumber : int32_t {
    kErrInvalidCall = 5,          // invalid procedure call or argument (unknown collection key)
    kErrSubscript = 9,            // position outside a collection
    kErrNotArray = 343,           // the object is not an element of a control array
    kErrNoSuchMember = 438,       // the object has no such property or method
    kErrDuplicateKey = 457,       // the key is already in the collection
    kErrResourcesMissing = 32000, // a localized resource library could not be loaded
};

struct ErrorInfo {
    int32_t number = 0;
    QString source;
    QString description;
    QString helpFile;
    int32_t helpContext = 0;

    bool operator==(const ErrorInfo&) const = default;
};

class UiError : public std::exception {
public:
    explicit UiError(ErrorInfo info) : info_(std::move(info)), what_(info_.description.toStdString()) {}
    UiError(int32_t number, const QString& source, const QString& description)
        : UiError(ErrorInfo{number, source, description, {}, 0}) {}
    const ErrorInfo& info() const { return info_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    ErrorInfo info_;
    std::string what_;
};

}  // namespace kv::tmpl

#endif
