// The SQL spelling both engines share: identifiers in double quotes (a quote
// inside doubled, so any name is one identifier) and numbered parameters, so
// that a parameter's place never depends on the order in which parts of a
// statement's text were joined.
#pragma once

#include "storage/backend.h"

namespace kv::storage {

class QuotedDialect : public Dialect {
public:
    std::string column(const std::string& name) const override { return quoted(name); }
    std::string table(const std::string& name) const override { return quoted(name); }
    // prefix followed by index + 1: "?3" on SQLite, "$3" on PostgreSQL.
    std::string placeholder(std::size_t index) const override {
        std::string out(1, prefix_);
        out += std::to_string(index + 1);
        return out;
    }

protected:
    explicit QuotedDialect(char placeholderPrefix) : prefix_(placeholderPrefix) {}
    static std::string quoted(const std::string& name) {
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out += '"';
            out += c;
        }
        return out + "\"";
    }

private:
    char prefix_;
};

}  // namespace kv::storage
