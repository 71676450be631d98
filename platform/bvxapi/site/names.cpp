// Checks and stored forms of the names a site keeps (see names.h).
#include "site/names.h"

#include <cctype>
#include <cstring>

namespace kv::site {
namespace {

std::string upper(const std::string& s) {
    std::string out = s;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Checks length and alphabet; `extra` lists the punctuation allowed beside
// letters and digits.
std::optional<std::string> checked(const std::string& raw, const char* what, size_t maxLength,
                                   const char* extra, std::string& why) {
    // Upper-casing happens before the checks, so lower-case input passes, while the reason quotes
    // the raw text.
    std::string s = upper(raw);
    if (s.empty() || s.size() > maxLength) {
        why = std::string(what) + " \"" + raw + "\" must have 1 to " + std::to_string(maxLength) +
              " characters.";
        return std::nullopt;
    }
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        // The c != '\0' test matters because strchr also finds the terminator of `extra`, which
        // would let an embedded NUL through. For example, "ad-min" fails as a user name but passes
        // as a group ID.
        if (!(std::isupper(u) || std::isdigit(u) || (c != '\0' && std::strchr(extra, c)))) {
            why = std::string(what) + " \"" + raw + "\" may contain only letters, digits" +
                  (*extra ? std::string(" and ") + extra : std::string()) + ".";
            return std::nullopt;
        }
    }
    return s;
}

std::optional<std::string> letters(const std::string& raw, const char* what, size_t length,
                                   std::string& why) {
    std::string s = upper(raw);
    // Both the length and every character must pass: "lx" gives "LX", while "l1" and "lxx" fail as
    // application codes.
    bool ok = s.size() == length;
    for (char c : s) ok = ok && std::isupper(static_cast<unsigned char>(c));
    if (!ok) {
        why = std::string(what) + " \"" + raw + "\" must be " + std::to_string(length) +
              " letters.";
        return std::nullopt;
    }
    return s;
}

}  // namespace

std::optional<std::string> normalizeUser(const std::string& name, std::string& why) {
    return checked(name, "The user name", 8, "_", why);
}

std::optional<std::string> normalizeCompany(const std::string& id, std::string& why) {
    return checked(id, "The company ID", 6, "", why);
}

std::optional<std::string> normalizeGroup(const std::string& id, std::string& why) {
    return checked(id, "The group ID", 8, "_-", why);
}

std::optional<std::string> normalizeProfile(const std::string& id, std::string& why) {
    return checked(id, "The profile ID", 8, "_-", why);
}

std::optional<std::string> normalizeResource(const std::string& name, std::string& why) {
    std::string s = upper(name);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    bool ok = !s.empty() && s.size() <= kResourceWidth;
    for (char c : s) ok = ok && std::isgraph(static_cast<unsigned char>(c));
    if (!ok) {
        why = "The resource name \"" + name +
              "\" must have 1 to 10 printable characters without blanks (e.g. LXFBC).";
        return std::nullopt;
    }
    s.resize(kResourceWidth, ' ');
    return s;
}

std::optional<std::string> normalizeApplication(const std::string& app, std::string& why) {
    return letters(app, "The application code", 2, why);
}

std::optional<std::string> normalizeCurrency(const std::string& code, std::string& why) {
    return letters(code, "The currency code", 3, why);
}

std::string padResource(const char* resource) {
    // strnlen reads at most 10 bytes, so unterminated input is safe to read and longer names are
    // cut at 10. A null pointer gives ten blanks, and no case change or check is applied.
    std::string s(resource ? resource : "", resource ? strnlen(resource, kResourceWidth) : 0);
    s.resize(kResourceWidth, ' ');
    return s;
}

}  // namespace kv::site
