// The schema of a site's system database, version 1.
#ifndef KV_SITE_SITE_SCHEMA_H
#define KV_SITE_SITE_SCHEMA_H

namespace kv::site {

inline constexpr int kSiteSchemaVersion = 1;

// Creates every table of the system database (run once, inside the creating
// transaction).
extern const char* const kSiteSchema;

}  // namespace kv::site

#endif
