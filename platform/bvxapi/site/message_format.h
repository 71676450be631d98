// Filling message texts: %1, %2 and %3 in a message are replaced by its
// argument texts (a missing argument by nothing); every other character,
// '%' included, is kept.  A message whose text is missing still gives a
// readable entry: "Message LX 31006 (LXFBD, Vendor)".
#ifndef KV_SITE_MESSAGE_FORMAT_H
#define KV_SITE_MESSAGE_FORMAT_H

#include <array>
#include <cstdint>
#include <string>

namespace kv::site {

using MessageArgs = std::array<std::string, 3>;

std::string fillMessage(const std::string& text, const MessageArgs& args);
std::string missingMessage(const std::string& app, int32_t number, const MessageArgs& args);

}  // namespace kv::site

#endif
