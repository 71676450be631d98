// Writes one command's result as a JSON line or as readable text (formats in output.h).
#include "output.h"

#include <cstdio>

#include "kestav/status.h"

namespace lxview {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8Length(const std::string& s, size_t i) {
    // Reads the byte as unsigned so that the comparisons against 0x80 and above hold.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    // Lead byte 0xC2 is the lowest allowed, which rules out overlong two-byte forms starting with
    // C0 or C1; 0xF4 is the highest lead byte accepted. For C3 A9, n=2 and cp starts at 0x03, then
    // becomes (0x03<<6)|0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the string is not valid.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong three- and four-byte forms: E0 80 80 decodes to 0, which is below 0x800.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// Kind::None appends nothing, so callers check the kind first and add the separator only when
// there is a value.
void appendValue(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Text: out += jsonString(v.text); break;
        case Value::Kind::Number: out += std::to_string(v.number); break;
        case Value::Kind::Null: out += "null"; break;
        case Value::Kind::None: break;
    }
}

}  // namespace

bool refused(const CommandResult& r) { return kvStatusStops(r.status) && !r.messages.empty(); }

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // An invalid byte becomes one U+FFFD and the scan moves on a single byte. The continuation
        // bytes after a bad lead byte are then invalid on their own, so each of them also becomes
        // U+FFFD.
        if (c >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    out += b;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string formatJson(const CommandResult& r) {
    std::string out = "{\"line\": " + std::to_string(r.line) + ", \"command\": " + jsonString(r.command) +
                      ", \"status\": " + std::to_string(r.status);
    // The "value" member is left out entirely for commands that answer none.
    if (r.value.kind != Value::Kind::None) {
        out += ", \"value\": ";
        appendValue(out, r.value);
    }
    out += ", \"messages\": [";
    for (size_t i = 0; i < r.messages.size(); ++i) {
        if (i) out += ", ";
        out += "{\"number\": " + std::to_string(r.messages[i].number) +
               ", \"text\": " + jsonString(r.messages[i].text) + "}";
    }
    out += "]}";
    return out;
}

std::string formatText(const CommandResult& r) {
    // The command text is written as it is, without escaping, and each message follows on its own
    // line, indented four spaces.
    std::string out = std::to_string(r.line) + " " + r.command + " -> " + std::to_string(r.status);
    if (r.value.kind != Value::Kind::None) {
        out += ' ';
        appendValue(out, r.value);
    }
    out += '\n';
    for (const Message& m : r.messages) out += "    " + std::to_string(m.number) + " " + m.text + "\n";
    return out;
}

}  // namespace lxview
