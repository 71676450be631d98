// The identify command: calls identifyEntry of a view library and shows its
// answer (op 1 version and date, 2 version, 4 description, 5 table count,
// 6 table names).
#include <cstring>

#include "handlers.h"

namespace lxview {

namespace {

std::string trimmed(const char* bytes, size_t max) {
    std::string s(bytes, strnlen(bytes, max));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Sizes of the result buffers when the script gives none.
constexpr int32_t kDefaultDescriptionSize = 64;
constexpr int32_t kDefaultNamesSize = 8;

}  // namespace

Outcome cmdIdentify(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    const std::string& viewId = args[0];
    int64_t op = 0, size = 0;
    if (!parseInteger(args[1], op) || op < INT32_MIN || op > INT32_MAX)
        return scriptError(args[1] + " is not an identify operation code");
    const bool sized = args.size() == 3;
    if (sized && (!parseInteger(args[2], size) || size < -65536 || size > 65536))
        return scriptError(args[2] + " is not a buffer size (-65536 .. 65536)");
    if (!sized) size = op == 6 ? kDefaultNamesSize : kDefaultDescriptionSize;

    KvBoundView* view = viewBind(viewId.c_str(), viewId.substr(0, 2).c_str());
    if (!view) return scriptError("cannot bind view " + viewId + ": " + kvViewBindError());

    // The text answers go into handle; the buffer is as large as the script
    // said (at least the 4 bytes of the version text), plus a terminating NUL.
    const size_t textSize = static_cast<size_t>(size > 4 ? size : 4);
    std::vector<char> text(textSize + 1, 0);
    alignas(8) unsigned char data[16] = {};
    KvCallBlock b{};
    b.op = static_cast<int32_t>(op);
    b.number = static_cast<int32_t>(size);
    b.handle = reinterpret_cast<intptr_t>(text.data());
    b.data = data;
    b.context = state.current().kv;
    const int32_t answer = viewIdentify(view)(&b, static_cast<int32_t>(sizeof b));
    viewRelease(view);
    result.status = static_cast<KvStatus>(static_cast<uint16_t>(static_cast<uint32_t>(answer) & 0xFFFFu));

    result.value = Value::null();
    if (kvStatusStops(static_cast<KvStatus>(result.status))) return std::nullopt;
    switch (op) {
        case 1:
            result.value = Value::ofText(trimmed(text.data(), textSize) + " " +
                                         valueToText(FieldType{KV_TYPE_DATE, 5, 0}, data));
            break;
        case 2:
            result.value = Value::ofText(trimmed(text.data(), textSize));
            break;
        case 4:
            result.value = Value::ofText(trimmed(text.data(), static_cast<size_t>(size > 0 ? size : 0)));
            break;
        case 5: {
            int16_t count = 0;
            std::memcpy(&count, data, sizeof count);
            result.value = Value::ofNumber(count);
            break;
        }
        case 6: {
            std::string names;
            for (int64_t at = 0; at + 8 <= size; at += 8) {
                const std::string name = trimmed(text.data() + at, 8);
                if (name.empty()) break;
                names += (names.empty() ? "" : " ") + name;
            }
            result.value = Value::ofText(names);
            break;
        }
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace lxview
