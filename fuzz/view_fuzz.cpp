// Fuzz target: the call block entry of the module's views (rotoEntry) with
// random operations, field numbers, sizes and values, on the views of one
// family (freight bills LX0300/LX0301/LX0302, or item rates LX0200/LX0303),
// composed as the entry screen composes them or left alone, on a temporary
// company.  The caller keeps the call block's contract (buffers as large as
// the sizes it gives); everything else is the input's to choose.  A view
// must answer a status to whatever comes, never crash, leak or read outside
// what it was given.
//
// Input: [family/compose][open flags] then per operation
// [op][target][number lo][number hi][length][value bytes...].
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kestav/view.h"
#include "temp_company.h"

namespace {

// Every operation on an open instance except Open, Close, Notify (it takes a
// callback), Compose (done by the harness) and the table create and drop,
// which would only end the run's company.
constexpr int32_t kOps[] = {
    KV_OP_COMPOSED_IDS, KV_OP_FIELD_COUNT, KV_OP_FIELD_BY_POSITION, KV_OP_FIELD_ATTRIBUTES, KV_OP_FIELD_TYPE,
    KV_OP_GET, KV_OP_PUT, KV_OP_VERIFY, KV_OP_EXISTS, KV_OP_DIRTY, KV_OP_INIT, KV_OP_READ, KV_OP_INSERT,
    KV_OP_UPDATE, KV_OP_DELETE, KV_OP_BROWSE, KV_OP_FETCH, KV_OP_RIGHTS, KV_OP_ORDER, KV_OP_KEY_COUNT,
    KV_OP_KEY_DESCRIPTION, KV_OP_FIELD_DESCRIPTION, KV_OP_POST, KV_OP_CANCEL, KV_OP_PRESENTATION, KV_OP_GET_LIST,
    KV_OP_PUT_LIST, KV_OP_PROCESS, KV_OP_FETCH_LOCK, KV_OP_READ_LOCK, KV_OP_UNLOCK, KV_OP_INSTANCE_RIGHTS,
    KV_OP_CLASS_CHAIN, KV_OP_RESERVED_10004, KV_OP_FILTER_DELETE, KV_OP_FILTER_FETCH, KV_OP_FILTER_SELECT,
    KV_OP_FILTER_COUNT, KV_OP_REVISION_CANCEL, KV_OP_REVISION_POST, KV_OP_RESERVED_10102,
    KV_OP_REVISION_EXISTS, KV_OP_REVISION_UNPOSTED, KV_OP_TABLE_HANDLES, KV_OP_TABLE_EMPTY,
    KV_OP_RECORD_CLEAR, KV_OP_RECORD_GENERATE, KV_OP_FIELD_EXISTS_DESC, KV_OP_FIELD_EXISTS,
    // Put and the record operations once more: they are what a clerk does most.
    KV_OP_PUT, KV_OP_PUT, KV_OP_INSERT, KV_OP_FETCH, KV_OP_BROWSE};
constexpr std::size_t kOpCount = sizeof kOps / sizeof kOps[0];
constexpr std::size_t kRoom = 4096;  // each buffer of the call block

struct Family {
    const char* ids[3];
    int count;
};
constexpr Family kFamilies[] = {{{"LX0300", "LX0301", "LX0302"}, 3}, {{"LX0200", "LX0303", nullptr}, 2}};

kvfuzz::TempCompany* company = nullptr;
KvBoundView* bound[2][3] = {};

struct Reader {
    const uint8_t* p;
    std::size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    bool more() const { return n > 0; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    company = &kvfuzz::TempCompany::forProcess();
    for (int f = 0; f < 2; ++f)
        for (int v = 0; v < kFamilies[f].count; ++v) bound[f][v] = viewBind(kFamilies[f].ids[v], "LX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const uint8_t choice = in.byte();
    const int f = choice & 1;
    const bool composed = (choice & 2) != 0;
    const uint8_t flagsByte = in.byte();
    // Plain open, or the extended one with prefetch, database filters, no change sets, unvalidated.
    const int32_t flags = (flagsByte & 0x80) ? -1 : ((flagsByte & 0x07) << 6) | ((flagsByte >> 3) & 0x0F);
    const Family& fam = kFamilies[f];
    void* inst[3] = {};
    KvSession* s = company->session();
    for (int v = 0; v < fam.count; ++v)
        if (!bound[f][v] || viewOpen(bound[f][v], s, s->companyLink, flags, &inst[v]) != 0) inst[v] = nullptr;
    auto call = [&](int v, KvCallBlock& b) {
        b.instance = inst[v];
        b.context = s;
        return viewRoto(bound[f][v])(&b, sizeof b);
    };
    if (composed) {
        // Header with child (and parent), as the screen composes them.
        for (int v = 0; v < fam.count; ++v) {
            if (!inst[v]) continue;
            KvComposePair pairs[2] = {};
            auto pair = [&](int w) { return w >= 0 && w < fam.count && inst[w] ? KvComposePair{viewRoto(bound[f][w]), inst[w]} : KvComposePair{}; };
            if (f == 0) {
                if (v == 0) pairs[0] = pair(1);
                if (v == 1) pairs[0] = pair(0), pairs[1] = pair(2);
                if (v == 2) pairs[0] = pair(1);
            } else {
                pairs[0] = pair(v == 0 ? 1 : 0);
            }
            KvCallBlock b{};
            b.op = KV_OP_COMPOSE;
            b.data = pairs;
            call(v, b);
        }
    }
    alignas(16) static unsigned char d1[kRoom + 1], d2[kRoom], d3[kRoom];
    for (int step = 0; step < 64 && in.more(); ++step) {
        const int32_t op = kOps[in.byte() % kOpCount];
        const int v = in.byte() % fam.count;
        const int16_t number = static_cast<int16_t>(in.byte() | in.byte() << 8);
        const std::size_t len = in.byte();
        std::memset(d1, 0, sizeof d1);
        std::memset(d2, 0, sizeof d2);
        std::memset(d3, 0, sizeof d3);
        for (std::size_t i = 0; i < len; ++i) d1[i] = in.byte();
        if (!inst[v]) continue;
        KvCallBlock b{};
        b.op = op;
        b.number = number;
        b.handle = static_cast<intptr_t>(len);
        b.link = number & 1;
        b.data = d1;
        b.data2 = d2;
        b.data3 = d3;
        if (op == KV_OP_GET_LIST || op == KV_OP_PUT_LIST) {
            // A list of up to 16 fields; their sizes (-99 to 99, a negative
            // one is refused before any field is touched) add up within the
            // value buffer: at most 16 * 99 bytes.
            const int count = static_cast<int>(len % 17);
            auto* fields = reinterpret_cast<int32_t*>(d2);
            auto* sizes = reinterpret_cast<int16_t*>(d2 + 128);
            for (int i = 0; i < count; ++i) {
                fields[i] = d1[i] % 40;
                sizes[i] = static_cast<int16_t>(static_cast<int8_t>(d1[16 + i]) % 100);
            }
            b.handle = count;
            b.data = fields;
            b.data2 = sizes;
            b.data3 = d3;
        } else if (op == KV_OP_REVISION_UNPOSTED) {
            b.handle = kRoom;  // the entries' room in data
        } else if (op == KV_OP_REVISION_CANCEL || op == KV_OP_REVISION_POST || op == KV_OP_ORDER ||
                   op == KV_OP_FIELD_BY_POSITION || op == KV_OP_KEY_DESCRIPTION || op == KV_OP_FILTER_SELECT) {
            b.handle = static_cast<int8_t>(d1[0]);  // a level, order or position, also out of range
        }
        call(v, b);
        kvErrorClear(s);
    }
    // Closed children first, as the screen does; a pending transaction of
    // the link is the views' own business and ends with their operations.
    for (int v = fam.count - 1; v >= 0; --v)
        if (inst[v]) viewCloseInstance(bound[f][v], inst[v]);
    kvErrorClear(s);
    return 0;
}
