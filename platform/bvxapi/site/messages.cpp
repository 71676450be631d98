// Module strings and messages: moduleString reads a numbered string of an
// application, raiseMessage puts a numbered message with its arguments on the
// session's error list, raiseError words a database or platform failure of a
// view from the platform's own messages (application "KV").
#include <cstring>

#include "kestav/db.h"
#include "kestav/filter.h"
#include "kestav/session.h"
#include "site/message_format.h"
#include "site/resources.h"
#include "site/session_state.h"

namespace kv::site {
namespace {

constexpr const char* kPlatformApp = "KV";
// Platform message used when no message of the failure's own number exists.
constexpr int32_t kGenericFailure = 100;
// Argument values from here on are text pointers, below are string numbers.
constexpr uintptr_t kFirstTextPointer = 65536;

std::string languageOf(const KvSession* session) {
    if (!session || !session->language[0]) return kDefaultLanguage;
    return std::string(session->language, strnlen(session->language, sizeof session->language));
}

std::optional<std::string> lookup(const KvSession* session, const std::string& app,
                                  ResourceKind kind, int32_t number) {
    return processResources().lookup(app, languageOf(session), kind, number);
}

std::string argumentText(const KvSession* session, const std::string& app, uintptr_t arg) {
    if (arg == 0) return {};
    if (arg >= kFirstTextPointer) return reinterpret_cast<const char*>(arg);
    auto text = lookup(session, app, ResourceKind::Strings, static_cast<int32_t>(arg));
    return text ? *text : "(string " + app + " " + std::to_string(arg) + ")";
}

std::string composeMessage(const KvSession* session, const std::string& app, int32_t number,
                           const MessageArgs& args) {
    auto text = lookup(session, app, ResourceKind::Messages, number);
    return text ? fillMessage(*text, args) : missingMessage(app, number, args);
}

// What went wrong, in words: the error record's text, else (for filter
// steps) the filter's own explanation, else the bare status.
std::string failureDetail(int16_t category, KvStatus status, const void* errorRecord) {
    if (errorRecord) {
        const auto* rec = static_cast<const KvDbError*>(errorRecord);
        std::string text(rec->text, strnlen(rec->text, sizeof rec->text));
        if (!text.empty()) return text;
    }
    if (category == 4) {
        const char* why = filterLastError();
        if (why && *why) return why;
    }
    return "status " + std::to_string(status);
}

}  // namespace
}  // namespace kv::site

using namespace kv::site;

extern "C" int32_t moduleString(const KvSession* session, const char* app, int32_t number,
                                char* buf, int32_t size) {
    if (!buf || size <= 0) return 0;
    buf[0] = '\0';
    if (!app) return 0;
    return guarded<int32_t>(0, [&] {
        auto text = lookup(session, app, ResourceKind::Strings, number);
        return text ? static_cast<int32_t>(textCopy(buf, static_cast<size_t>(size), text->c_str()))
                    : 0;
    });
}

extern "C" KvStatus raiseMessage(KvSession* session, const char* app, int32_t number,
                                 uintptr_t arg1, uintptr_t arg2, uintptr_t arg3) {
    if (!session || !app) return KV_OK;
    return guarded<KvStatus>(KV_OK, [&] {
        MessageArgs args{argumentText(session, app, arg1), argumentText(session, app, arg2),
                         argumentText(session, app, arg3)};
        std::string text = composeMessage(session, app, number, args);
        kvErrorAdd(session, KV_SEVERITY_ERROR, number, text.c_str(), app);
        return KV_OK;
    });
}

// The platform message chosen is `code` for category 0 (a platform error
// number such as 1, 109, 114 or 227), else the one numbered like the status
// (104 duplicate key, 122 changed by another user, ...), else message 100.
// Arguments: %1 the view's name, %2 what went wrong, %3 the category and code.
extern "C" KvStatus raiseError(KvSession* session, const char* app, int32_t nameString,
                               int16_t category, int32_t code, KvStatus status,
                               const void* errorRecord) {
    if (!session || !app) return status;
    return guarded<KvStatus>(status, [&] {
        auto name = lookup(session, app, ResourceKind::Strings, nameString);
        std::string view = name && !name->empty() ? *name : "The " + std::string(app) + " view";
        MessageArgs args{view, failureDetail(category, status, errorRecord),
                         std::to_string(category) + "/" + std::to_string(code)};
        int32_t number = category == 0 ? code : status;
        if (!lookup(session, kPlatformApp, ResourceKind::Messages, number)) number = kGenericFailure;
        std::string text = composeMessage(session, kPlatformApp, number, args);
        kvErrorAdd(session, KV_SEVERITY_ERROR, number, text.c_str(), kPlatformApp);
        return status;
    });
}
