// The error numbers the template raises itself, and the UI layer's one error
// type (kv::ui::UiError: number, source, description, help file and help
// context) under the template's namespace.  A thrown UiError plays the part of
// the pending error; the handlers of error_handlers.h read it and pass on a
// new one with a composed description.
#ifndef KV_TMPL_ERROR_INFO_H
#define KV_TMPL_ERROR_INFO_H

#include <cstdint>

#include "ui_error.h"

namespace kv::tmpl {

// Error numbers raised by the template itself; they keep the values hosts and
// macros already test for.
enum UiErrorNumber : int32_t {
    kErrInvalidCall = 5,          // invalid procedure call or argument (unknown collection key)
    kErrSubscript = 9,            // position outside a collection
    kErrTypeMismatch = 13,        // an object of the wrong kind was given
    kErrNotArray = 343,           // the object is not an element of a control array
    kErrNoSuchMember = 438,       // the object has no such property or method
    kErrDuplicateKey = 457,       // the key is already in the collection
    kErrResourcesMissing = 32000, // a localized resource library could not be loaded
};

// The one error type of the UI layer, shared with the platform's components.
using kv::ui::ErrorInfo;
using kv::ui::UiError;

}  // namespace kv::tmpl

#endif
