// dbCreateTable, dbDropTable, dbOpenTable, dbCloseTable, dbTableInfo: tables
// made from definition records, with their definitions kept in the catalog.
#include <cstring>

#include "kestav/db.h"
#include "storage/api.h"
#include "storage/browse.h"

using namespace kv::storage;

namespace kv::storage {

// Runs the dialect's table query with the name bound to the first parameter, and a row means the
// table exists. On SQLite the name is compared without regard to case. On a failed prepare or
// step, failBackend reports the error and *exists is left unchanged.
KvStatus tableExists(Link& link, const std::string& name, bool* exists) {
    StatementUse st(link.conn().statement(link.dialect().tableExistsQuery()));
    if (!st) return link.failBackend("Looking for table " + name);
    st->bindText(0, name.data(), name.size());
    Step r = st->step();
    if (r == Step::Error) return link.failBackend("Looking for table " + name);
    *exists = r == Step::Row;
    return KV_OK;
}

// link.table returns null with status set when the table cannot be had. The DROP and the removal
// of the stored definition run together inside link.atomically. Only on success does the link
// forget the table and raise generation on the shared TableState. Every handle holding that
// TableState sees the new generation.
KvStatus dropTable(Link& link, const std::string& name) {
    KvStatus status;
    std::shared_ptr<TableState> table = link.table(name, &status);
    if (!table) return status;
    KvStatus s = link.atomically([&]() -> KvStatus {
        if (!link.conn().execute(dropTableSql(*table->def, link.dialect())))
            return link.failBackend("Dropping table " + name);
        return eraseDefinition(link, name);
    });
    if (s == KV_OK) {
        link.forgetTable(name);
        ++table->generation;
        // Prepared statements of the dropped table must not outlive it.
        link.conn().clearStatements();
    }
    return s;
}

}  // namespace kv::storage

namespace {

// A null header gives an empty name.
std::string headerName(const KvTableHeader* header) {
    return header ? trimmedName(header->name, sizeof header->name) : std::string();
}

}  // namespace

// Runs in order: parse and check the definition, refuse a name that already exists with
// KV_TABLE_EXISTS, then run the create statements and store the definition inside link.atomically.
// forgetTable runs whether creation succeeded or failed.
extern "C" KvStatus dbCreateTable(KvLink handle, const KvTableHeader* header,
                                  const KvFieldEntry* fields, const uint16_t* keys) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        TableDef def;
        std::string message;
        if (parseDefinition(header, fields, keys, def, message) != KV_OK)
            return link.fail(KV_INVALID_ARGUMENT, kDefinition, 0, message);
        bool exists = false;
        if (KvStatus s = tableExists(link, def.name, &exists); s != KV_OK) return s;
        if (exists)
            return link.fail(KV_TABLE_EXISTS, kDefinition, 0,
                             "Table " + def.name + " already exists in company " +
                                 link.owner().company + "; drop it first to create it anew.");
        KvStatus s = link.atomically([&]() -> KvStatus {
            for (const std::string& sql : createTableSql(def, link.dialect()))
                if (!link.conn().execute(sql)) return link.failBackend("Creating table " + def.name);
            return storeDefinition(link, def);
        });
        link.forgetTable(def.name);
        return s;
    });
}

extern "C" KvStatus dbDropTable(KvLink handle, const KvTableHeader* header) {
    return withLink(handle, [&](Link& link) -> KvStatus { return dropTable(link, headerName(header)); });
}

extern "C" KvStatus dbOpenTable(KvLink handle, const KvTableHeader* header, int dbFilterMode,
                                KvFile* file) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (!header || !file)
            return link.fail(KV_INVALID_ARGUMENT, kDefinition, 0,
                             "Opening a table needs its header and a place for the handle.");
        const std::string name = headerName(header);
        KvStatus status;
        std::shared_ptr<TableState> table = link.table(name, &status);
        if (!table) return status;
        // The program may know fewer fields and keys than are stored (a newer
        // table), never more; key segments must agree.
        const KvTableHeader& stored = table->def->header;
        // The stored definition may be larger, never smaller. A stored 88-byte, 7-field, 1-key
        // table accepts a 64-byte, 3-field header but refuses a 90-byte one. A header segment
        // count of 0 skips the segment comparison.
        if (header->recordLength > stored.recordLength || header->fieldCount > stored.fieldCount ||
            header->keyCount > stored.keyCount ||
            (header->segmentCount != 0 && header->segmentCount != stored.segmentCount))
            return link.fail(KV_DEFINITION_MISMATCH, kDefinition, 0,
                             "Table " + name + " as stored (record length " +
                                 std::to_string(stored.recordLength) + ", " +
                                 std::to_string(stored.fieldCount) + " fields, " +
                                 std::to_string(stored.keyCount) + " keys) does not match the program's definition (" +
                                 std::to_string(header->recordLength) + ", " +
                                 std::to_string(header->fieldCount) + ", " +
                                 std::to_string(header->keyCount) +
                                 "); recreate the module's tables.");
        OpenTable open;
        open.table = table;
        // Any nonzero mode becomes true.
        open.dbFilterMode = dbFilterMode != 0;
        return link.addFile(std::move(open), file);
    });
}

extern "C" KvStatus dbCloseTable(KvLink handle, KvFile file) {
    // withTable resolves the file handle first, and the open entry is then removed from the link.
    return withTable(handle, file, [&](Link& link, OpenTable&) -> KvStatus {
        link.removeFile(file);
        return KV_OK;
    });
}

extern "C" KvStatus dbTableInfo(KvLink handle, const KvTableHeader* header, KvTableInfo* info) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (!header || !info)
            return link.fail(KV_INVALID_ARGUMENT, kDefinition, 0,
                             "Table information needs the table header and a place for the answer.");
        KvStatus status;
        std::shared_ptr<TableState> table = link.table(headerName(header), &status);
        if (!table) return status;
        const TableDef& def = *table->def;
        std::memset(info, 0, sizeof *info);
        // The name is cut to 8 bytes, and the memset leaves the rest zero. An 8-character name
        // therefore has no terminator.
        std::memcpy(info->name, def.name.data(), def.name.size() < 8 ? def.name.size() : 8);
        info->recordLength = def.header.recordLength;
        info->fieldCount = def.header.fieldCount;
        info->keyCount = def.header.keyCount;
        // The segment count is recomputed from the parsed keys rather than copied from the stored
        // header, where 0 means the count was not given.
        uint16_t segments = 0;
        for (const KeyDef& k : def.keys) segments = static_cast<uint16_t>(segments + k.segments.size());
        info->segmentCount = segments;
        return KV_OK;
    });
}
