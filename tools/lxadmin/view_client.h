// A view opened from lxadmin the way the platform's UI drives one: bound by
// view ID, opened on a session's company link, and worked through rotoEntry
// call blocks (Init, Read, Put, Insert, Browse, Fetch, ...).  Fields are
// addressed by name or number; values pass as text, converted by the field's
// type:
//   char     the characters (blank padded on put, trailing blanks removed on get)
//   date     YYYYMMDD on put ("0" or "" for no date); YYYY-MM-DD on get ("" for none)
//   time     HHMMSSCC on put; HH:MM:SS on get
//   decimal  "-12.5" on put, refused when it has more decimals than the field
//            keeps (never rounded); on get with exactly the field's decimals
//   int16, int32, unsigned, Boolean   decimal integers
//   real     a number in C notation
// Every step answers the view's status; a stopping one leaves the view's
// messages on the session's error list (printErrors shows them).
#ifndef LXADMIN_VIEW_CLIENT_H
#define LXADMIN_VIEW_CLIENT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav/view.h"

namespace lxadmin {

struct FieldInfo {
    int32_t number = 0;
    std::string name;
    int16_t type = 0, size = 0, decimals = 0;
};

class ViewClient {
public:
    ViewClient(KvSession* session, const char* viewId);
    ~ViewClient();
    ViewClient(const ViewClient&) = delete;
    ViewClient& operator=(const ViewClient&) = delete;

    // False when the view could not be bound or opened; why() says why.
    bool ok() const { return instance_ != nullptr; }
    const std::string& why() const { return why_; }
    const std::string& viewId() const { return viewId_; }

    KvStatus op(int32_t code, int32_t number = 0, intptr_t handle = 0, void* data = nullptr,
                void* data2 = nullptr, uint32_t link = 0);
    KvStatus init() { return op(KV_OP_INIT); }
    KvStatus read() { return op(KV_OP_READ); }
    KvStatus insert() { return op(KV_OP_INSERT); }
    KvStatus update() { return op(KV_OP_UPDATE); }
    KvStatus process() { return op(KV_OP_PROCESS); }
    KvStatus order(int32_t key) { return op(KV_OP_ORDER, 0, key); }
    KvStatus browse(const std::string& filter, bool ascending = true);
    // The next record of the browse: true while one was reached; a failure
    // other than the end of the range is left in status.
    bool fetch(KvStatus& status);
    // Compose with the views of slots in order (null: an empty slot).
    KvStatus compose(const std::vector<const ViewClient*>& slots);

    // Fields: by name (any case) or by number; null / empty when unknown.
    const FieldInfo* field(const std::string& name);
    const FieldInfo* field(int32_t number);
    const std::vector<FieldInfo>& fields();

    // Put text into a field (verified by the view unless verify is false).
    // A value that does not fit the field's type answers KV_INVALID_ARGUMENT
    // with the reason in why().
    KvStatus put(const std::string& name, const std::string& text, bool verify = true);
    KvStatus put(int32_t number, const std::string& text, bool verify = true);
    // The field's value as text; status receives the view's answer.
    std::string get(const std::string& name, KvStatus* status = nullptr);
    std::string get(int32_t number, KvStatus* status = nullptr);

private:
    KvStatus putField(const FieldInfo* f, const std::string& label, const std::string& text, bool verify);
    std::string getField(const FieldInfo* f, KvStatus* status);
    void loadFields();

    KvSession* session_;
    std::string viewId_;
    KvBoundView* bound_ = nullptr;
    void* instance_ = nullptr;
    std::string why_;
    bool loaded_ = false;
    std::vector<FieldInfo> fields_;
    std::map<std::string, size_t> byName_;
    std::map<int32_t, size_t> byNumber_;
};

// The messages on the session's error list, one "lxadmin: SOURCE NUMBER: TEXT"
// line each on standard error; the list is cleared.
void printErrors(KvSession* session);
// The same messages as one text ("; " between them), the list cleared.
std::string takeErrors(KvSession* session);

}  // namespace lxadmin

#endif
