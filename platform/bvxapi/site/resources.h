// Module strings and messages: the text resources of each application and
// language, resources/<APP>/<LANG>/strings.txt and messages.txt.
//
// File format (UTF-8), one entry per line:
//
//     NUMBER<TAB>TEXT
//
//   - NUMBER is a decimal number 0..2147483647; one TAB separates it from
//     the text, which runs to the end of the line (a trailing CR is dropped).
//   - In TEXT, \t stands for a tab, \n for a line feed and \\ for a
//     backslash; any other backslash is kept as it is.
//   - Lines that are empty or start with '#' are comments.
//   - A later entry with the same number replaces an earlier one.
//   - Messages name their arguments %1, %2 and %3.
//
// Lines that do not follow the format are skipped and reported as problems
// (the tests check that the shipped files have none).
//
// Where the files are: the folder named by KESTAV_RESOURCES when it is set,
// else the folder "resources" beside libbvxapi.so.  Each application and
// language is read once per process; a text missing in the session's
// language is taken from ENG.
#ifndef KV_SITE_RESOURCES_H
#define KV_SITE_RESOURCES_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv::site {

inline constexpr const char* kDefaultLanguage = "ENG";

struct ResourceProblem {
    int line = 0;
    std::string what;
};

using ResourceTable = std::unordered_map<int32_t, std::string>;

ResourceTable parseResourceText(std::string_view text, std::vector<ResourceProblem>* problems);

enum class ResourceKind { Strings, Messages };

class ResourceCatalog {
public:
    explicit ResourceCatalog(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    // The text of number, in language or else in ENG; none when neither has it.
    std::optional<std::string> lookup(const std::string& app, const std::string& language,
                                      ResourceKind kind, int32_t number);
    // Problems met while loading the files read so far.
    std::vector<std::string> problems() const;

private:
    std::shared_ptr<const ResourceTable> table(const std::string& app, const std::string& language,
                                               ResourceKind kind);

    std::string root_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const ResourceTable>> tables_;
    std::vector<std::string> problems_;
};

// The catalog of this process, at the place described above.
ResourceCatalog& processResources();

}  // namespace kv::site

#endif
