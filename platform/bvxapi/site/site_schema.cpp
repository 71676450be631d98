// The system database of a site (site.db), version 1.
//
//   site_info        key/value facts about the site: schema_version, created
//   users            user name (upper case, <= 8), PBKDF2 parameters and hash
//                    (all NULL for a user without password)
//   companies        company ID, name, home currency, security switch,
//                    backend ("sqlite"; "postgres" later) and location (the
//                    database file relative to the site, or a connection
//                    string without password)
//   sec_groups       security groups, per company
//   group_resources  resources a group holds, per application; resource names
//                    are stored blank padded to 10 characters
//   user_groups      which users belong to which groups of a company
//   profiles         customization profiles and the user each belongs to
//   profile_users    (a user has at most one profile)
//   customizations   hidden controls per profile and UI name
//   user_settings    per-user properties per program (e.g. LX2000 UI_HEIGHT)
#include "site/site_schema.h"

namespace kv::site {

const char* const kSiteSchema = R"sql(
CREATE TABLE site_info (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE users (
  name          TEXT PRIMARY KEY,
  pw_iterations INTEGER,
  pw_salt       BLOB,
  pw_hash       BLOB
);
CREATE TABLE companies (
  id            TEXT PRIMARY KEY,
  name          TEXT NOT NULL,
  home_currency TEXT NOT NULL,
  security      INTEGER NOT NULL DEFAULT 1,
  backend       TEXT NOT NULL DEFAULT 'sqlite',
  location      TEXT NOT NULL
);
CREATE TABLE sec_groups (
  company  TEXT NOT NULL REFERENCES companies(id),
  group_id TEXT NOT NULL,
  PRIMARY KEY (company, group_id)
);
CREATE TABLE group_resources (
  company  TEXT NOT NULL,
  group_id TEXT NOT NULL,
  app      TEXT NOT NULL,
  resource TEXT NOT NULL,
  PRIMARY KEY (company, group_id, app, resource),
  FOREIGN KEY (company, group_id) REFERENCES sec_groups(company, group_id)
);
CREATE TABLE user_groups (
  company   TEXT NOT NULL,
  user_name TEXT NOT NULL REFERENCES users(name),
  group_id  TEXT NOT NULL,
  PRIMARY KEY (company, user_name, group_id),
  FOREIGN KEY (company, group_id) REFERENCES sec_groups(company, group_id)
);
CREATE TABLE profiles (
  profile_id  TEXT PRIMARY KEY,
  description TEXT NOT NULL DEFAULT ''
);
CREATE TABLE profile_users (
  user_name  TEXT PRIMARY KEY REFERENCES users(name),
  profile_id TEXT NOT NULL REFERENCES profiles(profile_id)
);
CREATE TABLE customizations (
  profile_id TEXT NOT NULL REFERENCES profiles(profile_id),
  ui_name    TEXT NOT NULL,
  control    TEXT NOT NULL,
  PRIMARY KEY (profile_id, ui_name, control)
);
CREATE TABLE user_settings (
  user_name TEXT NOT NULL REFERENCES users(name),
  program   TEXT NOT NULL,
  key       TEXT NOT NULL,
  value     TEXT NOT NULL,
  PRIMARY KEY (user_name, program, key)
);
)sql";

}  // namespace kv::site
