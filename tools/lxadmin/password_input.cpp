// Reading passwords for lxadmin (see password_input.h).
#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "site/password.h"

namespace lxadmin {
namespace {

// Reads a password either as the first line of standard input or typed twice on a terminal with
// echo off, then hands it to kv::site::acceptablePassword before returning it. readLine is the one
// reader for both paths and strips a trailing carriage return, so a line ended with CR LF keeps no
// stray character. On any failure readPassword returns no value and puts a message for the user in
// why.
bool readLine(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// One line typed without echo; the terminal's settings come back whatever happens.
bool askHidden(const std::string& prompt, std::string& line) {
    std::cerr << prompt << std::flush;
    termios saved{};
    // When standard input is no terminal, tcgetattr fails, and the line is read without touching
    // the settings.
    const bool hide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool got = readLine(line);
    // The saved settings are restored right after the read, whether or not a line was read.
    if (hide) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // With echo off, the user's Enter was not shown, so a newline ends the prompt line.
    std::cerr << "\n";
    return got;
}

}  // namespace

bool canAskOnTerminal() { return isatty(STDIN_FILENO) == 1; }

std::optional<std::string> readPassword(const std::string& user, bool fromStdin, std::string& why) {
    std::string password;
    if (fromStdin) {
        if (!readLine(password)) {
            why = "--password-stdin found no line on standard input. Pipe the password in, e.g. "
                  "printf '%s\\n' \"$PW\" | lxadmin ...";
            return std::nullopt;
        }
    } else {
        if (!canAskOnTerminal()) {
            why = "No password of " + user + " was given. Run the command on a terminal to type it, "
                  "or pipe it in with --password-stdin.";
            return std::nullopt;
        }
        std::string again;
        if (!askHidden("Password of " + user + ": ", password) ||
            !askHidden("The same password again: ", again)) {
            why = "No password of " + user + " was typed.";
            return std::nullopt;
        }
        if (again != password) {
            why = "The two passwords of " + user + " differ. Nothing was changed; try again.";
            return std::nullopt;
        }
    }
    std::string problem;
    if (!kv::site::acceptablePassword(password, problem)) {
        why = "The password of " + user + " " + problem;
        return std::nullopt;
    }
    return password;
}

}  // namespace lxadmin
