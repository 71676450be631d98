// The handlers behind the command table of commands.cpp and the helpers they
// share.  Each handler gets the command's arguments (the tokens after its
// name, already counted against the table) and fills the result.
#ifndef LXVIEW_HANDLERS_H
#define LXVIEW_HANDLERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"

namespace lxview {

using Args = std::vector<std::string>;
using Outcome = std::optional<Failure>;

inline Outcome scriptError(std::string message) { return Failure{2, std::move(message)}; }

// The alias of the current session named name, checked to be safe to use:
// none of the instances it was composed with may have been closed since.
Outcome usableAlias(ScriptState& state, const std::string& name, Alias*& alias);

// Field commands (fields.cpp).
Outcome cmdPut(ScriptState& state, const Args& args, int32_t op, CommandResult& result);
Outcome cmdGet(ScriptState& state, const Args& args, int32_t op, CommandResult& result);

// identifyEntry of a view library (identify.cpp).
Outcome cmdIdentify(ScriptState& state, const Args& args, int32_t op, CommandResult& result);

}  // namespace lxview

#endif
