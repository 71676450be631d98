// Splits one line of an lxview script into tokens (format in tokenizer.h).
#include "tokenizer.h"

namespace lxview {

namespace {

// Carriage returns and newlines count as blanks, so a line that still carries its line ending
// yields no extra token.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TokenizeResult tokenize(std::string_view line) {
    TokenizeResult result;
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    // A '#' marks a comment only as the first non-blank character. Later in the line it is an
    // ordinary character.
    if (i == line.size() || line[i] == '#') return result;

    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::string token;
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] != '"') {
                token += line[i++];
                continue;
            }
            // open is the quote's zero-based index. The error reports it one-based: a quote at
            // index 4 is column 5.
            const size_t open = i++;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token += line[i++];
                    continue;
                }
                token += c;
            }
            if (!closed) {
                // Tokens already found are dropped, so the caller gets either a full token list or
                // only an error.
                result.tokens.clear();
                result.error = "the quote opened at column " + std::to_string(open + 1) +
                               " is not closed; end the quoted text with \"";
                return result;
            }
        }
        result.tokens.push_back(std::move(token));
    }
    return result;
}

}  // namespace lxview
