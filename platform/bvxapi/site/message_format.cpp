// Filling %1..%3 of message texts (see message_format.h).
#include "site/message_format.h"

namespace kv::site {

// Only %1 to %3 are replaced. "%1 in %2" with {"A","B",""} gives "A in B", while "%4" and a
// trailing "%" stay as written.
std::string fillMessage(const std::string& text, const MessageArgs& args) {
    std::string out;
    out.reserve(text.size() + 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3') {
            out += args[static_cast<size_t>(text[i + 1] - '1')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty arguments are dropped from the list: {"", "read records", ""} gives "Message LX 31999
// (read records)".
std::string missingMessage(const std::string& app, int32_t number, const MessageArgs& args) {
    std::string out = "Message " + app + " " + std::to_string(number);
    std::string list;
    for (const auto& a : args)
        if (!a.empty()) list += (list.empty() ? "" : ", ") + a;
    if (!list.empty()) out += " (" + list + ")";
    return out;
}

}  // namespace kv::site
