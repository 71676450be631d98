// What an lxview script has open: its sessions (each a signed-on user with
// its own database link), the view instances each session opened under an
// alias, and the field names and types learned from them.  Everything is
// closed when the state ends, whichever way the script ended.
#ifndef LXVIEW_SCRIPT_STATE_H
#define LXVIEW_SCRIPT_STATE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestav/rv.h"
#include "kestav/session.h"
#include "output.h"
#include "values.h"

namespace lxview {

// An open view instance of a session.
struct Alias {
    uint64_t serial = 0;  // unique per open, so a reused alias name is a new alias
    std::string name;
    std::string viewId;
    KvBoundView* view = nullptr;
    void* instance = nullptr;
    // The aliases handed to this instance by its last compose: the instance
    // keeps their instances, so none of them may be closed while it is used.
    std::vector<std::pair<uint64_t, std::string>> composedWith;
    bool namesLoaded = false;
    std::map<std::string, int32_t> fieldsByName;  // upper-case name -> field number
    std::map<int32_t, FieldType> types;           // learned with op 7

    KvStatus call(KvCallBlock& block) const;
};

struct Session {
    std::string name;
    std::string user;
    KvSession* kv = nullptr;
    std::vector<std::unique_ptr<Alias>> aliases;  // in the order they were opened

    Alias* find(const std::string& alias);
    KvLink link() const { return kv->companyLink; }
};

struct Settings {
    std::string site;
    std::string company;
    std::string user = "ADMIN";
    const char* password = nullptr;  // from KESTAV_PASSWORD, never the command line
};

class ScriptState {
public:
    explicit ScriptState(Settings settings) : settings_(std::move(settings)) {}
    ~ScriptState() { closeAll(); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    // Signs user on as session name and makes it current.  Answers the
    // refusal's reason, empty on success.
    std::string signOn(const std::string& name, const std::string& user);
    Session* findSession(const std::string& name);
    void makeCurrent(Session* s) { current_ = s; }
    Session& current() { return *current_; }

    uint64_t nextSerial() { return ++serial_; }

    // The messages the sessions collected since the last call, in order,
    // current session first; the error lists are cleared.
    std::vector<Message> takeMessages();

    // Closes every instance, rolls back open transactions, signs every session off.
    void closeAll();

private:
    Settings settings_;
    std::vector<std::unique_ptr<Session>> sessions_;
    Session* current_ = nullptr;
    uint64_t serial_ = 0;
};

// Closes an alias's instance and releases its view binding.
void closeAlias(Alias& alias);

}  // namespace lxview

#endif
