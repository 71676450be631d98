// appDataOpen, appDataWrite, appDataClose and the listing of activation
// records (table layout in appdata.h).
#include "site/appdata.h"

#include <cstring>
#include <ctime>

#include "kestav/db.h"
#include "kestav/decimal.h"
#include "site/session_state.h"

// A handle pairing the link with the open activation table. It is allocated by appDataOpen and
// deleted by appDataClose.
struct KvAppData {
    KvLink link = 0;
    KvFile file = 0;
};

namespace kv::site {
namespace {

constexpr uint16_t kRecordLength = 36;
// Byte offsets into the 36-byte record, matching the kFields entries for APPID, DATALEVEL,
// VERSION, DATEWRIT and AUDTUSER.
constexpr size_t kAppId = 0, kDataLevel = 2, kVersion = 4, kDateWritten = 7, kAuditUser = 22;
// The shortest caller record: application code, data level and version.
constexpr int16_t kMinRecord = 12;

const KvTableHeader kHeader = {{'K', 'V', 'A', 'P', 'P', 'S', ' ', ' '}, kRecordLength, 8, 1, 1, 1, {}};

// The eight field entries tile the record exactly: the last one starts at 30 and is 6 bytes long,
// ending at 36.
const KvFieldEntry kFields[] = {
    {{'A', 'P', 'P', 'I', 'D', ' ', ' ', ' ', ' ', ' '}, 0, 2, KV_TYPE_CHAR, 0},
    {{'D', 'A', 'T', 'A', 'L', 'E', 'V', 'E', 'L', ' '}, 2, 2, KV_TYPE_CHAR, 0},
    {{'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', ' ', ' '}, 4, 3, KV_TYPE_CHAR, 0},
    {{'D', 'A', 'T', 'E', 'W', 'R', 'I', 'T', ' ', ' '}, 7, 5, KV_TYPE_DATE, 0},
    {{'A', 'U', 'D', 'T', 'D', 'A', 'T', 'E', ' ', ' '}, 12, 5, KV_TYPE_DATE, 0},
    {{'A', 'U', 'D', 'T', 'T', 'I', 'M', 'E', ' ', ' '}, 17, 5, KV_TYPE_TIME, 0},
    {{'A', 'U', 'D', 'T', 'U', 'S', 'E', 'R', ' ', ' '}, 22, 8, KV_TYPE_CHAR, 0},
    {{'A', 'U', 'D', 'T', 'O', 'R', 'G', ' ', ' ', ' '}, 30, 6, KV_TYPE_CHAR, 0},
};

// Key 0: APPID.
const uint16_t kKeys[] = {0, 1, 0};

int32_t dateToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are adjusted before being packed into a
    // YYYYMMDD number in local time.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Creates the table only when it is missing and create is set, then opens it again. Every other
// status is returned unchanged.
KvStatus openTable(KvLink link, bool create, KvFile& file) {
    KvStatus st = dbOpenTable(link, &kHeader, 0, &file);
    if (st == KV_TABLE_MISSING && create) {
        st = dbCreateTable(link, &kHeader, kFields, kKeys);
        if (st == KV_OK) st = dbOpenTable(link, &kHeader, 0, &file);
    }
    return st;
}

// Trailing blanks and NULs are stripped, so padded fields come back as their plain text.
std::string field(const unsigned char* record, size_t offset, size_t size) {
    std::string s(reinterpret_cast<const char*>(record) + offset, size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

KvStatus write(KvAppData* data, const unsigned char* source, int16_t size) {
    unsigned char record[kRecordLength] = {};
    std::memcpy(record + kAppId, source, 2);
    std::memcpy(record + kDataLevel, source + 2, 2);
    // The version is the first 3 of the caller record's last 5 bytes. kMinRecord of 12 keeps this
    // at offset 7 or later, past the application code and data level.
    std::memcpy(record + kVersion, source + size - 5, 3);
    const KvSession* session = kvLinkSession(data->link);
    // Uses the session date when the link has a session, otherwise today's local date. The audit
    // fields stay zero.
    KvStatus st = dateFromNumber(session ? session->sessionDate : dateToday(), record + kDateWritten);
    if (st != KV_OK) return st;

    // Writing an application again replaces its record.
    unsigned char stored[kRecordLength] = {};
    // Key 0 is APPID, so only its 2 bytes are needed to look up an existing record.
    std::memcpy(stored, record, 2);
    st = dbRead(data->link, data->file, 0, stored);
    // Inserts when the application is new; any other read failure is returned before updating.
    if (st == KV_NOT_FOUND) return dbInsert(data->link, data->file, record);
    if (st != KV_OK) return st;
    return dbUpdate(data->link, data->file, record);
}

}  // namespace

Outcome listActivations(KvLink link, std::vector<Activation>& out) {
    out.clear();
    KvFile file = 0;
    KvStatus st = openTable(link, false, file);
    // A missing table just means there are no activations, so the list stays empty and the outcome
    // is success.
    if (st == KV_TABLE_MISSING) return {};
    auto failed = [&](KvStatus status) {
        KvDbError error{};
        error.size = sizeof error;
        dbLastError(link, &error);
        // strnlen bounds the error text by its buffer, so a text without a terminating NUL is
        // still read safely.
        return Outcome{status, "The activation records could not be read: " +
                                   std::string(error.text, strnlen(error.text, sizeof error.text))};
    };
    if (st != KV_OK) return failed(st);
    unsigned char record[kRecordLength];
    std::memset(record, ' ', sizeof record);
    for (st = dbBrowseStart(link, file, 0, record, 0, 0, nullptr); st == KV_OK;
         st = dbBrowseNext(link, file, record))
        out.push_back({field(record, kAppId, 2), field(record, kDataLevel, 2),
                       field(record, kVersion, 3), dateToNumber(record + kDateWritten),
                       field(record, kAuditUser, 8)});
    // KV_END_OF_RANGE ends the browse normally. On both paths the browse is ended and the table
    // closed before returning.
    Outcome result = st == KV_END_OF_RANGE ? Outcome{} : failed(st);
    dbBrowseEnd(link, file);
    dbCloseTable(link, file);
    return result;
}

}  // namespace kv::site

using namespace kv::site;

extern "C" KvStatus appDataOpen(KvLink link, KvAppData** out) {
    if (!out) return KV_INVALID_ARGUMENT;
    *out = nullptr;
    return guarded<KvStatus>(KV_MEMORY, [&]() -> KvStatus {
        KvFile file = 0;
        KvStatus st = openTable(link, true, file);
        if (st != KV_OK) return st;
        *out = new KvAppData{link, file};
        return KV_OK;
    });
}

extern "C" KvStatus appDataWrite(KvAppData* data, const void* record, int16_t size) {
    // Records shorter than 12 bytes are rejected, which keeps the offset of size minus 5 inside
    // the caller's record.
    if (!data || !record || size < kMinRecord) return KV_INVALID_ARGUMENT;
    return guarded<KvStatus>(KV_MEMORY, [&] {
        return write(data, static_cast<const unsigned char*>(record), size);
    });
}

extern "C" KvStatus appDataClose(KvAppData* data) {
    // Closing null does nothing and answers KV_OK. Otherwise the handle is deleted even when the
    // close fails, and the close status is returned.
    if (!data) return KV_OK;
    KvStatus st = dbCloseTable(data->link, data->file);
    delete data;
    return st;
}
