// Splits one line of an lxview script into tokens.
//
// Line format:
//   - a line that is blank, or whose first non-blank character is '#', holds
//     no command (no tokens);
//   - tokens are separated by blanks (spaces or tabs);
//   - a double quote opens a quoted part that runs to the next unescaped
//     double quote and may hold blanks; inside it \" stands for a quote and
//     \\ for a backslash, any other backslash is kept as it is;
//   - quoted and unquoted parts that touch form one token (ab"c d" is "abc d"),
//     and "" is an empty token.
#ifndef LXVIEW_TOKENIZER_H
#define LXVIEW_TOKENIZER_H

#include <string>
#include <string_view>
#include <vector>

namespace lxview {

struct TokenizeResult {
    std::vector<std::string> tokens;
    std::string error;  // empty when the line was well formed
};

TokenizeResult tokenize(std::string_view line);

}  // namespace lxview

#endif
