// The forms of the names a site keeps, and their checks: user names, company
// IDs, security group IDs, resource names, application codes and currency
// codes.  Each normalizer answers the stored form (upper case, resource names
// blank padded to 10) or an empty optional with the reason in `why`.
//
//   user name      1..8 of A-Z 0-9 _        "admin" -> "ADMIN"
//   company ID     1..6 of A-Z 0-9          "samltd" -> "SAMLTD"
//   group ID       1..8 of A-Z 0-9 _ -
//   profile ID     1..8 of A-Z 0-9 _ -       (customization profiles)
//   resource name  1..10 printable, no blank inside, padded: "LXFBC" -> "LXFBC     "
//   application    2 letters                "lx" -> "LX"
//   currency       3 letters                "usd" -> "USD"
#ifndef KV_SITE_NAMES_H
#define KV_SITE_NAMES_H

#include <optional>
#include <string>

namespace kv::site {

inline constexpr const char* kAdminUser = "ADMIN";
inline constexpr size_t kResourceWidth = 10;

std::optional<std::string> normalizeUser(const std::string& name, std::string& why);
std::optional<std::string> normalizeCompany(const std::string& id, std::string& why);
std::optional<std::string> normalizeGroup(const std::string& id, std::string& why);
std::optional<std::string> normalizeProfile(const std::string& id, std::string& why);
std::optional<std::string> normalizeResource(const std::string& name, std::string& why);
std::optional<std::string> normalizeApplication(const std::string& app, std::string& why);
std::optional<std::string> normalizeCurrency(const std::string& code, std::string& why);

// A resource name as a caller passes it (padded or shorter, possibly without
// NUL within 10 bytes) in its 10-character padded form.
std::string padResource(const char* resource);

}  // namespace kv::site

#endif
