// Test support for the storage tests: table definitions written as lists,
// records set and read by field name in text, and a fixture with a link on a
// fresh company database: a SQLite file, or a PostgreSQL schema when the run
// is on PostgreSQL (pg_test_schema.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kestav/db.h"
#include "kestav/decimal.h"
#include "storage/field_codec.h"
#include "storage/links.h"
#include "storage/pg_test_schema.h"

namespace kv::storage::test {

// A field as a test writes it: its name, the platform type code, the byte size and, for decimals
// only, the number of decimal places. TableSpec lays the fields out one after another in this
// order.
struct FieldSpec {
    const char* name;
    uint16_t type;
    uint16_t size;
    uint16_t decimals = 0;
};

// A table definition in the platform's record format, fields laid out in order.
class TableSpec {
public:
    // Builds the header, field entries and key words in the layout that dbCreateTable reads.
    // Offsets accumulate, so fields of sizes 24, 30 and 10 start at 0, 24 and 54. Each key becomes
    // a flags word of 0, then its segment count, then its field indexes, so {{0, 1, 2}} gives the
    // words 0, 3, 0, 1, 2.
    TableSpec(const char* name, std::initializer_list<FieldSpec> fields,
              std::initializer_list<std::vector<uint16_t>> keys) {
        // Zeroing first leaves every header member that is not set below at 0. The name is then
        // blank-padded, and copying it with strlen needs the name to fit the field.
        std::memset(&header, 0, sizeof header);
        std::memset(header.name, ' ', sizeof header.name);
        std::memcpy(header.name, name, std::strlen(name));
        uint16_t offset = 0;
        for (const FieldSpec& f : fields) {
            KvFieldEntry e{};
            std::memset(e.name, ' ', sizeof e.name);
            std::memcpy(e.name, f.name, std::strlen(f.name));
            e.offset = offset;
            e.size = f.size;
            e.type = f.type;
            e.decimals = f.decimals;
            entries.push_back(e);
            offset = static_cast<uint16_t>(offset + f.size);
        }
        // This is the total number of segments over all keys. It goes into header.segmentCount,
        // which parseDefinition compares with the keys when it is nonzero.
        uint16_t segments = 0;
        for (const auto& k : keys) {
            keyWords.push_back(0);
            keyWords.push_back(static_cast<uint16_t>(k.size()));
            keyWords.insert(keyWords.end(), k.begin(), k.end());
            segments = static_cast<uint16_t>(segments + k.size());
        }
        header.recordLength = offset;
        header.fieldCount = static_cast<uint16_t>(entries.size());
        header.keyCount = static_cast<uint16_t>(keys.size());
        // parseDefinition refuses kind 2 as a process view table, and 1 passes that check.
        header.kind = 1;
        header.segmentCount = segments;
    }
    // Finds a field by an exact, case-sensitive match on its trimmed name. An unknown name throws
    // std::runtime_error, so a misspelt field fails the test instead of touching other bytes.
    const KvFieldEntry& field(const std::string& name) const {
        for (const KvFieldEntry& e : entries)
            if (trimmed(e.name, sizeof e.name) == name) return e;
        throw std::runtime_error("no field " + name);
    }
    // Only trailing blanks and NULs are dropped, and leading blanks stay.
    static std::string trimmed(const char* p, std::size_t n) {
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
        return std::string(p, n);
    }

    KvTableHeader header;
    std::vector<KvFieldEntry> entries;
    std::vector<uint16_t> keyWords;
};

// A record of a TableSpec, set and read by field name as text.
class Rec {
public:
    // Sizes the buffer from the record length. kvFieldClear then runs on every field, so a field a
    // test never sets holds its cleared value rather than whatever raw zero bytes would mean.
    explicit Rec(const TableSpec& t) : t_(&t), bytes(t.header.recordLength, 0) {
        for (const KvFieldEntry& e : t.entries)
            kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size), at(e));
    }
    // Writes text into a field according to its type and returns *this so calls can be chained.
    // Char is blank-filled and cut to the field size. Real is copied as an 8-byte double. Unsigned
    // is stored low byte first in size bytes, dropping higher bytes. Other types use int16 for a
    // 2-byte field and int32 otherwise, with a truncating cast.
    Rec& set(const std::string& name, const std::string& text) {
        const KvFieldEntry& e = t_->field(name);
        unsigned char* p = at(e);
        switch (e.type) {
        case KV_TYPE_CHAR:
            std::memset(p, ' ', e.size);
            std::memcpy(p, text.data(), std::min<std::size_t>(text.size(), e.size));
            break;
        case KV_TYPE_DATE:
        case KV_TYPE_TIME:
        case KV_TYPE_DECIMAL:
            // Date and time are parsed as decimals too, using the field's decimals, which is 0
            // when a spec gives none. A parse failure throws.
            if (decFromText(p, static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals),
                            text.c_str()) != KV_OK)
                throw std::runtime_error("bad decimal " + text);
            break;
        case KV_TYPE_REAL: {
            double d = std::stod(text);
            std::memcpy(p, &d, 8);
            break;
        }
        case KV_TYPE_UNSIGNED: {
            uint64_t v = std::stoull(text);
            // For example, 258 in a 2-byte field gives the bytes 0x02, 0x01.
            for (int i = 0; i < e.size; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xff);
            break;
        }
        default: {
            long long v = std::stoll(text);
            if (e.size == 2) {
                int16_t x = static_cast<int16_t>(v);
                std::memcpy(p, &x, 2);
            } else {
                int32_t x = static_cast<int32_t>(v);
                std::memcpy(p, &x, 4);
            }
        }
        }
        return *this;
    }
    // Reverses set by type. Char comes back trimmed. Date, time and decimal go through decToText
    // into a 32-byte buffer. Unsigned is read low byte first. Other types are read as int16 or
    // int32 by size.
    std::string get(const std::string& name) const {
        const KvFieldEntry& e = t_->field(name);
        const unsigned char* p = bytes.data() + e.offset;
        switch (e.type) {
        case KV_TYPE_CHAR: return TableSpec::trimmed(reinterpret_cast<const char*>(p), e.size);
        case KV_TYPE_DATE:
        case KV_TYPE_TIME:
        case KV_TYPE_DECIMAL: {
            char buf[32];
            decToText(p, static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals), buf, sizeof buf);
            return buf;
        }
        default: {
            __int128 v = 0;
            if (e.type == KV_TYPE_UNSIGNED) {
                uint64_t u = 0;
                // Rebuilds the value from the highest byte down, so the bytes 0x02, 0x01 read back
                // as 258.
                for (int i = e.size - 1; i >= 0; --i) u = (u << 8) | p[i];
                return std::to_string(u);
            }
            if (e.size == 2) {
                int16_t x;
                std::memcpy(&x, p, 2);
                v = x;
            } else {
                int32_t x;
                std::memcpy(&x, p, 4);
                v = x;
            }
            return std::to_string(static_cast<long long>(v));
        }
        }
    }
    // The raw field bytes, for exact comparisons.
    std::string raw(const std::string& name) const {
        const KvFieldEntry& e = t_->field(name);
        return std::string(reinterpret_cast<const char*>(bytes.data()) + e.offset, e.size);
    }
    // The record bytes, passed to the database calls that read or fill a record.
    void* data() { return bytes.data(); }

    // Rec keeps only a pointer, so its TableSpec must outlive it. The specs below are function
    // statics and meet this.
    const TableSpec* t_;
    std::vector<unsigned char> bytes;

private:
    unsigned char* at(const KvFieldEntry& e) { return bytes.data() + e.offset; }
};

// The freight bill header shape: key FREIGHTNO, a description, the audit fields.
inline const TableSpec& billTable() {
    // Built once on first use and shared by every test. Key 0 is FREIGHTNO alone. The record
    // length is 24+30+10+5+5+8+6 = 88.
    static const TableSpec t("LXFBC",
                             {{"FREIGHTNO", KV_TYPE_CHAR, 24},
                              {"DESC", KV_TYPE_CHAR, 30},
                              {"QTY", KV_TYPE_DECIMAL, 10, 4},
                              {"AUDTDATE", KV_TYPE_DATE, 5},
                              {"AUDTTIME", KV_TYPE_TIME, 5},
                              {"AUDTUSER", KV_TYPE_CHAR, 8},
                              {"AUDTORG", KV_TYPE_CHAR, 6}},
                             {{0}});
    return t;
}

// Lines under a bill and an order, numbered by a decimal(5,0) line number.
inline const TableSpec& lineTable() {
    // Key 0 joins field indexes 0, 1 and 2: FREIGHTNO, PONUMBER and LINENO. The record length is
    // 24+22+5+5+5+8+6+10 = 85.
    static const TableSpec t("LXFBD",
                             {{"FREIGHTNO", KV_TYPE_CHAR, 24},
                              {"PONUMBER", KV_TYPE_CHAR, 22},
                              {"LINENO", KV_TYPE_DECIMAL, 5, 0},
                              {"AUDTDATE", KV_TYPE_DATE, 5},
                              {"AUDTTIME", KV_TYPE_TIME, 5},
                              {"AUDTUSER", KV_TYPE_CHAR, 8},
                              {"AUDTORG", KV_TYPE_CHAR, 6},
                              {"QTY", KV_TYPE_DECIMAL, 10, 4}},
                             {{0, 1, 2}});
    return t;
}

// Each test gets a fresh temporary directory and a first link, link_, opened as ADMIN. Every link
// opened through openLink is listed in links_ and closed in TearDown.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = testBackend();
        // The skip comes before any directory is made, so TearDown then finds dir_ empty and
        // removes nothing.
        if (backend_ == TestBackend::NoServer) GTEST_SKIP() << kNoServerReason;
        // mkdtemp replaces the XXXXXX in place, so tmpl then names the directory it created.
        char tmpl[] = "/tmp/kv-storage-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The directory and file path are set up on PostgreSQL as well, and the directory is
        // removed in TearDown either way.
        path_ = dir_ + "/SAMLTD.db";
        if (onPostgres()) {
            schema_ = std::make_unique<PgTestSchema>();
            // An empty conninfo means the schema could not be made. The assertion ends SetUp and
            // reports the schema's error text.
            ASSERT_FALSE(schema_->conninfo().empty()) << schema_->error();
        }
        link_ = openLink();
    }
    void TearDown() override {
        // Closes the links before the schema is released.
        for (KvLink l : links_) closeLink(l);
        links_.clear();
        schema_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool onPostgres() const { return backend_ == TestBackend::Postgres; }
    // Where another process opens the same company database.
    std::string location() const { return onPostgres() ? schema_->conninfo() : path_; }
    // Failure is an EXPECT, not an ASSERT. The test goes on with the handle, possibly 0, and it is
    // still recorded for TearDown.
    KvLink openLink(const std::string& user = "ADMIN") {
        LinkOwner owner{user, "SAMLTD", "USD", nullptr};
        KvLink l = 0;
        EXPECT_EQ(onPostgres() ? openPostgresLink(schema_->conninfo(), owner, &l) : openSqliteLink(path_, owner, &l),
                  KV_OK)
            << lastOpenError();
        links_.push_back(l);
        return l;
    }
    // Closing a link early and removing it from links_ keeps TearDown from closing it a second
    // time. l must be a handle listed in links_.
    void closeOne(KvLink l) {
        closeLink(l);
        links_.erase(std::find(links_.begin(), links_.end(), l));
    }
    // A zero link means link_. The table is created and then opened, and each failure message
    // carries the link's error text.
    KvFile create(const TableSpec& t, KvLink l = 0) {
        if (!l) l = link_;
        EXPECT_EQ(dbCreateTable(l, &t.header, t.entries.data(), t.keyWords.data()), KV_OK) << errorText(l);
        return open(t, l);
    }
    KvFile open(const TableSpec& t, KvLink l = 0) {
        if (!l) l = link_;
        KvFile f = 0;
        EXPECT_EQ(dbOpenTable(l, &t.header, 0, &f), KV_OK) << errorText(l);
        return f;
    }
    // The text of the link's last error, used in failure messages.
    std::string errorText(KvLink l = 0) {
        KvDbError e{};
        dbLastError(l ? l : link_, &e);
        return e.text;
    }
    TestBackend backend_ = TestBackend::Sqlite;
    std::unique_ptr<PgTestSchema> schema_;
    std::string dir_, path_;
    KvLink link_ = 0;
    std::vector<KvLink> links_;
};

}  // namespace kv::storage::test
