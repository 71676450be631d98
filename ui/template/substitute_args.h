// Placeholder substitution in the texts of messages ("%1" to "%9").  The
// key-value list that UIs pass between them is the platform's (kv_list.h).
#ifndef KV_TMPL_SUBSTITUTE_ARGS_H
#define KV_TMPL_SUBSTITUTE_ARGS_H

#include <QString>
#include <QStringList>

namespace kv::tmpl {

// Replaces "%1" to "%9" by the values in order 1..9 over the text as changed
// so far, so a value that itself holds a later placeholder is replaced again.
// A tenth value and beyond are ignored.
QString substituteArgs(const QString& text, const QStringList& values);

}  // namespace kv::tmpl

#endif
