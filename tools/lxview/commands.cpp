// The command table of lxview scripts and the handlers of the session, view
// instance, record, browse and transaction commands.
#include "commands.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <limits>

#include "handlers.h"
#include "kestav/db.h"

namespace lxview {

namespace {

// What a record operation writes into the call block's data.
enum : uint32_t {
    // Chooses whether recordOp points the block's data at an int32 and turns that into the
    // command's value.
    kNoValue = 0,
    kIntValue = 1,  // an i32 that the result shows as its value
};

using Handler = Outcome (*)(ScriptState&, const Args&, int32_t op, CommandResult&);

// One row of kCommands. runCommand matches the name, checks the argument count against minArgs and
// maxArgs, and then calls handler with op, so one handler can serve several commands.
struct CommandSpec {
    const char* name;    // the command's first token
    int minArgs;         // arguments after the name, at least
    int maxArgs;         // and at most
    Handler handler;
    int32_t op;          // operation code (or variant) handed to the handler
    const char* usage;   // shown when the argument count is wrong (and by --help)
    const char* does;    // one line for --help: what the command does
};

// Range-checks the 64-bit parse, so "3000000000" is refused rather than wrapped into a negative
// int32.
bool toInt32(const std::string& text, int32_t& out) {
    int64_t v = 0;
    if (!parseInteger(text, v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// session NAME [USER]
Outcome cmdSession(ScriptState& state, const Args& args, int32_t, CommandResult&) {
    // An existing session name switches to that session, and a USER given with it must be the one
    // already signed on. Otherwise a new session is signed on, as USER or as the current session's
    // user.
    if (Session* s = state.findSession(args[0])) {
        if (args.size() == 2 && args[1] != s->user)
            return scriptError("session " + args[0] + " is signed on as " + s->user + ", not " + args[1]);
        state.makeCurrent(s);
        return std::nullopt;
    }
    const std::string user = args.size() == 2 ? args[1] : state.current().user;
    // A failed sign-on ends the script as a Failure with code 1 and the reason, not as a script
    // error.
    if (std::string why = state.signOn(args[0], user); !why.empty()) return Failure{1, why};
    return std::nullopt;
}

// open ALIAS VIEWID [FLAGS]
Outcome cmdOpen(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Session& s = state.current();
    // Alias names are unique within a session, so reopening one needs a close first.
    if (s.find(args[0])) return scriptError("alias " + args[0] + " is already open; close it first");
    // -1 selects the plain open. A FLAGS argument must be 0 or more, so a script cannot pass -1
    // itself.
    int32_t flags = -1;  // the plain open
    if (args.size() == 3 && (!toInt32(args[2], flags) || flags < 0))
        return scriptError(args[2] + " is not a set of open flags (a number from 0)");
    const std::string& viewId = args[1];
    // The first two characters of the view ID are passed as viewBind's second argument.
    KvBoundView* view = viewBind(viewId.c_str(), viewId.substr(0, 2).c_str());
    if (!view) return scriptError("cannot bind view " + viewId + ": " + kvViewBindError());
    void* instance = nullptr;
    result.status = viewOpen(view, s.kv, s.link(), flags, &instance);
    // On a stopping status or a null instance, the binding is released and the command ends
    // without a script error. The status stays in result for the script to check.
    if (kvStatusStops(static_cast<KvStatus>(result.status)) || instance == nullptr) {
        viewRelease(view);
        return std::nullopt;
    }
    auto alias = std::make_unique<Alias>();
    // Serials come from the script state and are not reused, so usableAlias can tell a closed
    // partner from a new alias that took its name.
    alias->serial = state.nextSerial();
    alias->name = args[0];
    alias->viewId = viewId;
    alias->view = view;
    alias->instance = instance;
    s.aliases.push_back(std::move(alias));
    return std::nullopt;
}

// compose ALIAS SLOT...
Outcome cmdCompose(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Session& s = state.current();
    // A new compose replaces the old pairs, so closed partners do not matter here.
    Alias* alias = s.find(args[0]);
    if (!alias) return scriptError("no alias " + args[0] + " is open in session " + s.name);

    // The view's slot count (op 2 without a buffer answers 7 bytes per slot):
    // the array handed to op 3 must have one pair per slot.
    int16_t bytes = 0;
    KvCallBlock ids{};
    ids.op = KV_OP_COMPOSED_IDS;
    ids.data2 = &bytes;
    // Both handle and context carry the session, as cmdOp also sets them for its static
    // operations.
    ids.handle = reinterpret_cast<intptr_t>(s.kv);
    ids.context = s.kv;
    if (KvStatus st = viewOp(viewRoto(alias->view), &ids); kvStatusStops(st)) {
        result.status = st;
        return std::nullopt;
    }
    // The view answers 7 bytes per slot, so 21 bytes means 3 slots; a non-positive answer means
    // none.
    const size_t slots = bytes > 0 ? static_cast<size_t>(bytes) / 7 : 0;
    const size_t given = args.size() - 1;
    // Fewer slots than the view has are accepted; the missing ones stay null pairs.
    if (given > slots)
        return scriptError("view " + alias->viewId + " composes " + std::to_string(slots) + " view(s); " +
                           std::to_string(given) + " slots given");

    std::vector<KvComposePair> pairs(slots, KvComposePair{nullptr, nullptr});
    std::vector<std::pair<uint64_t, std::string>> partners;
    for (size_t i = 0; i < given; ++i) {
        const std::string& name = args[i + 1];
        // "-" leaves its slot as a null pair and adds no partner.
        if (name == "-") continue;
        Alias* other = s.find(name);
        if (!other) return scriptError("no alias " + name + " is open in session " + s.name);
        pairs[i] = KvComposePair{viewRoto(other->view), other->instance};
        // Each partner is recorded by serial and name, so a later close of it is caught by
        // usableAlias.
        partners.emplace_back(other->serial, other->name);
    }
    KvCallBlock b{};
    b.op = KV_OP_COMPOSE;
    b.data = pairs.data();
    result.status = alias->call(b);
    // The partner list is replaced whatever status the compose answered.
    alias->composedWith = std::move(partners);
    return std::nullopt;
}

// close ALIAS
Outcome cmdClose(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Session& s = state.current();
    for (auto it = s.aliases.begin(); it != s.aliases.end(); ++it) {
        if ((*it)->name != args[0]) continue;
        // The close status goes to the result, and the alias is removed even when the close fails.
        result.status = viewCloseInstance((*it)->view, (*it)->instance);
        (*it)->instance = nullptr;
        closeAlias(**it);
        // erase invalidates the iterator; returning at once keeps the loop from using it.
        s.aliases.erase(it);
        return std::nullopt;
    }
    return scriptError("no alias " + args[0] + " is open in session " + s.name);
}

// init, read, ... rights: one operation on the instance, some answering an i32.
Outcome recordOp(ScriptState& state, const Args& args, int32_t op, uint32_t answer, CommandResult& result) {
    Alias* alias = nullptr;
    // usableAlias also refuses an alias whose composed partners were closed.
    if (Outcome f = usableAlias(state, args[0], alias)) return f;
    int32_t value = 0;
    KvCallBlock b{};
    b.op = op;
    if (answer == kIntValue) b.data = &value;
    result.status = alias->call(b);
    if (answer == kIntValue)
        result.value = kvStatusStops(static_cast<KvStatus>(result.status)) ? Value::null() : Value::ofNumber(value);
    return std::nullopt;
}

Outcome cmdRecord(ScriptState& state, const Args& args, int32_t op, CommandResult& result) {
    return recordOp(state, args, op, kNoValue, result);
}

Outcome cmdRecordValue(ScriptState& state, const Args& args, int32_t op, CommandResult& result) {
    return recordOp(state, args, op, kIntValue, result);
}

// order ALIAS N
Outcome cmdOrder(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Alias* alias = nullptr;
    if (Outcome f = usableAlias(state, args[0], alias)) return f;
    int32_t order = 0;
    if (!toInt32(args[1], order)) return scriptError(args[1] + " is not a key number");
    KvCallBlock b{};
    b.op = KV_OP_ORDER;
    // The key number travels in the block's handle.
    b.handle = order;
    result.status = alias->call(b);
    return std::nullopt;
}

// browse ALIAS FILTER [asc|desc]
Outcome cmdBrowse(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Alias* alias = nullptr;
    if (Outcome f = usableAlias(state, args[0], alias)) return f;
    bool ascending = true;
    if (args.size() == 3) {
        if (args[2] != "asc" && args[2] != "desc")
            return scriptError("browse ends with asc, desc or nothing, not " + args[2]);
        // Only the exact lower-case words are accepted; without one, the browse is ascending.
        ascending = args[2] == "asc";
    }
    KvCallBlock b{};
    b.op = KV_OP_BROWSE;
    // An empty filter passes a null pointer, not "".
    b.data = args[1].empty() ? nullptr : const_cast<char*>(args[1].c_str());
    b.link = ascending ? 1 : 0;
    result.status = alias->call(b);
    return std::nullopt;
}

// op ALIAS CODE [NUMBER]
Outcome cmdOp(ScriptState& state, const Args& args, int32_t, CommandResult& result) {
    Alias* alias = nullptr;
    if (Outcome f = usableAlias(state, args[0], alias)) return f;
    int32_t code = 0, number = 0;
    if (!toInt32(args[1], code)) return scriptError(args[1] + " is not an operation code");
    if (args.size() == 3 && !toInt32(args[2], number)) return scriptError(args[2] + " is not a number");
    // Operations that make, free or call back through the pointers of the
    // block cannot be driven with scratch buffers.
    switch (code) {
        case KV_OP_OPEN:
        case KV_OP_OPEN_FLAGS:
        case KV_OP_CLOSE:
            return scriptError("operation " + args[1] + " opens or closes an instance; use open and close");
        case KV_OP_COMPOSE:
            return scriptError("operation 3 takes composition pairs; use compose");
        case KV_OP_NOTIFY:
            return scriptError("operation -10001 registers a callback, which a script cannot give");
        default:
            break;
    }
    // Zeroed scratch buffers for whatever the operation writes; the static
    // operations get the session and its link where they expect them.
    std::array<std::array<uint64_t, 512>, 4> scratch{};
    Session& s = state.current();
    KvCallBlock b{};
    b.op = code;
    b.number = number;
    b.data = scratch[0].data();
    b.data2 = scratch[1].data();
    b.data3 = scratch[2].data();
    // Static operations get the session as context and handle and its link in link. All others get
    // the fourth scratch buffer as context.
    const bool isStatic = code == KV_OP_COMPOSED_IDS || code == KV_OP_RIGHTS ||
                          code == KV_OP_CREATE_TABLES || code == KV_OP_DROP_TABLES;
    b.context = isStatic ? static_cast<void*>(s.kv) : static_cast<void*>(scratch[3].data());
    if (isStatic) {
        b.handle = reinterpret_cast<intptr_t>(s.kv);
        b.link = s.link();
    }
    result.status = alias->call(b);
    return std::nullopt;
}

// begin | commit | rollback (op: 0, 1, 2)
Outcome cmdTransaction(ScriptState& state, const Args&, int32_t which, CommandResult& result) {
    // All three commands act on the current session's company link.
    const KvLink link = state.current().link();
    int32_t depth = 0;
    if (which == 0) {
        // Begin's depth answer is not used further; commit and rollback ask the platform for it
        // again.
        result.status = txBegin(link, &depth);
        return std::nullopt;
    }
    // The innermost level's handle is its depth; with none open the platform answers 227.
    if (KvStatus st = dbTransactionState(link, &depth); st != KV_OK) {
        result.status = st;
        return std::nullopt;
    }
    // which 1 commits; 2, or any other value, rolls back.
    result.status = which == 1 ? txCommit(link, depth) : txRollback(link, depth);
    return std::nullopt;
}

// The order of the rows is the order commandHelp prints them in, and runCommand uses the first row
// whose name matches.
constexpr CommandSpec kCommands[] = {
    {.name = "session", .minArgs = 1, .maxArgs = 2, .handler = cmdSession, .op = 0, .usage = "session NAME [USER]",
     .does = "switch to session NAME, or sign a new one on as USER (default: the current user)"},
    {.name = "open", .minArgs = 2, .maxArgs = 3, .handler = cmdOpen, .op = 0, .usage = "open ALIAS VIEWID [FLAGS]",
     .does = "open view VIEWID as ALIAS (operation 0; with FLAGS operation -10000)"},
    {.name = "compose", .minArgs = 2, .maxArgs = 64, .handler = cmdCompose, .op = 3, .usage = "compose ALIAS SLOT...",
     .does = "compose ALIAS with the views of the SLOTs in order (an alias, or - for none)"},
    {.name = "close", .minArgs = 1, .maxArgs = 1, .handler = cmdClose, .op = 1, .usage = "close ALIAS",
     .does = "close ALIAS (operation 1)"},
    {.name = "put", .minArgs = 3, .maxArgs = 4, .handler = cmdPut, .op = 9, .usage = "put ALIAS FIELD VALUE [noverify]",
     .does = "put VALUE into FIELD (a name or a number); noverify skips the view's checks"},
    {.name = "get", .minArgs = 2, .maxArgs = 2, .handler = cmdGet, .op = 8, .usage = "get ALIAS FIELD",
     .does = "show the value of FIELD"},
    {.name = "init", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_INIT, .usage = "init ALIAS",
     .does = "clear the record to a new one"},
    {.name = "read", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_READ, .usage = "read ALIAS",
     .does = "read the record whose key fields were put"},
    {.name = "readlock", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_READ_LOCK, .usage = "readlock ALIAS",
     .does = "read and lock the record"},
    {.name = "exists", .minArgs = 1, .maxArgs = 1, .handler = cmdRecordValue, .op = KV_OP_EXISTS, .usage = "exists ALIAS",
     .does = "whether a record with the current key is stored (1) or not (0)"},
    {.name = "dirty", .minArgs = 1, .maxArgs = 1, .handler = cmdRecordValue, .op = KV_OP_DIRTY, .usage = "dirty ALIAS",
     .does = "whether the record was changed since it was read (1) or not (0)"},
    {.name = "insert", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_INSERT, .usage = "insert ALIAS",
     .does = "insert the record"},
    {.name = "update", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_UPDATE, .usage = "update ALIAS",
     .does = "update the record"},
    {.name = "delete", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_DELETE, .usage = "delete ALIAS",
     .does = "delete the record"},
    {.name = "verify", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_VERIFY, .usage = "verify ALIAS",
     .does = "check the record as insert or update would"},
    {.name = "post", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_POST, .usage = "post ALIAS",
     .does = "store the pending changes of a detail view"},
    {.name = "cancel", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_CANCEL, .usage = "cancel ALIAS",
     .does = "drop the pending changes"},
    {.name = "fetch", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_FETCH, .usage = "fetch ALIAS",
     .does = "go to the next record of the browse"},
    {.name = "fetchlock", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_FETCH_LOCK, .usage = "fetchlock ALIAS",
     .does = "go to the next record of the browse and lock it"},
    {.name = "process", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_PROCESS, .usage = "process ALIAS",
     .does = "run the view's process (activation views)"},
    {.name = "unlock", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_UNLOCK, .usage = "unlock ALIAS",
     .does = "release the record's lock"},
    {.name = "tableempty", .minArgs = 1, .maxArgs = 1, .handler = cmdRecord, .op = KV_OP_TABLE_EMPTY, .usage = "tableempty ALIAS",
     .does = "delete every record of the view's table"},
    {.name = "rights", .minArgs = 1, .maxArgs = 1, .handler = cmdRecordValue, .op = KV_OP_INSTANCE_RIGHTS, .usage = "rights ALIAS",
     .does = "the session's rights on the view (1 insert, 2 update, 4 delete, 8 read)"},
    {.name = "order", .minArgs = 2, .maxArgs = 2, .handler = cmdOrder, .op = KV_OP_ORDER, .usage = "order ALIAS N",
     .does = "use key N for reads and browses"},
    {.name = "browse", .minArgs = 2, .maxArgs = 3, .handler = cmdBrowse, .op = KV_OP_BROWSE, .usage = "browse ALIAS FILTER [asc|desc]",
     .does = "start a browse with FILTER (\"\" for none; docs/filters.md), asc (default) or desc"},
    {.name = "op", .minArgs = 2, .maxArgs = 3, .handler = cmdOp, .op = 0, .usage = "op ALIAS CODE [NUMBER]",
     .does = "any operation CODE of the view, with NUMBER in the call block"},
    {.name = "identify", .minArgs = 2, .maxArgs = 3, .handler = cmdIdentify, .op = 0, .usage = "identify VIEWID OP [SIZE]",
     .does = "the view library's identify entry: OP 1 version and date, 2 version, 4 description, 5 table count, 6 table names"},
    {.name = "begin", .minArgs = 0, .maxArgs = 0, .handler = cmdTransaction, .op = 0, .usage = "begin",
     .does = "begin a nested transaction on the session's company link"},
    {.name = "commit", .minArgs = 0, .maxArgs = 0, .handler = cmdTransaction, .op = 1, .usage = "commit",
     .does = "commit the innermost transaction"},
    {.name = "rollback", .minArgs = 0, .maxArgs = 0, .handler = cmdTransaction, .op = 2, .usage = "rollback",
     .does = "roll back the innermost transaction"},
};

}  // namespace

// Looks the alias up in the current session and requires each composed partner's serial to still
// be among the session's aliases. Matching by serial rather than name means a partner closed and
// reopened under the same name still counts as closed.
Outcome usableAlias(ScriptState& state, const std::string& name, Alias*& alias) {
    Session& s = state.current();
    alias = s.find(name);
    if (!alias) return scriptError("no alias " + name + " is open in session " + s.name);
    for (const auto& [serial, partner] : alias->composedWith) {
        bool open = false;
        for (const auto& a : s.aliases) open = open || a->serial == serial;
        if (!open)
            return scriptError("alias " + name + " is composed with " + partner +
                               ", which was closed; compose " + name + " again or close it");
    }
    return std::nullopt;
}

std::string commandHelp() {
    std::size_t width = 0;
    // Each usage is padded to the longest usage plus 2. With a longest usage of 30 characters,
    // every description starts after 34 characters (2 of indent, 30, and 2).
    for (const CommandSpec& command : kCommands) width = std::max(width, std::string_view(command.usage).size());
    std::string out;
    for (const CommandSpec& command : kCommands) {
        std::string line = "  ";
        line += command.usage;
        line.append(width + 2 - std::string_view(command.usage).size(), ' ');
        line += command.does;
        out += line + "\n";
    }
    return out;
}

std::optional<Failure> runCommand(ScriptState& state, const std::vector<std::string>& tokens,
                                  CommandResult& result) {
    // tokens must hold at least the command name, and the name must match exactly, including case.
    for (const CommandSpec& command : kCommands) {
        if (tokens[0] != command.name) continue;
        const Args args(tokens.begin() + 1, tokens.end());
        // The counts exclude the command name itself.
        if (static_cast<int>(args.size()) < command.minArgs || static_cast<int>(args.size()) > command.maxArgs)
            return scriptError(std::string("wrong number of arguments; write ") + command.usage);
        return command.handler(state, args, command.op, result);
    }
    // A name with no row in the table stops the script.
    return scriptError("unknown command " + tokens[0]);
}

}  // namespace lxview
