// Where lxadmin takes a password from: the first line of standard input
// (--password-stdin), or, on a terminal, typed twice without echo.  Never
// from the command line, where other local users could read it.
#ifndef LXADMIN_PASSWORD_INPUT_H
#define LXADMIN_PASSWORD_INPUT_H

#include <optional>
#include <string>

namespace lxadmin {

// The password of user, from standard input when fromStdin, else asked on
// the terminal; none (and why, for the user) when there is none to read or
// it is not acceptable (empty, a NUL byte, the two entries differ).
std::optional<std::string> readPassword(const std::string& user, bool fromStdin, std::string& why);

// Whether standard input is a terminal that can be asked.
bool canAskOnTerminal();

}  // namespace lxadmin

#endif
