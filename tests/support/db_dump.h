// Every table of a SQLite database as text, rows in rowid order: what tests
// compare to show that nothing was written.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

// Opens the file read-only and dumps every table. When the file cannot be opened, it returns
// "cannot open <path>" instead of a dump.
inline std::string dumpDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::ostringstream out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle in db, so it is closed here too.
        sqlite3_close(db);
        return "cannot open " + file.string();
    }
    std::vector<std::string> tables;
    sqlite3_stmt* q = nullptr;
    // Table names are sorted, so two databases with equal contents give the same text whatever
    // order their tables were created in.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    for (const std::string& t : tables) {
        out << "== " << t << "\n";
        const std::string sql = "SELECT * FROM \"" + t + "\" ORDER BY rowid";
        // A table whose query cannot be prepared keeps its "==" header but lists no rows.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(q) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                const void* bytes = sqlite3_column_blob(q, c);
                // Each value is written as raw bytes, using its byte count and followed by '|'.
                // Text holding zero bytes is kept whole, and NULL prints as nothing.
                out << std::string(static_cast<const char*>(bytes ? bytes : ""), sqlite3_column_bytes(q, c)) << '|';
            }
            out << "\n";
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out.str();
}

}  // namespace kvtest
