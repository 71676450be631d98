// Process of LX0100: create the tables of the module's views for the
// session's company, in a fixed order, with progress shown on a meter, then
// write the module's activation record and its default options record.
// When a view cannot be bound or its tables cannot be created, the tables
// created so far are dropped again in the same order, and the failing status
// is the answer.
//
// Choices made here:
//   - Everything runs in one transaction of the company link: a failure at
//     any step (also the activation record or the options record) or a
//     killed process leaves the database as it was, so no company is ever
//     left with the module's tables but no activation record.
//   - Process with number 1 in the call block completes an activation that
//     an earlier version left half done: tables that exist are kept (with
//     their records), missing ones are created, and the activation record
//     and the default options record are written when missing.
//   - The meter goes up only: it shows 100 when the activation record is
//     written, not the progress counter of the record step (which read 0).
#include <locale.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "instance.h"
#include "kestav/meter.h"

using kv::vt::Instance;

namespace {

struct ModuleView {
    const char* viewId;
    int32_t nameString;
};

constexpr ModuleView kViews[] = {
    {"LX0150", 160}, {"LX0200", 20}, {"LX0300", 60}, {"LX0301", 70}, {"LX0302", 100}, {"LX0303", 150},
};
constexpr int kViewCount = 6;

std::string loadString(KvSession* session, int32_t number) {
    char buf[256];
    buf[0] = 0;
    moduleString(session, "LX", number, buf, sizeof buf);
    return buf;
}

// Lower case, character by character, decoding the text as multi-byte
// characters of the UTF-8 locale.
std::string lowerCase(const std::string& text) {
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!loc) {
        std::string out = text;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    locale_t old = uselocale(loc);
    std::string out;
    std::mbstate_t in{}, outState{};
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        wchar_t wc;
        size_t n = std::mbrtowc(&wc, p, left, &in);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            out += *p;  // not a character of the locale: keep the byte
            ++p;
            --left;
            in = std::mbstate_t{};
            continue;
        }
        char mb[MB_LEN_MAX];
        size_t m = std::wcrtomb(mb, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc))), &outState);
        if (m == static_cast<size_t>(-1)) out.append(p, n);
        else out.append(mb, m);
        p += n;
        left -= n;
    }
    uselocale(old);
    freelocale(loc);
    return out;
}

// The formats are module strings with one text argument ("%s"); the argument
// is put in by hand so that a format never reaches printf.
std::string fillFormat(const std::string& format, const std::string& arg) {
    const size_t at = format.find("%s");
    if (at == std::string::npos) return format + " " + arg;
    return format.substr(0, at) + arg + format.substr(at + 2);
}

std::string displayName(KvSession* session, const ModuleView& v) {
    std::string name = lowerCase(loadString(session, v.nameString));
    return name.empty() ? v.viewId : name;
}

// A company starts with the default options record, so that the rates and
// the freight bill views work at once.
KvStatus insertDefaultOptions(KvBoundView* options, KvSession* session, KvLink link) {
    void* inst = nullptr;
    KvStatus s = viewOpen(options, session, link, -1, &inst);
    if (kv::vt::stops(s)) return s;
    KvCallBlock b{};
    b.instance = inst;
    b.context = session;
    b.op = KV_OP_INIT;
    s = viewOp(viewRoto(options), &b);
    int32_t found = 0;
    if (!kv::vt::stops(s)) {
        b.op = KV_OP_EXISTS;
        b.data = &found;
        s = viewOp(viewRoto(options), &b);
        b.data = nullptr;
    }
    if (!kv::vt::stops(s) && !found) {
        b.op = KV_OP_INSERT;
        s = viewOp(viewRoto(options), &b);
    }
    viewCloseInstance(options, inst);
    return s;
}

// Whether the table of a bound view is in the database already: its
// identifyEntry names the table, and the table opens.
bool tablesPresent(KvBoundView* view, KvSession* session, KvLink link) {
    char names[8 * 4 + 1] = {};
    alignas(8) unsigned char data[16] = {};
    KvCallBlock b{};
    b.op = 6;  // the names of the view's tables, 8 characters each
    b.number = static_cast<int32_t>(sizeof names - 1);
    b.handle = reinterpret_cast<intptr_t>(names);
    b.data = data;
    b.context = session;
    if (kv::vt::stops(static_cast<KvStatus>(viewIdentify(view)(&b, static_cast<int32_t>(sizeof b)) & 0xFFFF)))
        return false;
    bool any = false;
    for (size_t at = 0; at + 8 <= sizeof names - 1 && names[at] && names[at] != ' '; at += 8) {
        KvTableHeader header{};
        std::memcpy(header.name, names + at, sizeof header.name);
        KvFile file = 0;
        if (dbOpenTable(link, &header, 0, &file) != KV_OK) return false;
        dbCloseTable(link, file);
        any = true;
    }
    return any;
}

// The activation record: application, "00", two empty dates, two zero
// words, zero filler, application and version, a zero word: 40 bytes.
void activationRecord(unsigned char* rec) {
    std::memset(rec, 0, 40);
    std::memcpy(rec + 0, "LX", 2);
    std::memcpy(rec + 2, "00", 2);
    std::memcpy(rec + 33, "LX", 2);
    std::memcpy(rec + 35, "55A", 3);
}

}  // namespace

KvStatus lxinitProcess(Instance* inst) {
    KvSession* session = kv::vt::sessionOf(inst);
    const bool complete = inst->call.block && (inst->call.block->number & 1) != 0;
    const std::string title = loadString(session, 0);
    KvMeter* meter = meterOpen(session, title.c_str());
    if (meter) {
        meterPercent(meter, 0);
        meterText(meter, loadString(session, 10801).c_str());
    }
    const std::string perView = loadString(session, 10802);
    KvBoundView* bound[kViewCount] = {};
    bool created[kViewCount] = {};
    int32_t level = 0;
    KvStatus status = txBegin(inst->link, &level);
    if (kv::vt::stops(status)) {
        kv::vt::raiseDbError(inst, status);
        if (meter) meterClose(meter);
        return status;
    }
    for (int i = 0; i < kViewCount; ++i) {
        const ModuleView& v = kViews[i];
        if (meter) meterText(meter, fillFormat(perView, displayName(session, v)).c_str());
        bound[i] = viewBind(v.viewId, "LX");
        if (!bound[i]) {
            raiseMessage(session, "LX", 31009, reinterpret_cast<uintptr_t>(v.viewId), 0, 0);
            status = KV_VIEW_NOT_BOUND;
            break;
        }
        if (!(complete && tablesPresent(bound[i], session, inst->link))) {
            KvStatus s = viewCreateTables(bound[i], session, inst->link);
            if (kv::vt::stops(s)) {
                status = s;
                break;
            }
            created[i] = true;
        }
        if (meter) meterPercent(meter, static_cast<int16_t>((100 * i) / kViewCount));
    }
    if (!kv::vt::stops(status)) {
        KvAppData* data = nullptr;
        KvStatus s = appDataOpen(inst->link, &data);
        if (!kv::vt::stops(s)) {
            unsigned char rec[40];
            activationRecord(rec);
            s = appDataWrite(data, rec, sizeof rec);
            KvStatus c = appDataClose(data);
            if (!kv::vt::stops(s)) s = c;
        }
        if (kv::vt::stops(s)) kv::vt::raiseDbError(inst, s);
        if (!kv::vt::stops(s)) s = insertDefaultOptions(bound[0], session, inst->link);
        if (!kv::vt::stops(s)) {
            s = txCommit(inst->link, level);
            if (kv::vt::stops(s)) kv::vt::raiseDbError(inst, s);
        } else {
            txRollback(inst->link, level);
        }
        status = s;
        if (meter && !kv::vt::stops(s)) {
            meterPercent(meter, 100);
            meterText(meter, (title + " finished").c_str());
        }
    } else {
        const std::string undo = loadString(session, 10803);
        if (meter) meterPercent(meter, 0);
        for (int i = 0; i < kViewCount; ++i) {
            if (!created[i]) continue;
            if (meter) meterText(meter, fillFormat(undo, displayName(session, kViews[i])).c_str());
            viewDropTables(bound[i], session, inst->link);
            created[i] = false;
            if (meter) meterPercent(meter, static_cast<int16_t>((90 * i) / kViewCount));
        }
        // The transaction takes back whatever a drop could not.
        txRollback(inst->link, level);
    }
    for (KvBoundView* b : bound)
        if (b) viewRelease(b);
    if (meter) meterClose(meter);
    return status;
}
