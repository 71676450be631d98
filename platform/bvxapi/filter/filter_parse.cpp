// Recursive-descent parser of the filter language.
//
//   filter   := blank | or
//   or       := and { OR and }                       OR, AND, LIKE, ILIKE, NOT in any case
//   and      := primary { AND primary }              AND binds tighter than OR
//   primary  := '(' or ')' | term
//   term     := FIELD op VALUE
//   FIELD    := letter or '_', then letters, digits, '_' (any case)
//   op       := = | != | <> | < | <= | > | >= | LIKE | NOT LIKE | ILIKE | NOT ILIKE
//   VALUE    := '"' { char | \" | \\ } '"'          quoted string
//             | a run of characters other than blanks, parentheses and '"'
//
// The right-hand side is always a value, even when it spells a keyword.
// Terms are bound to their field while parsing, so the first problem in text
// order is the one reported.  Nested ANDs (and ORs) are flattened into one node.
#include "filter_parse.h"

#include <cctype>
#include <utility>

#include "filter_value.h"
#include "kestav/view.h"

namespace kv::filter {
namespace {

// A name starts with a letter or '_', so a value such as 7 or -1 can never be read as a field
// name.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// Only these four characters separate tokens; any other control character becomes part of an
// unquoted value.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Upper-cases a name for term.name and for messages, so a field written as qty is reported as QTY.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Each Parser reads its text once: pos_ only moves forward through s_, and error_ keeps the
// message of the failure that stopped parsing. The text and the fields must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const KvFilterFields& fields) : s_(text), fields_(fields) {}

    // For blank text, empty is set and root is left untouched. Once an expression has been parsed,
    // anything left over is an error; for example "QTY = 1 BTCHSTTS" fails at BTCHSTTS.
    KvStatus run(Node& root, bool& empty) {
        skip();
        empty = atEnd();
        if (empty) return KV_OK;
        if (KvStatus st = parseOr(root, 0); st != KV_OK) return st;
        skip();
        if (!atEnd()) return fail(KV_FILTER_SYNTAX, pos_, "expected AND, OR or the end of the filter, found " + found());
        return KV_OK;
    }

    const std::string& error() const { return error_; }

private:
    // Positions are reported from 1; at = 0 becomes "position 1".
    KvStatus fail(KvStatus status, std::size_t at, const std::string& what) {
        error_ = "Filter error at position " + std::to_string(at + 1) + ": " + what + ".";
        return status;
    }

    void skip() {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
    }
    bool atEnd() const { return pos_ >= s_.size(); }

    // What stands at the current position, for messages.
    std::string found() const {
        if (atEnd()) return "the end of the filter";
        // A run of name characters is quoted up to 20 of them and anything else as its single
        // character; for example, at the '>' of "QTY>3" this gives '>'.
        std::size_t end = pos_;
        if (isNameChar(s_[end])) {
            while (end < s_.size() && isNameChar(s_[end]) && end - pos_ < 20) ++end;
        } else {
            ++end;
        }
        std::string quoted(1, '\'');
        quoted.append(s_.substr(pos_, end - pos_));
        quoted.push_back('\'');
        return quoted;
    }

    // Consume the keyword kw (any case) when it stands at the current position as a whole word.
    bool keyword(std::string_view kw) {
        // Blanks are skipped even when the keyword turns out not to be there, so a false answer
        // may still move pos_ past them.
        skip();
        if (s_.size() - pos_ < kw.size()) return false;
        for (std::size_t i = 0; i < kw.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(s_[pos_ + i])) != kw[i]) return false;
        // A keyword must end at a word boundary: in "ORDER = 1" the first two letters are not
        // taken as OR.
        if (pos_ + kw.size() < s_.size() && isNameChar(s_[pos_ + kw.size()])) return false;
        pos_ += kw.size();
        return true;
    }

    // Parse items separated by the keyword into node; a single item stays as it is.
    template <typename Item>
    KvStatus parseList(Node& node, Node::Kind kind, std::string_view kw, int depth, Item item) {
        // item is a member function pointer (parseAnd or parsePrimary). When no keyword follows
        // the first item, that item becomes the node itself, with no one-child wrapper.
        Node first;
        if (KvStatus st = (this->*item)(first, depth); st != KV_OK) return st;
        if (!keyword(kw)) {
            node = std::move(first);
            return KV_OK;
        }
        node = Node{};
        node.kind = kind;
        // A child of the same kind is spliced in: "(A=1 AND B=2) AND C=3" gives one And node with
        // three terms.
        auto add = [&node, kind](Node&& child) {
            if (child.kind == kind) {
                for (Node& grandchild : child.children) node.children.push_back(std::move(grandchild));
            } else {
                node.children.push_back(std::move(child));
            }
        };
        add(std::move(first));
        // Each keyword must be followed by an item, so "A=1 AND" fails in parseTerm with "expected
        // a field name or '('".
        do {
            Node next;
            if (KvStatus st = (this->*item)(next, depth); st != KV_OK) return st;
            add(std::move(next));
        } while (keyword(kw));
        return KV_OK;
    }

    // An OR list of AND lists, which is what makes AND bind tighter than OR.
    KvStatus parseOr(Node& node, int depth) {
        return parseList(node, Node::Kind::Or, "OR", depth, &Parser::parseAnd);
    }
    KvStatus parseAnd(Node& node, int depth) {
        return parseList(node, Node::Kind::And, "AND", depth, &Parser::parsePrimary);
    }

    // depth counts only parentheses. Refusing more than kMaxDepth levels bounds the recursion
    // through parseOr, and the error points at the '(' that would exceed it.
    KvStatus parsePrimary(Node& node, int depth) {
        skip();
        if (atEnd() || s_[pos_] != '(') return parseTerm(node);
        const std::size_t open = pos_++;
        if (depth + 1 > kMaxDepth)
            return fail(KV_FILTER_SYNTAX, open, "expected at most " + std::to_string(kMaxDepth) + " levels of parentheses");
        if (KvStatus st = parseOr(node, depth + 1); st != KV_OK) return st;
        skip();
        // The end of the text and a wrong character get separate messages; the first one names
        // where the unclosed '(' stands.
        if (atEnd())
            return fail(KV_FILTER_SYNTAX, pos_, "expected ')' to close the '(' at position " + std::to_string(open + 1));
        if (s_[pos_] != ')') return fail(KV_FILTER_SYNTAX, pos_, "expected AND, OR or ')', found " + found());
        ++pos_;
        return KV_OK;
    }

    // The steps run as bind, operator, pattern check, value, conversion. Each one returns at its
    // first failure, so an unknown field is reported before a bad operator or value.
    KvStatus parseTerm(Node& node) {
        node = Node{};
        Term& term = node.term;
        skip();
        const std::size_t namePos = pos_;
        if (atEnd() || !isNameStart(s_[pos_]))
            return fail(KV_FILTER_SYNTAX, pos_, "expected a field name or '(', found " + found());
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        const std::string written(s_.substr(namePos, pos_ - namePos));
        // The field is looked up by its name as written, while the upper-cased form is stored and
        // used in messages.
        term.name = upper(written);
        if (KvStatus st = bindField(term, written, namePos); st != KV_OK) return st;

        skip();
        const std::size_t opPos = pos_;
        std::string opText;
        if (KvStatus st = parseOperator(term, opText); st != KV_OK) return st;
        // Pattern operators are checked against the field type before the value is read, so this
        // error points at the operator.
        if (isPattern(term.written) && term.type != KV_TYPE_CHAR)
            return fail(KV_FILTER_VALUE, opPos, "expected a character field for " + opText + "; " + term.name + " is not one");

        skip();
        const std::size_t valuePos = pos_;
        if (KvStatus st = parseValue(term, opText); st != KV_OK) return st;
        std::string message;
        // Conversion errors are reported at the start of the value, quoted or not.
        if (KvStatus st = convertValue(term, message); st != KV_OK) return fail(st, valuePos, message);
        return KV_OK;
    }

    // Missing lookup callbacks, field number 0 or a failed type query all count as an unknown
    // field.
    KvStatus bindField(Term& term, const std::string& written, std::size_t at) {
        const std::string unknown = "unknown field '" + term.name + "'; expected a field name of this view";
        if (!fields_.fieldByName || !fields_.fieldType) return fail(KV_FILTER_FIELD, at, unknown);
        term.field = fields_.fieldByName(fields_.user, written.c_str());
        if (term.field == 0 ||
            !fields_.fieldType(fields_.user, term.field, &term.type, &term.size, &term.decimals))
            return fail(KV_FILTER_FIELD, at, unknown);
        // The size limit keeps every field within the kMaxFieldSize stack buffer that evaluateTerm
        // reads it into.
        if (term.size <= 0 || term.size > kMaxFieldSize)
            return fail(KV_FILTER_FIELD, at, "expected a field of 1 to " + std::to_string(kMaxFieldSize) + " bytes; " +
                                                 term.name + " has " + std::to_string(term.size));
        return KV_OK;
    }

    KvStatus parseOperator(Term& term, std::string& opText) {
        struct Symbol {
            std::string_view text;  // as written
            Op op;
        };
        // Two-character operators first, so that "<=" is not read as "<".
        static constexpr Symbol kSymbols[] = {
            {"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne}, {"!=", Op::Ne},
            {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt},
        };
        // Symbols need no word boundary, so "QTY>=40" parses without blanks. Two-character symbols
        // are tried first, so "<>" is not read as "<".
        for (const Symbol& sym : kSymbols) {
            if (s_.substr(pos_).starts_with(sym.text)) {
                term.written = sym.op;
                opText = std::string(sym.text);
                pos_ += sym.text.size();
                return KV_OK;
            }
        }
        auto pattern = [&](Op op, const char* text) {
            term.written = op;
            opText = text;
            return KV_OK;
        };
        if (keyword("LIKE")) return pattern(Op::Like, "LIKE");
        if (keyword("ILIKE")) return pattern(Op::ILike, "ILIKE");
        // NOT is accepted only in front of LIKE or ILIKE; "A NOT = 1" fails here.
        if (keyword("NOT")) {
            if (keyword("LIKE")) return pattern(Op::NotLike, "NOT LIKE");
            if (keyword("ILIKE")) return pattern(Op::NotILike, "NOT ILIKE");
            return fail(KV_FILTER_SYNTAX, pos_, "expected LIKE or ILIKE after NOT, found " + found());
        }
        return fail(KV_FILTER_SYNTAX, pos_,
                    "expected an operator (=, !=, <>, <, <=, >, >=, LIKE, ILIKE, NOT LIKE or NOT ILIKE) after " +
                        term.name + ", found " + found());
    }

    // The right-hand side is never checked for keywords: "A = OR" compares A with the value OR.
    KvStatus parseValue(Term& term, const std::string& opText) {
        if (atEnd() || s_[pos_] == '(' || s_[pos_] == ')')
            return fail(KV_FILTER_SYNTAX, pos_, "expected a value after '" + opText + "'");
        if (s_[pos_] != '"') {
            const std::size_t start = pos_;
            // An unquoted value ends at a blank, a parenthesis or '"'. It cannot be empty, because
            // its first character has already been checked.
            while (pos_ < s_.size() && !isBlank(s_[pos_]) && s_[pos_] != '(' && s_[pos_] != ')' && s_[pos_] != '"')
                ++pos_;
            term.literal.assign(s_.substr(start, pos_ - start));
            term.quoted = false;
            return KV_OK;
        }
        const std::size_t open = pos_++;
        term.quoted = true;
        term.literal.clear();
        while (pos_ < s_.size() && s_[pos_] != '"') {
            if (s_[pos_] == '\\') {
                if (pos_ + 1 >= s_.size() || (s_[pos_ + 1] != '"' && s_[pos_ + 1] != '\\'))
                    return fail(KV_FILTER_SYNTAX, pos_, "expected '\"' or '\\' after '\\' in a string");
                ++pos_;
            }
            term.literal.push_back(s_[pos_++]);
        }
        // An unterminated string is reported at its opening quote rather than at the end of the
        // text.
        if (atEnd())
            return fail(KV_FILTER_SYNTAX, open, "expected a closing '\"' for the string that starts here");
        ++pos_;
        return KV_OK;
    }

    std::string_view s_;
    const KvFilterFields& fields_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// On success error is cleared; root and empty are filled as run leaves them.
KvStatus parseFilter(std::string_view text, const KvFilterFields& fields, Node& root, bool& empty,
                     std::string& error) {
    Parser parser(text, fields);
    KvStatus st = parser.run(root, empty);
    error = st == KV_OK ? std::string() : parser.error();
    return st;
}

}  // namespace kv::filter
