// Private files and folders of a site (see private_files.h).
#include "site/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kv::site {
namespace fs = std::filesystem;

namespace {

// Read errno right after the failing call, before any other call can overwrite it.
std::string errnoText() { return std::strerror(errno); }

// Makes a rename or link durable: the folder's entry is synced as well.
void syncFolder(const fs::path& dir) {
    // An empty parent, as for a bare file name, means the current folder. A failed open is
    // ignored, because the rename or link it follows has already taken effect.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string makePrivateFolders(const std::string& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    // Walks upward from the normalized path, collecting each path that does not exist yet until an
    // existing ancestor is met. For example, "a/b/c" with only "a" present collects "a/b/c" and
    // then "a/b". The root test stops at a path that is its own parent.
    for (fs::path p = fs::path(dir).lexically_normal(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    // Creates outermost first, so each mkdir finds its parent. EEXIST is tolerated for a folder
    // that appeared meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return "Cannot create the folder " + it->string() + ": " + errnoText() + ".";
        // mkdir's mode passes through the umask; the folder is the site's alone.
        ::chmod(it->c_str(), kPrivateFolderMode);
    }
    // Also catches a dir that existed from the start but is a file, in which case nothing was
    // created.
    if (!fs::is_directory(dir, ec)) return "The path " + dir + " is not a folder.";
    return "";
}

std::string makePrivateTempFile(const std::string& finalPath, std::string& path) {
    std::string pattern = finalPath + ".new-XXXXXX";
    // mkstemp rewrites the six X's in place, so it needs a writable NUL-terminated copy rather
    // than the string's own data.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());  // mode 0600
    if (fd < 0) return "Cannot create a file beside " + finalPath + ": " + errnoText() + ".";
    ::fchmod(fd, kPrivateFileMode);
    ::close(fd);
    path = buf.data();
    return "";
}

std::string makePrivateFile(const std::string& path) {
    // O_EXCL makes the open fail with EEXIST when anything, a symbolic link included, already has
    // that name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return "Cannot create the file " + path + ": " + errnoText() + ".";
    ::fchmod(fd, kPrivateFileMode);
    ::close(fd);
    return "";
}

std::string makePrivateTempFolder(const std::string& finalPath, std::string& path) {
    std::string pattern = finalPath + ".new-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))  // mode 0700
        return "Cannot create a folder beside " + finalPath + ": " + errnoText() + ".";
    path = buf.data();
    return "";
}

std::string publishFolder(const std::string& tempPath, const std::string& finalPath, bool& exists) {
    exists = false;
    // Unlike rename(), RENAME_NOREPLACE also keeps an existing empty folder.
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE) != 0) {
        // Only EEXIST sets exists, so a caller can tell a name already taken from any other
        // failure.
        if (errno == EEXIST) {
            exists = true;
            return "The folder " + finalPath + " exists already.";
        }
        return "Cannot give " + tempPath + " its name " + finalPath + ": " + errnoText() + ".";
    }
    syncFolder(fs::path(finalPath).parent_path());
    return "";
}

std::string publishFile(const std::string& tempPath, const std::string& finalPath, bool& exists) {
    exists = false;
    // link() never replaces an existing name: of two concurrent builds one wins.
    if (::link(tempPath.c_str(), finalPath.c_str()) != 0) {
        if (errno == EEXIST) {
            exists = true;
            return "The file " + finalPath + " exists already.";
        }
        return "Cannot give " + tempPath + " its name " + finalPath + ": " + errnoText() + ".";
    }
    ::unlink(tempPath.c_str());
    syncFolder(fs::path(finalPath).parent_path());
    return "";
}

void removeDatabaseFiles(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a missing companion file a no-op instead of an exception.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
}

void removeInterruptedBuilds(const std::string& finalPath) {
    const fs::path p(finalPath);
    const std::string prefix = p.filename().string() + ".new-";
    std::error_code ec;
    fs::directory_iterator it(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec), end;
    std::vector<fs::path> stale;
    // Names are collected first and removed afterwards, so the folder is not changed while it is
    // iterated. An iterator error simply ends the scan. For "/d/co.db" the prefix test matches
    // "co.db.new-Ab12Cd" and its "-wal" companion alike, and remove_all handles files and folders.
    for (; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) stale.push_back(it->path());
    for (const auto& s : stale) fs::remove_all(s, ec);
}

}  // namespace kv::site
