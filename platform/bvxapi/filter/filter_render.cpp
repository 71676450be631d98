// Filter text from the compiled tree, and the split into database and residual parts.
//
// Rendered form: NAME OP VALUE terms; operators = != < <= > >= LIKE NOT LIKE ILIKE NOT ILIKE
// (<> is written !=); AND / OR in upper case with one blank around them; a
// quoted value is written quoted with " and \ escaped, an unquoted word as it
// was.  A nested OR inside an AND, or AND inside an OR, is parenthesised.  The
// text compiles again to the same tree.
#include "filter_render.h"

namespace kv::filter {
namespace {

const char* opText(Op op) {
    switch (op) {
    case Op::Eq: return "=";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Like: return "LIKE";
    case Op::NotLike: return "NOT LIKE";
    case Op::ILike: return "ILIKE";
    case Op::NotILike: return "NOT ILIKE";
    default: return "=";  // Always / Never are never written; terms keep their written operator
    }
}

void appendValue(std::string& out, const Term& term) {
    if (!term.quoted) {
        out += term.literal;
        return;
    }
    out += '"';
    for (char c : term.literal) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void appendNode(std::string& out, const Node& node, bool nested) {
    if (node.kind == Node::Kind::Term) {
        const Term& term = node.term;
        out += term.name;
        out += ' ';
        out += opText(term.written);
        out += ' ';
        appendValue(out, term);
        return;
    }
    const char* joiner = node.kind == Node::Kind::And ? " AND " : " OR ";
    if (nested) out += '(';
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i) out += joiner;
        appendNode(out, node.children[i], true);
    }
    if (nested) out += ')';
}

}  // namespace

std::string columnOf(const KvFilterFields& fields, int32_t field) {
    char column[16] = {};
    if (!fields.fieldColumn || !fields.fieldColumn(fields.user, field, column)) return {};
    column[sizeof column - 1] = '\0';
    return column;
}

bool databaseCan(const KvFilterFields& fields, const Node& node) {
    if (node.kind == Node::Kind::Term) return !columnOf(fields, node.term.field).empty();
    for (const Node& child : node.children)
        if (!databaseCan(fields, child)) return false;
    return true;
}

Split splitFilter(const KvFilterFields& fields, const Node& root) {
    Split split;
    auto place = [&](const Node& node) {
        (databaseCan(fields, node) ? split.database : split.residual).push_back(&node);
    };
    // Only a top-level AND divides; an OR belongs wholly to one side.
    if (root.kind == Node::Kind::And) {
        for (const Node& child : root.children) place(child);
    } else {
        place(root);
    }
    return split;
}

std::string renderText(const Node& node) {
    std::string out;
    appendNode(out, node, false);
    return out;
}

std::string renderConjunction(const std::vector<const Node*>& nodes) {
    std::string out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i) out += " AND ";
        // A lone OR needs no parentheses; beside other conjuncts it does.
        appendNode(out, *nodes[i], nodes.size() > 1);
    }
    return out;
}

}  // namespace kv::filter
