// Parsing and checking table definitions, and the SQL of a table's record
// operations (layout in table_def.h).
#include "storage/table_def.h"

#include <cctype>
#include <cstring>
#include <set>

#include "kestav/decimal.h"

namespace kv::storage {

namespace {

// Allowed sizes of each field type; 0 ends a list.
struct TypeRule {
    int16_t type;
    const char* name;   // for messages
    uint16_t sizes[4];  // allowed sizes; {0} = any size from 1
};
// typeRule searches this list in order, and parseDefinition reports any type missing from it as
// unknown. Char and decimal list only {0}: char then takes any size from 1, and decimal's range is
// checked separately in parseDefinition.
constexpr TypeRule kTypeRules[] = {
    {KV_TYPE_CHAR, "char", {0}},
    {KV_TYPE_UNSIGNED, "unsigned", {1, 2, 4, 0}},
    {KV_TYPE_DATE, "date", {5, 0}},
    {KV_TYPE_TIME, "time", {5, 0}},
    {KV_TYPE_REAL, "real", {8, 0}},
    {KV_TYPE_DECIMAL, "decimal", {0}},  // 1..10, checked below
    {KV_TYPE_INT16, "int16", {2, 0}},
    {KV_TYPE_INT32, "int32", {4, 0}},
    {KV_TYPE_BOOL, "bool", {2, 0}},
};

// Null when the type is not listed.
const TypeRule* typeRule(int16_t type) {
    for (const TypeRule& r : kTypeRules)
        if (r.type == type) return &r;
    return nullptr;
}

// Names become quoted identifiers; keeping them to letters, digits and
// underscores keeps them portable between engines.
bool plainName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// Gives the upper-case form used for case-insensitive comparisons of duplicate field names and
// audit field names.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Builds "column = placeholder" for each segment of the key, joined by AND, numbering the
// placeholders from firstParam. For lineTable key 0 with firstParam 8, FREIGHTNO, PONUMBER and
// LINENO take placeholders 8, 9 and 10.
std::string keyCondition(const TableDef& def, const Dialect& d, int key, std::size_t firstParam) {
    std::string sql;
    std::size_t p = firstParam;
    for (int seg : def.keys[static_cast<std::size_t>(key)].segments) {
        if (!sql.empty()) sql += " AND ";
        sql += d.column(def.fields[static_cast<std::size_t>(seg)].name) + " = " + d.placeholder(p++);
    }
    return sql;
}

}  // namespace

// Stops at the first NUL, then drops trailing blanks, so "AB  " followed by a NUL and more bytes
// gives "AB". Unlike the test helper, anything after a NUL is ignored.
std::string trimmedName(const char* text, std::size_t size) {
    std::size_t n = 0;
    while (n < size && text[n] != '\0') ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text, n);
}

// Checks in a fixed order and stops at the first problem with a message. The order is header,
// table name, kind, presence of fields and keys, each field, each key group, then the segment
// total. def is reset first so a reused TableDef carries nothing over. On failure def is left
// partly filled. On success the audit field indexes are set as well.
KvStatus parseDefinition(const KvTableHeader* header, const KvFieldEntry* fields,
                         const uint16_t* keys, TableDef& def, std::string& message) {
    if (!header) {
        message = "No table definition was given.";
        return KV_INVALID_ARGUMENT;
    }
    def = TableDef{};
    def.header = *header;
    def.name = trimmedName(header->name, sizeof header->name);
    const std::string& t = def.name;
    if (!plainName(t)) {
        message = "The table name \"" + t + "\" is not valid: use letters, digits and underscores.";
        return KV_INVALID_ARGUMENT;
    }
    if (header->kind == 2) {
        message = "Table " + t + " belongs to a process view and is never stored.";
        return KV_INVALID_ARGUMENT;
    }
    if (!fields || header->fieldCount == 0 || header->recordLength == 0) {
        message = "The definition of table " + t + " has no fields.";
        return KV_INVALID_ARGUMENT;
    }
    if (!keys || header->keyCount == 0) {
        message = "The definition of table " + t + " has no key; every stored table needs key 0.";
        return KV_INVALID_ARGUMENT;
    }
    std::set<std::string> names;
    for (uint16_t i = 0; i < header->fieldCount; ++i) {
        const KvFieldEntry& e = fields[i];
        FieldDef f;
        f.name = trimmedName(e.name, sizeof e.name);
        f.offset = e.offset;
        f.size = e.size;
        f.type = static_cast<int16_t>(e.type);
        f.decimals = static_cast<int16_t>(e.decimals);
        std::string where = "Field " + std::to_string(i + 1) + " (" + f.name + ") of table " + t;
        // Names are compared in upper case, so "Qty" and "QTY" count as duplicates.
        if (!plainName(f.name) || !names.insert(upper(f.name)).second) {
            message = where + " needs a unique name of letters, digits and underscores.";
            return KV_INVALID_ARGUMENT;
        }
        const TypeRule* rule = typeRule(f.type);
        if (!rule) {
            message = where + " has the unknown type " + std::to_string(e.type) + ".";
            return KV_INVALID_ARGUMENT;
        }
        // Where the rule lists sizes, the size must equal one of them. The s != 0 test keeps the
        // terminating 0 from matching. An empty list, {0}, accepts any size from 1.
        bool sizeOk = f.size > 0;
        if (rule->sizes[0] != 0) {
            sizeOk = false;
            for (uint16_t s : rule->sizes)
                if (s != 0 && s == f.size) sizeOk = true;
        }
        // Decimal replaces the list check with its own range. The size is 1 to KV_DEC_MAX_SIZE
        // bytes, and decimals run from 0 to KV_DEC_MAX_DECIMALS and at most 2 × size − 1. QTY as
        // (10, 4) passes, since 4 ≤ 19.
        if (f.type == KV_TYPE_DECIMAL)
            sizeOk = f.size >= 1 && f.size <= KV_DEC_MAX_SIZE && f.decimals >= 0 &&
                     f.decimals <= KV_DEC_MAX_DECIMALS && f.decimals <= 2 * f.size - 1;
        if (!sizeOk) {
            message = where + ": size " + std::to_string(f.size) + " (decimals " +
                      std::to_string(f.decimals) + ") is not possible for a " + rule->name +
                      " field.";
            return KV_INVALID_ARGUMENT;
        }
        // The sum is taken in 32 bits so it cannot wrap. Offset 65530 with size 10 gives 65540,
        // beyond the length, rather than wrapping to 4.
        if (static_cast<uint32_t>(f.offset) + f.size > header->recordLength) {
            message = where + " ends beyond the record length " +
                      std::to_string(header->recordLength) + ".";
            return KV_INVALID_ARGUMENT;
        }
        def.rawFields.push_back(e);
        def.fields.push_back(std::move(f));
    }
    // Key words: flags, segment count, segment indexes; one group per key.
    const uint16_t* k = keys;
    uint32_t segments = 0;
    for (uint16_t n = 0; n < header->keyCount; ++n) {
        KeyDef key;
        // k[0] is the key's flags word, which is not checked here. k[1] is the segment count, and
        // the field indexes follow it.
        uint16_t count = k[1];
        std::string where = "Key " + std::to_string(n) + " of table " + t;
        if (count == 0) {
            message = where + " has no segments.";
            return KV_INVALID_ARGUMENT;
        }
        std::set<int> seen;
        for (uint16_t s = 0; s < count; ++s) {
            int idx = k[2 + s];
            // Each index must name a field and may appear only once within a key. Different keys
            // may reuse the same field.
            if (idx >= header->fieldCount || !seen.insert(idx).second) {
                message = where + " names field index " + std::to_string(idx) +
                          ", which is not a field of the table or is named twice.";
                return KV_INVALID_ARGUMENT;
            }
            key.segments.push_back(idx);
        }
        segments += count;
        // Copies the key's words as given, from k up to where kvKeyNext places the next group, so
        // rawKeys keeps the caller's encoding.
        def.rawKeys.insert(def.rawKeys.end(), k, kvKeyNext(k));
        def.keys.push_back(std::move(key));
        k = kvKeyNext(k);
    }
    // A header count of 0 is taken as not given and skips this check.
    if (header->segmentCount != 0 && header->segmentCount != segments) {
        message = "The header of table " + t + " counts " + std::to_string(header->segmentCount) +
                  " key segments but its keys have " + std::to_string(segments) + ".";
        return KV_INVALID_ARGUMENT;
    }
    // The audit fields are found by name and stamped only when their type fits.
    struct Audit {
        const char* name;
        int16_t type;
        int* index;
    } audits[] = {{"AUDTDATE", KV_TYPE_DATE, &def.auditDate},
                  {"AUDTTIME", KV_TYPE_TIME, &def.auditTime},
                  {"AUDTUSER", KV_TYPE_CHAR, &def.auditUser},
                  {"AUDTORG", KV_TYPE_CHAR, &def.auditOrg}};
    // An audit field matches only by case-insensitive name and the expected type. An AUDTDATE
    // field of another type leaves auditDate at -1. Upper-case names are unique, so at most one
    // field matches each.
    for (Audit& a : audits)
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            if (upper(def.fields[i].name) == a.name && def.fields[i].type == a.type)
                *a.index = static_cast<int>(i);
    return KV_OK;
}

// Builds every statement text for the definition. The fields take placeholders 0 to n−1 in column
// order. The update's key segments follow from n, and the checked update's revision comes after
// them. For billTable that means fields 0–6, FREIGHTNO 7 and revision 8. Delete, select and exists
// number only their key segments, from 0.
void buildSql(TableDef& def, const Dialect& d) {
    const std::string table = d.table(def.name);
    const std::size_t n = def.fields.size();
    std::string cols, values, sets;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string c = d.column(def.fields[i].name);
        if (i) {
            cols += ", ";
            values += ", ";
            sets += ", ";
        }
        cols += c;
        values += d.placeholder(i);
        sets += c + " = " + d.placeholder(i);
    }
    const std::string rev = d.column(kRevisionColumn);
    // columnList also serves as the select list, so a selected row holds the fields in order with
    // the revision last.
    def.columnList = cols + ", " + rev;
    // Where a failing statement would end the open transaction (PostgreSQL),
    // a duplicate of any unique key inserts nothing and answers no row.
    // Elsewhere the duplicate fails the statement alone, and the plain INSERT
    // saves the engine the work of returning a row for every record.
    def.sqlInsert = "INSERT INTO " + table + " (" + def.columnList + ") VALUES (" + values + ", 1)";
    def.insertAnswersRow = d.failureAbortsTransaction();
    if (def.insertAnswersRow) def.sqlInsert += " ON CONFLICT DO NOTHING RETURNING " + d.column(kRevisionColumn);
    const std::string where0 = keyCondition(def, d, 0, n);
    // The same statement raises the revision by one, and RETURNING then answers the new value.
    const std::string update = "UPDATE " + table + " SET " + sets + ", " + rev + " = " + rev +
                               " + 1 WHERE " + where0;
    def.sqlUpdate = update + " RETURNING " + rev;
    // The checked form matches only while the stored revision equals the one bound after the key
    // segments. A row changed since it was read therefore updates nothing and answers no row.
    def.sqlUpdateChecked = update + " AND " + rev + " = " +
                           d.placeholder(n + def.keys[0].segments.size()) + " RETURNING " + rev;
    // Answers the removed row's revision, and no row when nothing matched key 0.
    def.sqlDelete = "DELETE FROM " + table + " WHERE " + keyCondition(def, d, 0, 0) + " RETURNING " + rev;
    // Clearing the lists means a second buildSql on the same def replaces the statements instead
    // of appending more.
    def.sqlSelectByKey.clear();
    def.sqlSelectByKeyLock.clear();
    def.sqlExistsByKey.clear();
    for (std::size_t k = 0; k < def.keys.size(); ++k) {
        const std::string where = keyCondition(def, d, static_cast<int>(k), 0);
        def.sqlSelectByKey.push_back("SELECT " + def.columnList + " FROM " + table + " WHERE " + where);
        // For SQLite rowLockClause is empty, so both lists hold the same text.
        def.sqlSelectByKeyLock.push_back(def.sqlSelectByKey.back() + d.rowLockClause());
        def.sqlExistsByKey.push_back("SELECT 1 FROM " + table + " WHERE " + where + " LIMIT 1");
    }
    def.sqlCountAll = "SELECT COUNT(*) FROM " + table;
    def.sqlDeleteAll = "DELETE FROM " + table;
}

// The first statement creates every field column and the revision column, with key 0 as the
// primary key. For lineTable that key is PRIMARY KEY (FREIGHTNO, PONUMBER, LINENO). Each further
// key k adds a unique index named "<table>_key<k>", spelt with the dialect's table quoting.
std::vector<std::string> createTableSql(const TableDef& def, const Dialect& d) {
    const std::string table = d.table(def.name);
    std::string sql = "CREATE TABLE " + table + " (";
    for (const FieldDef& f : def.fields) sql += d.column(f.name) + " " + d.columnType(f.type, f.size, f.decimals) + ", ";
    sql += d.column(kRevisionColumn) + " " + d.revisionType() + ", PRIMARY KEY (";
    auto segmentList = [&](const KeyDef& key) {
        std::string s;
        for (int seg : key.segments) {
            if (!s.empty()) s += ", ";
            s += d.column(def.fields[static_cast<std::size_t>(seg)].name);
        }
        return s;
    };
    sql += segmentList(def.keys[0]) + "))";
    std::vector<std::string> out{sql};
    for (std::size_t k = 1; k < def.keys.size(); ++k)
        out.push_back("CREATE UNIQUE INDEX " + d.table(def.name + "_key" + std::to_string(k)) +
                      " ON " + table + " (" + segmentList(def.keys[k]) + ")");
    return out;
}

std::string dropTableSql(const TableDef& def, const Dialect& d) {
    return "DROP TABLE " + d.table(def.name);  // its indexes go with it
}

// Joins the key's segment values with ", " for messages. Char values are trimmed. Date and time go
// through decToText with 0 decimals, and "?" is written if conversion fails.
std::string keyText(const TableDef& def, int key, const unsigned char* record) {
    std::string out;
    for (int seg : def.keys[static_cast<std::size_t>(key)].segments) {
        const FieldDef& f = def.fields[static_cast<std::size_t>(seg)];
        const unsigned char* v = record + f.offset;
        if (!out.empty()) out += ", ";
        switch (f.type) {
        case KV_TYPE_CHAR: out += trimmedName(reinterpret_cast<const char*>(v), f.size); break;
        case KV_TYPE_DATE:
        case KV_TYPE_TIME:
        case KV_TYPE_DECIMAL: {
            char buf[32];
            if (decToText(v, static_cast<int16_t>(f.size),
                          f.type == KV_TYPE_DECIMAL ? f.decimals : int16_t{0}, buf, sizeof buf) ==
                KV_OK)
                out += buf;
            else
                out += "?";
            break;
        }
        default: {
            // Integers of every kind: the stored number.
            int64_t x = 0;
            if (f.type == KV_TYPE_UNSIGNED) {
                uint64_t u = 0;
                // Rebuilds the unsigned value from its highest byte down, as the field is stored
                // low byte first.
                for (int i = f.size - 1; i >= 0; --i) u = (u << 8) | v[i];
                x = static_cast<int64_t>(u);
            } else if (f.size == 2) {
                int16_t s;
                std::memcpy(&s, v, 2);
                x = s;
            } else if (f.size == 4) {
                int32_t s;
                std::memcpy(&s, v, 4);
                x = s;
            } else {
                double dbl;
                std::memcpy(&dbl, v, sizeof dbl);
                out += std::to_string(dbl);
                continue;
            }
            out += std::to_string(x);
        }
        }
    }
    return out;
}

}  // namespace kv::storage
