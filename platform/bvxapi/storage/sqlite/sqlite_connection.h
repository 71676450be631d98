// The SQLite backend: one connection to one company database file.
#pragma once

#include <memory>
#include <string>

#include "storage/backend.h"

namespace kv::storage {

// Open (creating when missing) the database file at path, with a busy
// timeout so that a second connection waits for a writer instead of failing
// at once; its configure() then sets the WAL journal and synchronous FULL.
// Null with error filled on failure.  create = false: the file must exist.
std::unique_ptr<Connection> openSqliteConnection(const std::string& path, bool create, BackendError& error);

}  // namespace kv::storage
