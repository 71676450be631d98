// Text helpers of the system manager: the key-value list used to pass values
// between UIs, and placeholder substitution.
//
// Key-value list: entries of key "=" value LF (character 10).  Inside keys and
// values a backslash is written "\\", an equal sign "\eq" and a line feed "\0":
//   KVBuildList({"A=B"}, {"C\D"}) == "A\eqB=C\\D\n"
#ifndef KV_TMPL_KV_TEXT_H
#define KV_TMPL_KV_TEXT_H

#include <QString>
#include <QStringList>

namespace kv::tmpl {

QString kvEscape(const QString& text);
// "\x" for any other x stays as it is, backslash included.
QString kvUnescape(const QString& text);
QString kvPair(const QString& key, const QString& value);
// Empty when the two lists differ in length.
QString kvBuildList(const QStringList& keys, const QStringList& values);
// The value of key; false (and an empty value) when the key is empty or absent.
// Keys compare exactly, case included.
bool kvGetValue(const QString& list, const QString& key, QString& value);

// Replaces "%1" to "%9" by the values in order 1..9 over the text as changed
// so far, so a value that itself holds a later placeholder is replaced again.
// A tenth value and beyond are ignored.
QString substituteArgs(const QString& text, const QStringList& values);

}  // namespace kv::tmpl

#endif
