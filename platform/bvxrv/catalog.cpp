// Parsing of the view catalog and the choice of its folder (see catalog.h for
// the format).
#include "catalog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace kv::rv {
namespace {

constexpr std::string_view kBlanks = " \t\r";

// Split a line (comment already removed) into blank-separated words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
        size_t end = line.find_first_of(kBlanks, pos);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Why a library file name may not be used, or empty when it may.  The catalog
// names files inside its own folder only, so that a catalog cannot make the
// runtime load an arbitrary library elsewhere on the machine.
std::string libraryFileProblem(std::string_view file) {
    const std::filesystem::path path{std::string(file)};
    if (path.is_absolute()) return "the library file must be relative to the catalog's folder";
    for (const auto& part : path) {
        if (part == "..") return "the library file may not leave the catalog's folder (\"..\")";
    }
    return {};
}

}  // namespace

const CatalogEntry* Catalog::find(std::string_view viewId) const {
    for (const auto& e : entries) {
        if (e.viewId == viewId) return &e;
    }
    return nullptr;
}

Catalog parseCatalog(std::string_view text) {
    Catalog catalog;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;
        if (w.size() != 2) {
            catalog.problems.push_back({lineNumber, "expected \"VIEWID LIBRARYFILE\""});
            continue;
        }
        if (std::string why = libraryFileProblem(w[1]); !why.empty()) {
            catalog.problems.push_back({lineNumber, why});
            continue;
        }
        if (catalog.find(w[0]) != nullptr) continue;  // the first line of an ID counts
        catalog.entries.push_back({std::string(w[0]), std::string(w[1]), lineNumber});
    }
    return catalog;
}

std::string catalogFolder() {
    if (const char* env = std::getenv("KESTAV_VIEWS"); env != nullptr && env[0] != '\0') return env;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&catalogFolder), &info) != 0 && info.dli_fname != nullptr) {
        return std::filesystem::path(info.dli_fname).parent_path().string();
    }
    return ".";
}

}  // namespace kv::rv
