// Command-line parsing of lxadmin, in one place: the command table
// (commands.cpp) says which words name a command, which operands and options
// it takes; parseCommandLine matches argv against it.
//
//   lxadmin WORDS... OPERANDS... [OPTIONS]      options may stand anywhere
//   --help / -h                                 help of the command (or of all)
//   --name TEXT or --name=TEXT                  an option with a value
//
// Several commands may share their words ("show DIR" and "show DIR COMPANY
// WHAT"): the first whose operands fit the command line runs.
//
// The first operand of every command is the site folder DIR.  "-" stands for
// $KESTAV_SITE, and so does leaving DIR out when the operand count shows it
// unambiguously (a command with a fixed number of operands got one less).
#ifndef LXADMIN_ARGS_H
#define LXADMIN_ARGS_H

#include <map>
#include <string>
#include <vector>

namespace lxadmin {

enum ExitCode { kExitOk = 0, kExitRefused = 1, kExitUsage = 2 };

struct Invocation;
using Handler = int (*)(const Invocation&);

struct OptionSpec {
    const char* name;   // "--name"
    const char* value;  // placeholder of its value ("TEXT"), null for a switch
    const char* help;
    bool required = false;  // the command refuses to run without it
};

struct CommandSpec {
    const char* words;     // "user add"
    const char* operands;  // "DIR NAME", a trailing "..." repeats the last one
    std::vector<OptionSpec> options;
    const char* summary;   // one line for the overview
    const char* help;      // what it does, shown by --help
    Handler run;
};

struct Invocation {
    const CommandSpec* command = nullptr;
    std::string site;                            // DIR, resolved
    std::string shownSite;                       // the site's folder as messages name it, when the command works
                                                 // in another (the demo's, built aside); empty: site
    std::vector<std::string> operands;           // after DIR
    std::map<std::string, std::string> options;  // by name; switches map to ""
    bool has(const std::string& option) const { return options.count(option) != 0; }
};

struct ParseResult {
    enum Kind { Run, Help, Usage } kind = Usage;
    Invocation invocation;
    std::string text;  // help text or usage error
};

ParseResult parseCommandLine(const std::vector<std::string>& args,
                             const std::vector<CommandSpec>& table);

std::string commandHelp(const CommandSpec& command);
std::string overviewHelp(const std::vector<CommandSpec>& table);

}  // namespace lxadmin

#endif
