// The platform tables of the company services, created through the db.h
// routines on first write, and a small typed record buffer over them.
//
// Table KVCURR, record length 89, key 0 CURID:
//   CURID     char 3    0   currency code
//   AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG   3..26 (stamped by the platform)
//   DESC      char 60  27   description
//   DECIMALS  int16    87   decimals of its amounts, 0..4
//
// Table KVRATE, record length 47, key 0 HOMECUR RATETYPE SOURCECUR EFFDATE:
//   HOMECUR   char 3    0   currency converted into
//   RATETYPE  char 2    3   rate type ("SP")
//   SOURCECUR char 3    5   currency converted from
//   EFFDATE   date 5    8   first day the rate is in force
//   AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG   13..36
//   RATE      decimal 8, 7 decimals   37
//   RATEOPER  int16    45   1 multiply, 2 divide
//
// Table KVCOMP, record length 98, key 0 COMPANYID (one record per database):
//   COMPANYID char 6    0
//   AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG   6..29
//   NAME      char 60  30
//   HOMECUR   char 3   90
//   RATETYPE  char 2   93
//   FUNCCUR   char 3   95
#ifndef KV_COMPANY_COMPANY_TABLES_H
#define KV_COMPANY_COMPANY_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "company/company_store.h"
#include "kestav/db.h"

namespace kv::company {

struct FieldAt {
    uint16_t offset;
    uint16_t size;
};

struct TableSpec {
    KvTableHeader header;
    std::vector<KvFieldEntry> fields;
    std::vector<uint16_t> keys;
    const char* what;  // "currencies", for messages
};

const TableSpec& currencyTable();
const TableSpec& rateTable();
const TableSpec& profileTable();

namespace curr {
inline constexpr FieldAt CURID{0, 3}, DESC{27, 60}, DECIMALS{87, 2};
}
namespace rate {
inline constexpr FieldAt HOMECUR{0, 3}, RATETYPE{3, 2}, SOURCECUR{5, 3}, EFFDATE{8, 5}, RATE{37, 8},
    RATEOPER{45, 2};
}
namespace prof {
inline constexpr FieldAt COMPANYID{0, 6}, NAME{30, 60}, HOMECUR{90, 3}, RATETYPE{93, 2},
    FUNCCUR{95, 3};
}

// A record of a table, every field cleared by its type.
class Row {
public:
    explicit Row(const TableSpec& table);
    unsigned char* data() { return bytes_.data(); }
    std::string text(FieldAt f) const;  // trailing blanks removed
    void setText(FieldAt f, const std::string& value);
    int16_t int16(FieldAt f) const;
    void setInt16(FieldAt f, int16_t value);
    const unsigned char* at(FieldAt f) const { return bytes_.data() + f.offset; }
    unsigned char* at(FieldAt f) { return bytes_.data() + f.offset; }

private:
    std::vector<unsigned char> bytes_;
};

// A table opened on a link for the life of the object.  With create, a
// missing table is created first (inside the caller's transaction).
class OpenTable {
public:
    OpenTable(KvLink link, const TableSpec& table, bool create);
    ~OpenTable();
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    KvStatus status() const { return status_; }
    KvFile file() const { return file_; }

private:
    KvLink link_;
    KvFile file_ = -1;
    KvStatus status_ = KV_OK;
};

// The link's last database failure as an Outcome: "<doing>: <dbLastError text>".
Outcome dbFailure(KvLink link, KvStatus status, const std::string& doing);

// Run body inside its own transaction level on link: committed when it
// answers an ok Outcome, rolled back otherwise.
template <typename Body>
Outcome inTransaction(KvLink link, Body body) {
    int32_t level = 0;
    KvStatus st = txBegin(link, &level);
    if (st != KV_OK) return dbFailure(link, st, "Starting a transaction");
    Outcome o;
    try {
        o = body();
    } catch (...) {
        txRollback(link, level);
        throw;
    }
    if (!o.ok()) {
        txRollback(link, level);
        return o;
    }
    st = txCommit(link, level);
    return st == KV_OK ? o : dbFailure(link, st, "Committing the change");
}

}  // namespace kv::company

#endif
