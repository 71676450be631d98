// Fuzz target: the filter language, compiled against a table of every field
// type and evaluated on a record of random bytes.  Besides not crashing,
// the parts a filter is split into must compile again, the normalised text
// must compile to a filter with the same verdict on the record, and the SQL
// rendering must take a parameter for each placeholder it writes.
//
// Input: [record bytes (the table's record length)][filter text...].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filter/filter_sql.h"
#include "kestav/filter.h"
#include "kestav/view.h"

namespace {

KvFieldEntry entry(const char* name, uint16_t type, uint16_t size, uint16_t decimals, uint16_t& offset) {
    KvFieldEntry e{};
    std::memset(e.name, ' ', sizeof e.name);
    std::memcpy(e.name, name, std::strlen(name));
    e.type = type;
    e.size = size;
    e.decimals = decimals;
    e.offset = offset;
    offset = static_cast<uint16_t>(offset + size);
    return e;
}

struct Table {
    std::vector<KvFieldEntry> fields;
    uint16_t length = 0;
    Table() {
        fields = {entry("CODE", KV_TYPE_CHAR, 10, 0, length),      entry("NAME", KV_TYPE_CHAR, 24, 0, length),
                  entry("COUNT8", KV_TYPE_UNSIGNED, 1, 0, length), entry("UNITS", KV_TYPE_UNSIGNED, 4, 0, length),
                  entry("DAY", KV_TYPE_DATE, 5, 0, length),        entry("TIME", KV_TYPE_TIME, 5, 0, length),
                  entry("RATE", KV_TYPE_REAL, 8, 0, length),       entry("AMOUNT", KV_TYPE_DECIMAL, 10, 3, length),
                  entry("SMALL", KV_TYPE_DECIMAL, 2, 1, length),   entry("STATUS", KV_TYPE_INT16, 2, 0, length),
                  entry("QTY", KV_TYPE_INT32, 4, 0, length),       entry("ONHOLD", KV_TYPE_BOOL, 2, 0, length)};
    }
};

class Numbered final : public kv::SqlDialect {
public:
    std::string column(const std::string& name) const override { return "\"" + name + "\""; }
    std::string placeholder(std::size_t index) const override { return "$" + std::to_string(index + 1); }
    std::string patternMatch(const std::string& column, const std::string& placeholder, bool negated) const override {
        return column + (negated ? " NOT LIKE " : " LIKE ") + placeholder;
    }
    bool patternExact(std::string_view pattern) const override { return pattern.find('?') == std::string_view::npos; }
};

// Compiles text; null when it is refused.
KvFilter* compile(kv::TableFilterFields& fields, const char* text) {
    KvFilterFields cb = fields.callbacks();
    KvFilter* f = nullptr;
    return filterCompile(text, &cb, &f) == KV_OK ? f : nullptr;
}

[[noreturn]] void finding(const char* what, const std::string& text) {
    std::fprintf(stderr, "filter fuzz: %s: %s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Table table;
    if (size < table.length) return 0;
    std::vector<unsigned char> record(data, data + table.length);
    const std::string text(reinterpret_cast<const char*>(data) + table.length, size - table.length);
    kv::TableFilterFields fields;
    fields.fields = table.fields.data();
    fields.fieldCount = static_cast<int>(table.fields.size());
    fields.record = record.data();
    KvFilter* f = compile(fields, text.c_str());
    if (!f) return 0;
    const KvStatus verdict = filterMatch(f);
    const int32_t segs[] = {1, 2};
    filterChooseRange(f, segs, 2);
    (void)filterKeyPrefix(f);

    // The normalised text says the same.
    const std::string normal = filterText(f) ? filterText(f) : "";
    if (KvFilter* again = compile(fields, normal.c_str())) {
        const KvStatus second = filterMatch(again);
        if ((verdict == KV_OK) != (second == KV_OK)) finding("the normalised text decides otherwise", normal);
        filterRelease(again);
    } else {
        finding("the normalised text is refused", normal);
    }

    // The split parts compile on their own.
    char* dbPart = nullptr;
    char* residual = nullptr;
    if (filterSplit(f, &dbPart, &residual) == KV_OK) {
        for (const char* part : {dbPart, residual}) {
            if (!part) continue;
            KvFilter* p = compile(fields, part);
            if (!p) finding("a split part is refused", part);
            filterRelease(p);
        }
    }
    std::free(dbPart);  // textFree is the platform's free; the filter component alone has none
    std::free(residual);

    std::vector<kv::SqlParam> params;
    bool whole = false;
    const std::string sql = kv::filterToSql(f, Numbered(), params, &whole);
    std::size_t placeholders = 0;
    for (std::size_t i = 0; i + 1 < sql.size(); ++i)
        if (sql[i] == '$' && sql[i + 1] >= '1' && sql[i + 1] <= '9') ++placeholders;
    if (placeholders > params.size()) finding("more placeholders than parameters", sql);
    filterRelease(f);
    return 0;
}
