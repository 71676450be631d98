// The key range of a filter: the leading key segments that every matching
// record has at one value, because a term of the top-level AND compares the
// segment's field for equality.  A term under an OR fixes nothing.
#include "filter_range.h"

namespace kv::filter {
namespace {

const Term* equalityOn(const Node& root, int32_t field) {
    auto fixes = [field](const Node& n) {
        return n.kind == Node::Kind::Term && n.term.field == field && n.term.op == Op::Eq;
    };
    if (fixes(root)) return &root.term;
    if (root.kind != Node::Kind::And) return nullptr;
    for (const Node& child : root.children)
        if (fixes(child)) return &child.term;
    return nullptr;
}

}  // namespace

std::vector<const Term*> chooseRange(const Node& root, const int32_t* segFields, int16_t segCount) {
    std::vector<const Term*> range;
    for (int16_t i = 0; i < segCount; ++i) {
        const Term* term = equalityOn(root, segFields[i]);
        if (!term) break;
        range.push_back(term);
    }
    return range;
}

}  // namespace kv::filter
