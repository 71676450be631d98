// SQL for the database part of a compiled filter.
//
// Shape: "col op ?" per term (op one of = <> < <= > >=), the dialect's pattern
// match for LIKE and NOT LIKE, " AND " / " OR " between the members of a list,
// "1 = 1" for ILIKE and NOT ILIKE (the filter tests them on the records the
// query answers: the engines' case folding of LIKE differs, and PostgreSQL
// keeps the texts as bytes),
// nested lists in parentheses.  A term that holds for every or for no value of
// its field (see filter_value.cpp) is "1 = 1" or "1 = 0".  Column names come
// from the fields' fieldColumn, values only ever travel as parameters.
#include "filter_sql.h"

#include "filter_render.h"
#include "filter_tree.h"

namespace kv {
namespace {

using filter::Node;
using filter::Op;
using filter::Term;

const char* sqlOp(Op op) {
    switch (op) {
    case Op::Eq: return "=";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    default: return ">=";  // Op::Ge
    }
}

class SqlWriter {
public:
    SqlWriter(const KvFilterFields& fields, const SqlDialect& dialect, std::vector<SqlParam>& params)
        : fields_(fields), dialect_(dialect), params_(params) {}

    void node(std::string& out, const Node& n, bool nested) {
        if (n.kind == Node::Kind::Term) {
            term(out, n.term);
            return;
        }
        const char* joiner = n.kind == Node::Kind::And ? " AND " : " OR ";
        if (nested) out += '(';
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            if (i) out += joiner;
            node(out, n.children[i], true);
        }
        if (nested) out += ')';
    }

private:
    void term(std::string& out, const Term& t) {
        if (t.op == Op::Always || t.op == Op::Never) {
            out += t.op == Op::Always ? "1 = 1" : "1 = 0";
            return;
        }
        if (foldsCase(t.op)) {
            inexact_ = true;
            out += "1 = 1";
            return;
        }
        const bool pattern = isPattern(t.op);
        if (pattern && !dialect_.patternExact(t.value)) {
            inexact_ = true;
            if (t.op == Op::NotLike) {  // widened: every record, the filter decides
                out += "1 = 1";
                return;
            }
        }
        const std::string column = dialect_.column(filter::columnOf(fields_, t.field));
        const std::string placeholder = dialect_.placeholder(params_.size());
        SqlParam param;
        param.type = t.type;
        param.size = t.size;
        param.decimals = t.decimals;
        param.bytes = t.value;
        param.pattern = pattern;
        params_.push_back(std::move(param));
        if (params_.back().pattern) {
            out += dialect_.patternMatch(column, placeholder, t.op == Op::NotLike);
            return;
        }
        out += column;
        out += ' ';
        out += sqlOp(t.op);
        out += ' ';
        out += placeholder;
    }

public:
    bool inexact() const { return inexact_; }

private:
    const KvFilterFields& fields_;
    const SqlDialect& dialect_;
    bool inexact_ = false;
    std::vector<SqlParam>& params_;
};

}  // namespace

std::string filterToSql(const KvFilter* filter, const SqlDialect& dialect, std::vector<SqlParam>& params,
                        bool* whole) {
    if (whole) *whole = true;
    if (!filter || filter->empty) return {};
    const filter::Split split = filter::splitFilter(filter->fields, filter->root);
    if (whole) *whole = split.residual.empty();
    SqlWriter writer(filter->fields, dialect, params);
    std::string sql;
    for (std::size_t i = 0; i < split.database.size(); ++i) {
        if (i) sql += " AND ";
        writer.node(sql, *split.database[i], split.database.size() > 1);
    }
    if (whole && writer.inexact()) *whole = false;
    return sql;
}

}  // namespace kv
