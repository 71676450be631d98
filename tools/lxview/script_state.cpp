// Sessions and open view instances of an lxview script, and their cleanup.
#include "script_state.h"

#include "kestav/db.h"

namespace lxview {

// Puts this alias's open instance into the caller's block and then hands the block to viewOp with
// viewRoto(view). One block can therefore serve several aliases in turn. The view's status is
// returned unchanged.
KvStatus Alias::call(KvCallBlock& block) const {
    block.instance = instance;
    return viewOp(viewRoto(view), &block);
}

// Exact, case-sensitive match on the alias name. The earliest opened alias with that name wins,
// and the result is null when none matches.
Alias* Session::find(const std::string& alias) {
    for (auto& a : aliases)
        if (a->name == alias) return a.get();
    return nullptr;
}

// The session is signed on before it joins sessions_, so a refusal leaves the list and current_ as
// they were, and the unique_ptr frees the unused Session.
std::string ScriptState::signOn(const std::string& name, const std::string& user) {
    auto s = std::make_unique<Session>();
    s->name = name;
    s->user = user;
    const KvStatus st = kvSignOn(settings_.site.c_str(), settings_.company.c_str(), user.c_str(),
                                 settings_.password, &s->kv);
    if (st != KV_OK || s->kv == nullptr) {
        std::string why = kvLastSignOnError();
        // Callers treat an empty answer as success, so a refusal with no platform message still
        // gets one that carries the numeric status.
        if (why.empty()) why = "sign-on of " + user + " to " + settings_.company + " refused (status " + std::to_string(st) + ")";
        return why;
    }
    sessions_.push_back(std::move(s));
    // The newly signed-on session becomes current even if another session was current before.
    current_ = sessions_.back().get();
    return {};
}

Session* ScriptState::findSession(const std::string& name) {
    for (auto& s : sessions_)
        if (s->name == name) return s.get();
    return nullptr;
}

std::vector<Message> ScriptState::takeMessages() {
    std::vector<Message> out;
    auto collect = [&](Session& s) {
        const int32_t n = kvErrorCount(s.kv);
        for (int32_t i = 0; i < n; ++i) {
            Message m;
            char text[2048] = {};
            int16_t severity = 0;
            // An entry that cannot be read is skipped, yet it is still cleared below with the
            // others. The severity is read but not kept, and text holds at most 2047 characters
            // plus its terminator.
            if (kvErrorAt(s.kv, i, &m.number, &severity, text, sizeof text, nullptr, 0) != KV_OK) continue;
            m.text = text;
            out.push_back(std::move(m));
        }
        kvErrorClear(s.kv);
    };
    // The current session is collected first, then the others in the order they signed on, each
    // exactly once.
    if (current_) collect(*current_);
    for (auto& s : sessions_)
        if (s.get() != current_) collect(*s);
    return out;
}

// The instance is closed before its view binding is released, and both pointers are nulled so the
// alias no longer refers to them.
void closeAlias(Alias& alias) {
    if (alias.instance) viewCloseInstance(alias.view, alias.instance);
    alias.instance = nullptr;
    viewRelease(alias.view);
    alias.view = nullptr;
}

void ScriptState::closeAll() {
    // Latest first: detail views were usually opened after their headers.
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
        Session& s = **it;
        // Aliases close in reverse of their opening order.
        for (auto a = s.aliases.rbegin(); a != s.aliases.rend(); ++a) closeAlias(**a);
        s.aliases.clear();
        // Levels the script began and never ended are rolled back, innermost first.
        int32_t depth = 0;
        // The depth is asked again before each rollback. The loop ends at depth 0, or when either
        // call fails, so a failing rollback cannot loop forever.
        while (dbTransactionState(s.link(), &depth) == KV_OK && depth > 0)
            if (txRollback(s.link(), depth) != KV_OK) break;
        // Sign-off comes last because link() reads through kv.
        kvSignOff(s.kv);
        s.kv = nullptr;
    }
    sessions_.clear();
    current_ = nullptr;
}

}  // namespace lxview
