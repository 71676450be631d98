// Views driven from lxadmin through call blocks (see view_client.h), with the
// text forms of field values.
#include "view_client.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "kestav/decimal.h"
#include "storage/text_fit.h"

namespace lxadmin {
namespace {

// Upper-cases through unsigned char, because toupper on a negative char is undefined. Field
// lookups use it so that names match in any case.
std::string upperName(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Skips one leading '+', which from_chars does not accept, and requires the whole text to be
// consumed. "+42" gives 42, while "42x", "" and "+" are refused.
bool parseWhole(const std::string& text, int64_t& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

// Digits after the point, not counting trailing zeros.
int significantDecimals(const std::string& text) {
    // "12.500" gives 1 and "7" gives 0, so trailing zeros never count against the field's
    // decimals.
    const auto point = text.find('.');
    if (point == std::string::npos) return 0;
    std::string digits = text.substr(point + 1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return static_cast<int>(digits.size());
}

// Text to the field's storage; empty answer = done, else why not.
std::string toStorage(const FieldInfo& f, const std::string& text, std::vector<unsigned char>& out) {
    // The buffer is always the field's size (at least one byte) and zero filled, so a type that
    // writes fewer bytes leaves the rest zero.
    out.assign(static_cast<size_t>(f.size > 0 ? f.size : 1), 0);
    int64_t whole = 0;
    switch (f.type) {
    case KV_TYPE_CHAR:
        if (const std::string problem = kv::storage::textIntoField(text, out.data(), f.size); !problem.empty())
            return "\"" + text + "\" does not fit " + f.name + ". " + problem;
        return {};
    case KV_TYPE_DATE:
        // Empty text or "0" stores the no-date value, which fromStorage shows as "".
        if (text.empty() || text == "0") return dateFromNumber(0, out.data()) == KV_OK ? "" : "bad date";
        // dateFromNumber decides which YYYYMMDD numbers are valid dates; text that does not parse,
        // or that it rejects, is refused with the field's name.
        if (!parseWhole(text, whole) || dateFromNumber(static_cast<int32_t>(whole), out.data()) != KV_OK)
            return "\"" + text + "\" is no date YYYYMMDD for " + f.name;
        return {};
    case KV_TYPE_TIME:
        if (!parseWhole(text, whole) || timeFromNumber(static_cast<int32_t>(whole), out.data()) != KV_OK)
            return "\"" + text + "\" is no time HHMMSSCC for " + f.name;
        return {};
    // With 2 decimals, "3.10" passes (one significant decimal), but "3.125" is refused whatever
    // decFromText makes of it.
    case KV_TYPE_DECIMAL:
        // Values are kept exactly: more decimals than the field holds are refused.
        if (decFromText(out.data(), f.size, f.decimals, text.c_str()) != KV_OK ||
            significantDecimals(text) > f.decimals)
            return "\"" + text + "\" does not fit " + f.name + " (a number with at most " +
                   std::to_string(f.decimals) + " decimals)";
        return {};
    case KV_TYPE_REAL: {
        double d = 0;
        // The whole text must parse as a double. from_chars takes no leading '+' or blanks, so
        // "+1.5" and " 1.5" are refused.
        auto r = std::from_chars(text.data(), text.data() + text.size(), d);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return "\"" + text + "\" is no number for " + f.name;
        // Copies at most the field's size, so a field shorter than a double receives only the
        // first bytes of d.
        std::memcpy(out.data(), &d, sizeof d < out.size() ? sizeof d : out.size());
        return {};
    }
    // Boolean shares the 16-bit layout, so it accepts any value from -32768 to 32767, not only 0
    // and 1.
    case KV_TYPE_INT16:
    case KV_TYPE_BOOL:
        if (!parseWhole(text, whole) || whole < INT16_MIN || whole > INT16_MAX)
            return "\"" + text + "\" is no 16-bit whole number for " + f.name;
        {
            const int16_t v = static_cast<int16_t>(whole);
            std::memcpy(out.data(), &v, sizeof v);
        }
        return {};
    case KV_TYPE_INT32:
        if (!parseWhole(text, whole) || whole < INT32_MIN || whole > INT32_MAX)
            return "\"" + text + "\" is no 32-bit whole number for " + f.name;
        {
            const int32_t v = static_cast<int32_t>(whole);
            std::memcpy(out.data(), &v, sizeof v);
        }
        return {};
    case KV_TYPE_UNSIGNED:
        // For fields under 8 bytes, the value must be below 2 to the power of 8 times size; a
        // 2-byte field takes 0 to 65535. An 8-byte field takes any non-negative int64.
        if (!parseWhole(text, whole) || whole < 0 || (f.size < 8 && whole >= (int64_t{1} << (8 * f.size))))
            return "\"" + text + "\" is no unsigned number for " + f.name;
        // Writes the lowest byte first whatever the host order; fromStorage reads the bytes back
        // in the same order.
        for (int16_t i = 0; i < f.size && i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(whole >> (8 * i));
        return {};
    default:
        return f.name + " has a type (" + std::to_string(f.type) + ") that lxadmin cannot write";
    }
}

// The reverse of toStorage, but dates and times come out with dashes and colons, so a get result
// cannot always be fed back to put.
std::string fromStorage(const FieldInfo& f, const unsigned char* v) {
    char buf[40];
    switch (f.type) {
    case KV_TYPE_CHAR: {
        std::string s(reinterpret_cast<const char*>(v), static_cast<size_t>(f.size));
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
        return s;
    }
    case KV_TYPE_DATE: {
        const int32_t d = dateToNumber(v);
        // A zero or negative number means no date and gives "".
        if (d <= 0) return {};
        // The YYYYMMDD number is split by division: the year is d / 10000, the month the middle
        // two digits, and the day the last two.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
        return buf;
    }
    case KV_TYPE_TIME: {
        const int32_t t = timeToNumber(v);
        // The hundredths (the last two digits of HHMMSSCC) are dropped: 13054599 shows as
        // "13:05:45".
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 1000000, t / 10000 % 100, t / 100 % 100);
        return buf;
    }
    case KV_TYPE_DECIMAL:
        // A value decToText cannot render shows as "?" rather than as an error status.
        if (decToText(v, f.size, f.decimals, buf, sizeof buf) != KV_OK) return "?";
        return buf;
    case KV_TYPE_REAL: {
        double d = 0;
        std::memcpy(&d, v, sizeof d);
        // to_chars with no precision gives the shortest text that reads back to the same double.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    case KV_TYPE_INT16:
    case KV_TYPE_BOOL: {
        int16_t i = 0;
        std::memcpy(&i, v, sizeof i);
        return std::to_string(i);
    }
    case KV_TYPE_INT32: {
        int32_t i = 0;
        std::memcpy(&i, v, sizeof i);
        return std::to_string(i);
    }
    case KV_TYPE_UNSIGNED: {
        uint64_t u = 0;
        // Assembles the bytes lowest first, the order toStorage writes.
        for (int16_t i = 0; i < f.size && i < 8; ++i) u |= uint64_t{v[i]} << (8 * i);
        return std::to_string(u);
    }
    default:
        return "?";
    }
}

}  // namespace

// If the bind or the open fails, instance_ stays null, so ok() is false and every op answers
// KV_BAD_HANDLE; why_ then holds the reason.
ViewClient::ViewClient(KvSession* session, const char* viewId) : session_(session), viewId_(viewId) {
    bound_ = viewBind(viewId, "LX");
    if (!bound_) {
        why_ = std::string("The view ") + viewId + " cannot be loaded: " + kvViewBindError();
        return;
    }
    // -1 as the flags argument is the plain open, as lxview's open command also uses.
    KvStatus st = viewOpen(bound_, session, session->companyLink, -1, &instance_);
    if (st != KV_OK || !instance_) {
        instance_ = nullptr;
        // takeErrors clears the session's error list, so the view's messages survive only in why_.
        why_ = std::string("The view ") + viewId + " could not be opened (status " + std::to_string(st) +
               "): " + takeErrors(session);
    }
}

// The instance is closed before its bound view is released. A view that was bound but failed to
// open is still released.
ViewClient::~ViewClient() {
    if (instance_) viewCloseInstance(bound_, instance_);
    if (bound_) viewRelease(bound_);
}

// With no open instance, no call is made. Every block carries the session as context, and the
// arguments left out stay zero.
KvStatus ViewClient::op(int32_t code, int32_t number, intptr_t handle, void* data, void* data2, uint32_t link) {
    if (!instance_) return KV_BAD_HANDLE;
    KvCallBlock b{};
    b.op = code;
    b.instance = instance_;
    b.number = number;
    b.handle = handle;
    b.link = link;
    b.data = data;
    b.data2 = data2;
    b.context = session_;
    return viewOp(viewRoto(bound_), &b);
}

KvStatus ViewClient::browse(const std::string& filter, bool ascending) {
    // The filter text is handed through the block's data pointer, and link carries the direction:
    // 1 for ascending, 0 for descending.
    return op(KV_OP_BROWSE, 0, 0, const_cast<char*>(filter.c_str()), nullptr, ascending ? 1 : 0);
}

bool ViewClient::fetch(KvStatus& status) {
    KvStatus st = op(KV_OP_FETCH);
    // Answers true on KV_OK or on any status that kvStatusStops does not treat as stopping, and
    // then leaves status untouched. On a stop, the end of the browse and a stopped view become
    // KV_OK, so the caller can tell a normal end from a failure.
    if (st == KV_OK || !kvStatusStops(st)) return true;
    status = st == KV_BROWSE_END || st == KV_VIEW_STOPPED ? static_cast<KvStatus>(KV_OK) : st;
    return false;
}

KvStatus ViewClient::compose(const std::vector<const ViewClient*>& slots) {
    std::vector<KvComposePair> pairs;
    for (const ViewClient* v : slots)
        pairs.push_back(v ? KvComposePair{viewRoto(v->bound_), v->instance_} : KvComposePair{});
    return op(KV_OP_COMPOSE, 0, 0, pairs.data());
}

void ViewClient::loadFields() {
    if (loaded_) return;
    // The flag is set before the calls, so a failed field count is not retried and fields() stays
    // empty for this client's life.
    loaded_ = true;
    int16_t count = 0;
    if (op(KV_OP_FIELD_COUNT, 0, 0, &count) != KV_OK) return;
    // Positions run from 1 to count. A field whose name or type cannot be read is skipped, not
    // reported.
    for (int32_t pos = 1; pos <= count; ++pos) {
        // The name arrives in ten characters, not always terminated; strnlen caps it at 10.
        char name[11] = {};
        int32_t number = 0;
        if (op(KV_OP_FIELD_BY_POSITION, 0, pos, name, &number) != KV_OK) continue;
        int16_t type[4] = {};
        if (op(KV_OP_FIELD_TYPE, number, 0, type) != KV_OK) continue;
        std::string n(name, strnlen(name, 10));
        while (!n.empty() && n.back() == ' ') n.pop_back();
        // The maps hold indexes into fields_ rather than pointers, because push_back can move the
        // vector. Loading happens only once, so the pointers that field() hands out afterwards
        // stay valid.
        byName_[upperName(n)] = fields_.size();
        byNumber_[number] = fields_.size();
        // The type call answers type, size and decimals in its first three entries, in FieldInfo's
        // order.
        fields_.push_back({number, n, type[0], type[1], type[2]});
    }
}

const std::vector<FieldInfo>& ViewClient::fields() {
    loadFields();
    return fields_;
}

const FieldInfo* ViewClient::field(const std::string& name) {
    loadFields();
    // Both the stored keys and the lookup are upper-cased, so "amount" and "AMOUNT" find the same
    // field.
    auto it = byName_.find(upperName(name));
    return it == byName_.end() ? nullptr : &fields_[it->second];
}

const FieldInfo* ViewClient::field(int32_t number) {
    loadFields();
    auto it = byNumber_.find(number);
    return it == byNumber_.end() ? nullptr : &fields_[it->second];
}

KvStatus ViewClient::putField(const FieldInfo* f, const std::string& label, const std::string& text, bool verify) {
    if (!f) {
        // The label names the field as the caller gave it, either the name or "number N".
        why_ = "The view " + viewId_ + " has no field " + label + ".";
        return KV_INVALID_ARGUMENT;
    }
    std::vector<unsigned char> value;
    if (std::string bad = toStorage(*f, text, value); !bad.empty()) {
        why_ = bad + " (view " + viewId_ + ").";
        return KV_INVALID_ARGUMENT;
    }
    // handle carries the value's byte length, and link 1 asks the view to verify the value.
    return op(KV_OP_PUT, f->number, static_cast<intptr_t>(value.size()), value.data(), nullptr, verify ? 1 : 0);
}

KvStatus ViewClient::put(const std::string& name, const std::string& text, bool verify) {
    return putField(field(name), name, text, verify);
}

KvStatus ViewClient::put(int32_t number, const std::string& text, bool verify) {
    return putField(field(number), "number " + std::to_string(number), text, verify);
}

std::string ViewClient::getField(const FieldInfo* f, KvStatus* status) {
    if (!f) {
        if (status) *status = KV_INVALID_ARGUMENT;
        return {};
    }
    std::vector<unsigned char> buf(static_cast<size_t>(f->size > 0 ? f->size : 1), 0);
    KvStatus st = op(KV_OP_GET, f->number, static_cast<intptr_t>(buf.size()), buf.data());
    if (status) *status = st;
    // A stopping status answers "", so callers must read status to tell an empty value from a
    // failure.
    return kvStatusStops(st) ? std::string() : fromStorage(*f, buf.data());
}

std::string ViewClient::get(const std::string& name, KvStatus* status) { return getField(field(name), status); }
std::string ViewClient::get(int32_t number, KvStatus* status) { return getField(field(number), status); }

// Reads each entry into fixed buffers (1024 bytes of text, 32 of source) and then clears the list,
// so a second call answers "".
std::string takeErrors(KvSession* session) {
    std::string out;
    for (int32_t i = 0; i < kvErrorCount(session); ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[1024] = {}, source[32] = {};
        kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source);
        if (!out.empty()) out += "; ";
        out += std::string(source) + " " + std::to_string(number) + ": " + text;
    }
    kvErrorClear(session);
    return out;
}

void printErrors(KvSession* session) {
    for (int32_t i = 0; i < kvErrorCount(session); ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[1024] = {}, source[32] = {};
        kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source);
        // One line per entry, with the severity read but not shown; the list is cleared
        // afterwards, as takeErrors does.
        std::cerr << "lxadmin: " << source << " " << number << ": " << text << "\n";
    }
    kvErrorClear(session);
}

}  // namespace lxadmin
