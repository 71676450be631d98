// The field commands put and get: a field named or numbered, its type learned
// from the view (op 7), the value converted by type (values.h).
#include <cstring>

#include "handlers.h"

namespace lxview {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Learns the view's field names through op 4 (count) and op 5 (name by position).
KvStatus loadNames(Alias& alias) {
    KvCallBlock b{};
    int16_t count = 0;
    b.op = KV_OP_FIELD_COUNT;
    b.data = &count;
    if (KvStatus st = alias.call(b); kvStatusStops(st)) return st;
    for (int32_t pos = 1; pos <= count; ++pos) {
        char name[11] = {};
        int32_t number = 0;
        KvCallBlock f{};
        f.op = KV_OP_FIELD_BY_POSITION;
        f.handle = pos;
        f.data = name;
        f.data2 = &number;
        if (KvStatus st = alias.call(f); kvStatusStops(st)) return st;
        std::string n(name, strnlen(name, 10));
        while (!n.empty() && n.back() == ' ') n.pop_back();
        alias.fieldsByName[upper(n)] = number;
    }
    alias.namesLoaded = true;
    return KV_OK;
}

// The field number of token: a number as given, a name through the view.
Outcome fieldNumber(Alias& alias, const std::string& token, int32_t& number, int32_t& status) {
    int64_t n = 0;
    status = KV_OK;
    if (parseInteger(token, n)) {
        if (n < INT32_MIN || n > INT32_MAX) return scriptError(token + " is not a field number");
        number = static_cast<int32_t>(n);
        return std::nullopt;
    }
    if (!alias.namesLoaded) {
        status = loadNames(alias);
        if (kvStatusStops(static_cast<KvStatus>(status))) return std::nullopt;
    }
    const auto it = alias.fieldsByName.find(upper(token));
    if (it == alias.fieldsByName.end())
        return scriptError("view " + alias.viewId + " has no field " + token);
    number = it->second;
    return std::nullopt;
}

// The type of field number (op 7), remembered per alias.
KvStatus fieldType(Alias& alias, int32_t number, FieldType& type) {
    if (const auto it = alias.types.find(number); it != alias.types.end()) {
        type = it->second;
        return KV_OK;
    }
    int16_t out[4] = {};
    KvCallBlock b{};
    b.op = KV_OP_FIELD_TYPE;
    b.number = number;
    b.data = out;
    const KvStatus st = alias.call(b);
    if (kvStatusStops(st)) return st;
    type = FieldType{out[0], out[1], out[2]};
    alias.types[number] = type;
    return st;
}

// Resolves args[0] (alias) and args[1] (field) into an alias, a number and a
// type; a stopping status of the view on the way ends the command with it.
Outcome resolve(ScriptState& state, const Args& args, Alias*& alias, int32_t& number, FieldType& type,
                CommandResult& result, bool& stopped) {
    stopped = false;
    if (Outcome f = usableAlias(state, args[0], alias)) return f;
    int32_t status = KV_OK;
    if (Outcome f = fieldNumber(*alias, args[1], number, status)) return f;
    if (status == KV_OK) status = fieldType(*alias, number, type);
    if (kvStatusStops(static_cast<KvStatus>(status))) {
        result.status = status;
        stopped = true;
    }
    return std::nullopt;
}

}  // namespace

Outcome cmdPut(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    bool verify = true;
    if (args.size() == 4) {
        if (args[3] != "noverify") return scriptError("put ends with noverify or nothing, not " + args[3]);
        verify = false;
    }
    Alias* alias = nullptr;
    int32_t number = 0;
    FieldType type;
    bool stopped = false;
    if (Outcome f = resolve(state, args, alias, number, type, result, stopped)) return f;
    if (stopped) return std::nullopt;

    std::vector<uint8_t> value;
    if (const std::string why = valueFromText(type, args[2], value); !why.empty())
        return scriptError(args[1] + ": " + why);
    KvCallBlock b{};
    b.op = KV_OP_PUT;
    b.number = number;
    b.data = value.data();
    b.handle = static_cast<intptr_t>(value.size());
    b.link = verify ? 1 : 0;
    result.status = alias->call(b);
    return std::nullopt;
}

Outcome cmdGet(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Alias* alias = nullptr;
    int32_t number = 0;
    FieldType type;
    bool stopped = false;
    result.value = Value::null();
    if (Outcome f = resolve(state, args, alias, number, type, result, stopped)) return f;
    if (stopped) return std::nullopt;

    std::vector<uint8_t> buffer(static_cast<size_t>(type.size > 0 ? type.size : 1), 0);
    KvCallBlock b{};
    b.op = KV_OP_GET;
    b.number = number;
    b.data = buffer.data();
    b.handle = static_cast<intptr_t>(buffer.size());
    result.status = alias->call(b);
    if (!kvStatusStops(static_cast<KvStatus>(result.status)))
        result.value = Value::ofText(valueToText(type, buffer.data()));
    return std::nullopt;
}

}  // namespace lxview
