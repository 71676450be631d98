// Runs the commands of an lxview script, one tokenized line at a time.
//
// Commands (ALIAS names a view instance of the current session):
//   session NAME [USER]            switch to, or sign on, another session
//   open ALIAS VIEWID [FLAGS]      op 0, or op -10000 with number = FLAGS
//   compose ALIAS SLOT...          op 3; each SLOT an alias or - for none
//   close ALIAS                    op 1
//   put ALIAS FIELD VALUE [noverify]   op 9 (FIELD a name or a number)
//   get ALIAS FIELD                op 8
//   init read readlock exists dirty insert update delete verify post cancel
//   fetch fetchlock process unlock tableempty rights   ALIAS
//   order ALIAS N                  op 21
//   browse ALIAS FILTER [asc|desc] op 18; "" is no filter
//   op ALIAS CODE [NUMBER]         any operation, number = NUMBER
//   identify VIEWID OP [SIZE]      the view library's identifyEntry
//   begin | commit | rollback      a nested transaction on the session's link
#ifndef LXVIEW_COMMANDS_H
#define LXVIEW_COMMANDS_H

#include <optional>
#include <string>
#include <vector>

#include "output.h"
#include "script_state.h"

namespace lxview {

// Why a script stops: a script error (exit status 2) or a refused sign-on (1).
struct Failure {
    int exitStatus = 2;
    std::string message;
};

// The commands for --help: one line each, usage and what it does, in the
// order of the command table.
std::string commandHelp();

// Runs the command of tokens (never empty); fills result's status and value.
// The messages the command raised stay on the sessions' error lists.
std::optional<Failure> runCommand(ScriptState& state, const std::vector<std::string>& tokens,
                                  CommandResult& result);

}  // namespace lxview

#endif
