// Writes the result of one script command, as one JSON object per line or as
// readable text.
//
// JSON form (one line, members in this order, "value" only for the commands
// that answer one: get, exists, dirty, rights, identify):
//   {"line": 12, "command": "get fb FREIGHTNO", "status": 0, "value": "FB1001",
//    "messages": [{"number": 31006, "text": "..."}]}
// "value" is a string for get (the field's text form, see values.h) and for
// identify's texts, a number for exists, dirty, rights and identify's table
// count, and null when the operation failed and wrote nothing usable.
// Strings are escaped for JSON: quotes, backslashes and control characters;
// other bytes pass through as UTF-8, and bytes that are not valid UTF-8
// become U+FFFD so that every line stays valid JSON.
//
// Readable form:
//   12 get fb FREIGHTNO -> 0 "FB1001"
//       31006 text of the message
#ifndef LXVIEW_OUTPUT_H
#define LXVIEW_OUTPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lxview {

struct Message {
    int32_t number = 0;
    std::string text;
};

struct Value {
    enum class Kind { None, Null, Text, Number } kind = Kind::None;
    std::string text;
    int64_t number = 0;

    static Value none() { return {}; }
    static Value null() { return {Kind::Null, {}, 0}; }
    static Value ofText(std::string t) { return {Kind::Text, std::move(t), 0}; }
    static Value ofNumber(int64_t n) { return {Kind::Number, {}, n}; }
};

struct CommandResult {
    int line = 0;
    std::string command;  // the command as written, without surrounding blanks
    int32_t status = 0;
    Value value;
    std::vector<Message> messages;
};

// Whether the command was refused: it answered a stopping status and raised
// a message for it (the end of a browse, 1, 1020 or 1021, raises none).
bool refused(const CommandResult& r);

// A JSON string literal for text (with its quotes).
std::string jsonString(const std::string& text);

std::string formatJson(const CommandResult& r);
// The readable form, ending with a newline (one line per message more).
std::string formatText(const CommandResult& r);

}  // namespace lxview

#endif
