// Loading module strings and messages from their text files (format in
// resources.h).
#include "site/resources.h"

#include <dlfcn.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::site {
namespace fs = std::filesystem;

namespace {

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 't' || next == 'n' || next == '\\') {
                out += next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Application codes and languages become folder names: letters and digits only.
bool safeName(const std::string& s) {
    // Because only letters and digits up to 8 characters pass, names such as "..", "ZZ/.." or an
    // empty string never reach path building.
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string locateRoot() {
    // A variable that is set but empty is treated as unset.
    if (const char* env = std::getenv("KESTAV_RESOURCES"); env && *env) return env;
    Dl_info info{};
    // dladdr gives the file of the loaded object that holds processResources, so the folder beside
    // that library is used. Failing that, the relative "resources" is resolved against the current
    // folder.
    if (dladdr(reinterpret_cast<void*>(&processResources), &info) && info.dli_fname)
        return (fs::path(info.dli_fname).parent_path() / "resources").string();
    return "resources";
}

}  // namespace

ResourceTable parseResourceText(std::string_view text, std::vector<ResourceProblem>* problems) {
    ResourceTable table;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Moving one past the newline ends the loop after a final LF. A last line without LF is
        // still read.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        size_t tab = line.find('\t');
        int32_t number = -1;
        // Without a tab the range is empty, so from_chars fails. The test rejects a missing tab,
        // an empty number, non-digits before the tab ("4 missing tab"), a value past int32 (out of
        // range) and "-5".
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + (tab == line.npos ? 0 : tab), number);
        if (tab == line.npos || tab == 0 || ec != std::errc() || ptr != line.data() + tab ||
            number < 0) {
            if (problems)
                problems->push_back({lineNo, "expected NUMBER<TAB>TEXT: \"" + std::string(line) + "\""});
            continue;
        }
        // Only the first tab splits, so later tabs stay in the text. A repeated number overwrites
        // the earlier entry.
        table[number] = unescape(line.substr(tab + 1));
    }
    return table;
}

std::shared_ptr<const ResourceTable> ResourceCatalog::table(const std::string& app,
                                                            const std::string& language,
                                                            ResourceKind kind) {
    const char* file = kind == ResourceKind::Strings ? "strings.txt" : "messages.txt";
    std::string key = app + "/" + language + "/" + file;
    // The lock is held across the file read, so two threads asking for the same table load it
    // once.
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = tables_.find(key); it != tables_.end()) return it->second;

    auto loaded = std::make_shared<ResourceTable>();
    fs::path path = fs::path(root_) / app / language / file;
    // A file that cannot be opened gives an empty table and reports no problem.
    if (std::ifstream in{path, std::ios::binary}) {
        std::ostringstream content;
        content << in.rdbuf();
        std::vector<ResourceProblem> found;
        *loaded = parseResourceText(content.str(), &found);
        for (const auto& p : found)
            problems_.push_back(path.string() + ":" + std::to_string(p.line) + ": " + p.what);
    }
    // A missing file is remembered as empty, so it is looked for only once.
    tables_.emplace(key, loaded);
    return loaded;
}

std::optional<std::string> ResourceCatalog::lookup(const std::string& app,
                                                   const std::string& language, ResourceKind kind,
                                                   int32_t number) {
    // An unsafe app name gives no answer at all, while an unsafe language is replaced by ENG.
    if (!safeName(app)) return std::nullopt;
    std::string lang = safeName(language) ? language : kDefaultLanguage;
    for (const std::string& l : {lang, std::string(kDefaultLanguage)}) {
        auto t = table(app, l, kind);
        if (auto it = t->find(number); it != t->end()) return it->second;
        // When the requested language already is ENG, the second pass would repeat the first.
        if (l == kDefaultLanguage) break;
    }
    return std::nullopt;
}

std::vector<std::string> ResourceCatalog::problems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hands out a copy taken under the lock, so later loads do not disturb the caller.
    return problems_;
}

ResourceCatalog& processResources() {
    // A function-local static: built on the first call and initialized once even under concurrent
    // first calls. Its root stays fixed for the life of the process.
    static ResourceCatalog catalog(locateRoot());
    return catalog;
}

}  // namespace kv::site
