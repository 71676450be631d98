// The PostgreSQL backend: one libpq connection to one company database (or
// schema, by the connection string's options).
#pragma once

#include <memory>
#include <string>

#include "storage/backend.h"

namespace kv::storage {

// How long a statement waits for a row lock another session holds before it
// is answered "locked": long enough for another user's save to finish, short
// enough that a user is told soon.
inline constexpr int kPgLockTimeoutMs = 2000;

// Connect with conninfo (libpq keywords or URI).  Null with error filled when
// the server cannot be reached or refuses.
std::unique_ptr<Connection> openPostgresConnection(const std::string& conninfo, BackendError& error);

// postgresConninfoStorable (links.h) is defined with the connection code.

}  // namespace kv::storage
