// Files and folders of a site hold password hashes, connection strings and
// the companies' books: they are made readable by their owner only (files
// 0600, folders 0700), whatever the umask says.  A database is built under a
// temporary name and published under its final one in one step, so that an
// interrupted build never leaves a half-made database where a program looks.
#ifndef KV_SITE_PRIVATE_FILES_H
#define KV_SITE_PRIVATE_FILES_H

#include <string>

namespace kv::site {

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Creates dir and its missing parents; the folders it creates get 0700.
// Answers "" or why it failed.
std::string makePrivateFolders(const std::string& dir);

// Creates a new empty file with mode 0600 under a fresh temporary name
// beside finalPath ("<finalPath>.new-XXXXXX"); path receives the name.
std::string makePrivateTempFile(const std::string& finalPath, std::string& path);

// Creates the new empty file path with mode 0600; refuses one that exists.
std::string makePrivateFile(const std::string& path);

// Creates a new folder (0700) under a fresh temporary name beside finalPath
// ("<finalPath>.new-XXXXXX"); path receives the name.
std::string makePrivateTempFolder(const std::string& finalPath, std::string& path);

// Gives the finished folder tempPath its final name, unless that exists.
std::string publishFolder(const std::string& tempPath, const std::string& finalPath, bool& exists);

// Gives the finished file tempPath its final name without replacing an
// existing one (exists = true then, and the temporary file is left for the
// caller), and makes the new name durable.
std::string publishFile(const std::string& tempPath, const std::string& finalPath, bool& exists);

// Removes a SQLite database file with its journal, WAL and shared-memory files.
void removeDatabaseFiles(const std::string& path);

// Removes the temporary files and folders that interrupted builds of
// finalPath left ("<finalPath>.new-*" and their companions).
void removeInterruptedBuilds(const std::string& finalPath);

}  // namespace kv::site

#endif
