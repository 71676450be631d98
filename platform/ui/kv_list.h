// Key-value list text, the format in which UIs and the desktop pass small
// sets of values (the session's object handle, launch parameters, return
// values):
//
//   list  := { key "=" value LF }
//   in keys and values "\" is written "\\", "=" is written "\eq" and a line
//   feed is written "\0"; a backslash before anything else stays as it is.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv::ui::kvlist {

QString escape(const QString& text);
QString unescape(const QString& text);
QString pair(const QString& key, const QString& value);
// The pairs of two parallel lists in order; empty when their lengths differ.
QString build(const QStringList& keys, const QStringList& values);
// The entries in order (unescaped); lines without "=" are skipped.
QList<QPair<QString, QString>> parse(const QString& list);
// True with value set when key is in the list (exact, case-sensitive); an
// empty key is never found.
bool value(const QString& list, const QString& key, QString& value);

}  // namespace kv::ui::kvlist
