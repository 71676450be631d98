// The error list of a session: the messages raised while it works, in the
// order they were raised, until the caller clears them.

#include "kestav/session.h"
#include "site/session_state.h"

using namespace kv::site;

extern "C" int32_t kvErrorCount(const KvSession* session) {
    // Without session state, as for a null session, the list counts as empty.
    const SessionState* state = stateOf(session);
    return state ? static_cast<int32_t>(state->errors.size()) : 0;
}

extern "C" KvStatus kvErrorAt(const KvSession* session, int32_t index, int32_t* number,
                              int16_t* severity, char* text, size_t textSize, char* source,
                              size_t sourceSize) {
    const SessionState* state = stateOf(session);
    // The sign is checked before the cast to size_t, so a negative index cannot wrap into a huge
    // valid-looking one.
    if (!state || index < 0 || static_cast<size_t>(index) >= state->errors.size())
        return KV_NOT_FOUND;
    const ErrorEntry& e = state->errors[static_cast<size_t>(index)];
    if (number) *number = e.number;
    if (severity) *severity = e.severity;
    // Each output is optional, so a null pointer skips it. textCopy cuts to the buffer on a UTF-8
    // boundary and always terminates.
    if (text) textCopy(text, textSize, e.text.c_str());
    if (source) textCopy(source, sourceSize, e.source.c_str());
    return KV_OK;
}

extern "C" void kvErrorAdd(KvSession* session, int16_t severity, int32_t number, const char* text,
                           const char* source) {
    SessionState* state = stateOf(session);
    if (!state) return;
    guarded<int>(0, [&] {
        // Null text or source is stored as an empty string. The value guarded yields is discarded,
        // because the call returns nothing.
        state->errors.push_back({number, severity, text ? text : "", source ? source : ""});
        return 0;
    });
}

extern "C" void kvErrorClear(KvSession* session) {
    if (SessionState* state = stateOf(session)) state->errors.clear();
}
