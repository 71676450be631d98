// A table's definition as the storage code uses it: parsed from the
// platform's definition records (view.h: 24-byte header, 18-byte field
// entries, key words), checked, and turned into the SQL of its operations.
//
// SQL layout of a table: one table named by the trimmed table name, one
// column per field named by the trimmed field name, the hidden column
// kv_revision (never a field name: field names have at most 10 characters),
// key 0 as the primary key and a unique index "<table>_key<n>" per other key.
#pragma once

#include <string>
#include <vector>

#include "kestav/view.h"
#include "storage/backend.h"
#include "storage/field_codec.h"

namespace kv::storage {

inline constexpr const char* kRevisionColumn = "kv_revision";

struct KeyDef {
    std::vector<int> segments;  // indexes into TableDef::fields
};

struct TableDef {
    std::string name;  // trimmed table name
    KvTableHeader header{};
    std::vector<KvFieldEntry> rawFields;
    std::vector<uint16_t> rawKeys;
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    // Audit fields, -1 where the table has none.
    int auditDate = -1, auditTime = -1, auditUser = -1, auditOrg = -1;

    uint16_t recordLength() const { return header.recordLength; }

    // SQL of the record operations (made by buildSql).  Placeholders: the
    // fields in order, then the key segments, then the revision.
    std::string columnList;                // every field column, then kv_revision
    std::string sqlInsert;                 // fields (see insertAnswersRow)
    bool insertAnswersRow = false;         // sqlInsert answers a row, none for a duplicate
    std::string sqlUpdate;                 // fields, key-0 segments; RETURNING the new revision
    std::string sqlUpdateChecked;          // ... and the revision read before
    std::string sqlDelete;                 // key-0 segments; RETURNING the revision
    std::vector<std::string> sqlSelectByKey;  // per key: key segments
    std::vector<std::string> sqlSelectByKeyLock;  // ... locking the row (Dialect::rowLockClause)
    std::vector<std::string> sqlExistsByKey;  // per key: key segments
    std::string sqlCountAll, sqlDeleteAll;
};

// Name of a definition record: trailing blanks and NULs removed.
std::string trimmedName(const char* text, std::size_t size);

// Parse and check a definition.  KV_INVALID_ARGUMENT with message saying what
// is wrong in it.
KvStatus parseDefinition(const KvTableHeader* header, const KvFieldEntry* fields,
                         const uint16_t* keys, TableDef& def, std::string& message);

void buildSql(TableDef& def, const Dialect& dialect);

// The statements that create the table and its indexes.
std::vector<std::string> createTableSql(const TableDef& def, const Dialect& dialect);
std::string dropTableSql(const TableDef& def, const Dialect& dialect);

// "FB1001, PO1, 1": the values of a key's segments in record, for messages.
std::string keyText(const TableDef& def, int key, const unsigned char* record);

}  // namespace kv::storage
