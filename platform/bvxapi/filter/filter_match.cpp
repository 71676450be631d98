// Evaluation of a compiled filter on the current record of its view.
//
// Each term reads its field through fieldGet into a stack buffer and compares
// it with the term's pre-converted value in the field type's own order
// (kvFieldCompare), so evaluation never allocates.  AND and OR stop at the
// first child that decides them.
#include "filter_match.h"

#include <cstdint>

#include "kestav/decimal.h"

namespace kv::filter {
namespace {

constexpr KvStatus verdict(bool holds) { return holds ? KV_OK : KV_FILTER_NO_MATCH; }

}  // namespace

// Kept out of line so that the field buffer sits in one frame only, never in
// each level of the recursive evaluate().
[[gnu::noinline]] KvStatus evaluateTerm(const KvFilterFields& fields, const Term& term) {
    switch (term.op) {
    case Op::Always: return KV_OK;
    case Op::Never: return KV_FILTER_NO_MATCH;
    default: break;
    }
    unsigned char buffer[kMaxFieldSize];
    if (KvStatus st = fields.fieldGet(fields.user, term.field, buffer, term.size); kvStatusStops(st))
        return st;
    if (isPattern(term.op)) {
        std::string_view value(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(term.size));
        return verdict(patternMatches(term.value, value, foldsCase(term.op)) != isNegatedPattern(term.op));
    }
    const int c = kvFieldCompare(term.type, term.size, term.decimals, buffer, term.value.data());
    switch (term.op) {
    case Op::Eq: return verdict(c == 0);
    case Op::Ne: return verdict(c != 0);
    case Op::Lt: return verdict(c < 0);
    case Op::Le: return verdict(c <= 0);
    case Op::Gt: return verdict(c > 0);
    default: return verdict(c >= 0);  // Op::Ge
    }
}

KvStatus evaluate(const KvFilterFields& fields, const Node& node) {
    switch (node.kind) {
    case Node::Kind::Term: return evaluateTerm(fields, node.term);
    case Node::Kind::And:
        for (const Node& child : node.children)
            if (KvStatus st = evaluate(fields, child); st != KV_OK) return st;
        return KV_OK;
    case Node::Kind::Or:
        for (const Node& child : node.children)
            if (KvStatus st = evaluate(fields, child); st != KV_FILTER_NO_MATCH) return st;
        return KV_FILTER_NO_MATCH;
    }
    return KV_FILTER_NO_MATCH;
}

namespace {

// One character of UTF-8 text at pos, as the databases' pattern matching
// reads one: a byte from 0xC0 up starts a character that takes every
// continuation byte (0x80..0xBF) after it; any other byte is a character of
// its own.  Answers the character's code (malformed ones as U+FFFD, so that
// they compare alike) and moves pos past it.
uint32_t nextChar(std::string_view text, std::size_t& pos) {
    uint32_t c = static_cast<unsigned char>(text[pos++]);
    if (c < 0xC0) return c;
    c = c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c < 0xF8 ? c & 0x07 : c < 0xFC ? c & 0x03 : c < 0xFE ? c & 0x01 : 0;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        c = (c << 6) + (static_cast<unsigned char>(text[pos++]) & 0x3F);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    return c;
}

}  // namespace

// The letters A to Z as a to z; every other character as it is (the case
// folding that SQLite's LIKE does, so that both agree).
constexpr uint32_t folded(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool patternMatches(std::string_view pattern, std::string_view value, bool foldCase) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // Character by character (`?` is one character, not one byte).  Greedy
    // match that backtracks only to the last '*': linear in practice, and
    // needs no memory beyond these indexes.
    std::size_t p = 0, v = 0;
    std::size_t starP = std::string_view::npos, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starV = v;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t pNext = p, vNext = v;
            const uint32_t pc = nextChar(pattern, pNext);
            const uint32_t vc = nextChar(value, vNext);
            if (pattern[p] == '?' || pc == vc || (foldCase && folded(pc) == folded(vc))) {
                p = pNext;
                v = vNext;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        // The last '*' takes one more character.
        p = starP;
        nextChar(value, starV);
        v = starV;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace kv::filter
