// LX0100, the module's initialization: a process view without a table whose
// Process creates the module's tables for a company and records the
// activation (lxinit_process.cpp).  Its one-field record lives only in the
// instance.
#include "../view_rights.h"
#include "view_def.h"

KvStatus lxinitProcess(kv::vt::Instance* inst);

namespace {
using namespace kv::vt;

constexpr FieldSpec kFields[] = {
    {"DUMMY", KV_TYPE_INT16, 2, 0, 851},
};

constexpr Schema kSchema = [] {
    Schema s = makeSchema("LXINIT", 1, kFields, nullptr, 0, 2);
    s.header.segmentCount = 1;
    return s;
}();
static_assert(kSchema.header.recordLength == 26);

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.process = lxinitProcess;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0100", false, Variant::Process, &kSchema, nullptr, 0, 0, 64, nullptr, 0, 0, false,
    kv::views::kActivationRights, 2, kHooks};
