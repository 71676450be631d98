// The compiled form of a filter: a tree of AND / OR nodes over terms, each
// term holding its field's description and its value already converted to the
// field's storage bytes, so that evaluation only reads fields and compares.
//
// Shared by the parser (builds it), the evaluator, the key-range chooser and
// the two renderers (filter text, SQL).  Internal to the filter component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/filter.h"

namespace kv::filter {

// Largest field a filter may name: matching copies the field into a stack
// buffer of this size, so evaluation never touches the heap.
inline constexpr int16_t kMaxFieldSize = 8192;

// Deepest nesting of parentheses; keeps the recursive parser and evaluator
// within a small, fixed stack.
inline constexpr int kMaxDepth = 64;

enum class Op : uint8_t {
    Eq,       // =
    Ne,       // != or <>
    Lt,       // <
    Le,       // <=
    Gt,       // >
    Ge,       // >=
    Like,      // LIKE: pattern with * and ?
    NotLike,   // NOT LIKE
    ILike,     // ILIKE: LIKE with A to Z equal to a to z
    NotILike,  // NOT ILIKE
    Always,   // the term holds for every value of the field
    Never     // the term holds for no value of the field
};

// A pattern match (LIKE, NOT LIKE, ILIKE, NOT ILIKE).
constexpr bool isPattern(Op op) { return op == Op::Like || op == Op::NotLike || op == Op::ILike || op == Op::NotILike; }
// The match of op holds when the pattern does not match.
constexpr bool isNegatedPattern(Op op) { return op == Op::NotLike || op == Op::NotILike; }
// The pattern match takes no account of the case of the letters A to Z.
constexpr bool foldsCase(Op op) { return op == Op::ILike || op == Op::NotILike; }

struct Term {
    int32_t field = 0;    // view field number
    int16_t type = 0;     // KvFieldType
    int16_t size = 0;
    int16_t decimals = 0;
    Op written = Op::Eq;  // operator as written
    Op op = Op::Eq;       // operator as evaluated (see value.cpp for the rewrite)
    std::string value;    // size storage bytes, or the pattern of Like / NotLike
    std::string name;     // field name, upper case
    std::string literal;  // value text as written (escapes resolved)
    bool quoted = false;  // literal was a quoted string
};

struct Node {
    enum class Kind : uint8_t { Term, And, Or };
    Kind kind = Kind::Term;
    Term term;                    // Kind::Term
    std::vector<Node> children;   // And / Or: two or more, none of the same kind
};

}  // namespace kv::filter

struct KvFilter {
    KvFilterFields fields{};
    bool empty = true;                              // no condition
    kv::filter::Node root;
    std::string text;                               // normalised text
    std::vector<const kv::filter::Term*> range;     // fixed key segments, in key order
};
