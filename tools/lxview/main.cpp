// lxview: runs view operations from a script, one command a line, and writes
// each command's status, value and messages (commands.h lists the commands,
// output.h the output forms).
//
//   lxview [--site DIR] --company ID [--user NAME] [--json] [SCRIPT]
//
// The site may also come from KESTAV_SITE; the password of the user, when it
// has one, only from KESTAV_PASSWORD.  Exit status (kScriptForm): 0 when every
// command of the script was done, 1 when a command was refused (the script
// still runs to its end) or a sign-on was refused, 2 for a usage or script
// error.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "commands.h"
#include "output.h"
#include "script_state.h"
#include "tokenizer.h"

namespace {

constexpr const char* kUsage =
    "usage: lxview [--site DIR] --company ID [--user NAME] [--json] [SCRIPT]\n"
    "  Runs the view commands of SCRIPT (standard input when omitted or -).\n"
    "  --site DIR     the site folder (default: $KESTAV_SITE)\n"
    "  --company ID   the company to sign on to\n"
    "  --user NAME    the user of the session \"main\" (default ADMIN);\n"
    "                 a password is read from $KESTAV_PASSWORD\n"
    "  --json         one JSON object per command instead of readable lines\n";

// The script's form, after the commands (commands.h, tokenizer.h, output.h).
constexpr const char* kScriptForm =
    "A script holds one command a line; blank lines and lines starting with # are skipped.\n"
    "Tokens are separated by blanks; \"a b\" is one token (\\\" a quote, \\\\ a backslash\n"
    "inside), \"\" an empty one. ALIAS names a view instance of the current session;\n"
    "FIELD is a field name or number. Each command prints its line number, the command,\n"
    "its status and value, then the messages it raised:\n"
    "  12 get fb FREIGHTNO -> 0 \"FB1001\"\n"
    "Exit status: 0 when every command was done; 1 when a command was refused (it\n"
    "answered a stopping status with a message; the script still runs to its end, and\n"
    "the end of a browse is no refusal) or a sign-on was refused; 2 for a usage or\n"
    "script error (the script stops at that line).\n";

struct Options {
    lxview::Settings settings;
    bool json = false;
    std::string script;  // empty or "-": standard input
};

// Prints the reason and the usage text to standard error and answers 2, the usage-error exit
// status, so that callers can return its result directly.
int usageError(const std::string& why) {
    std::cerr << "lxview: " << why << "\n" << kUsage;
    return 2;
}

// Parses the command line; answers -1 to go on, else the exit status.
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option into `into` and advances i past it; answers false
        // when the option is the last argument, as in "lxview --site".
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << "\nCommands:\n" << lxview::commandHelp() << "\n" << kScriptForm;
            return 0;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--site") {
            if (!value(o.settings.site)) return usageError("--site needs a folder");
        } else if (a == "--company") {
            if (!value(o.settings.company)) return usageError("--company needs a company ID");
        } else if (a == "--user") {
            if (!value(o.settings.user)) return usageError("--user needs a user name");
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            return usageError("only one script can be run, " + o.script + " and " + a + " given");
        }
    }
    // The environment is read only when --site was not given, so the command line wins over
    // KESTAV_SITE.
    if (o.settings.site.empty())
        if (const char* env = std::getenv("KESTAV_SITE")) o.settings.site = env;
    if (o.settings.site.empty()) return usageError("no site; give --site DIR or set KESTAV_SITE");
    if (o.settings.company.empty()) return usageError("no company; give --company ID");
    o.settings.password = std::getenv("KESTAV_PASSWORD");
    return -1;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

int runScript(std::istream& in, const Options& o) {
    lxview::ScriptState state(o.settings);
    // Signs on a session named "main" as the given user; a non-empty answer is the reason for the
    // refusal, and the script is not run at all (exit 1).
    if (std::string why = state.signOn("main", o.settings.user); !why.empty()) {
        std::cerr << "lxview: " << why << "\n";
        return 1;
    }
    // Drops the messages raised while signing on, so they are not reported with the script's first
    // command.
    state.takeMessages();

    std::string text;
    int refused = 0, firstRefused = 0;
    // The line number advances for every line read, skipped ones included, so the numbers printed
    // match the script's own lines.
    for (int line = 1; std::getline(in, text); ++line) {
        const lxview::TokenizeResult t = lxview::tokenize(text);
        if (!t.error.empty()) {
            std::cerr << "lxview: line " << line << ": " << t.error << "\n";
            return 2;
        }
        // Lines that give no tokens, such as blank lines and # lines, print nothing and are not
        // counted as commands.
        if (t.tokens.empty()) continue;
        lxview::CommandResult result;
        result.line = line;
        // Only the echoed command is trimmed; tokenize saw the raw text. Reading in binary mode
        // can leave a trailing \r, which this removes from the echo.
        result.command = trim(text);
        // A returned Failure is a script error: the script stops here with the failure's exit
        // status, and this line's result is never printed.
        const std::optional<lxview::Failure> failure = lxview::runCommand(state, t.tokens, result);
        // Messages are taken after each command, so each result holds only the messages raised by
        // its own command.
        result.messages = state.takeMessages();
        if (failure) {
            // Flushes standard output before writing to standard error, so the results already
            // printed come out ahead of the error.
            std::cout.flush();
            std::cerr << "lxview: line " << line << ": " << failure->message << "\n";
            return failure->exitStatus;
        }
        // formatText already ends with a newline; the JSON form needs one added to keep one object
        // per line.
        std::cout << (o.json ? lxview::formatJson(result) + "\n" : lxview::formatText(result));
        std::cout.flush();
        // Counts every refused command but records only the first one's line: the post-increment
        // compares the count before it is raised.
        if (lxview::refused(result) && refused++ == 0) firstRefused = line;
    }
    // bad() tells a read error apart from the normal end of input, which only sets eof and fail.
    if (in.bad()) {
        std::cerr << "lxview: the script could not be read to its end\n";
        return 2;
    }
    if (refused == 0) return 0;
    std::cerr << "lxview: " << refused << (refused == 1 ? " command was" : " commands were")
              << " refused, the first at line " << firstRefused << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options o;
        // parseOptions answers 0 after --help, 2 on a usage error, and -1 to go on.
        if (const int status = parseOptions(argc, argv, o); status >= 0) return status;
        if (o.script.empty() || o.script == "-") return runScript(std::cin, o);
        std::error_code ec;
        // The error_code form reports a missing path as false instead of throwing; directories are
        // rejected as well.
        if (!std::filesystem::is_regular_file(o.script, ec))
            return usageError("the script " + o.script + " is not a readable file");
        std::ifstream file(o.script, std::ios::binary);
        if (!file) return usageError("the script " + o.script + " cannot be opened");
        return runScript(file, o);
    } catch (const std::exception& e) {
        std::cerr << "lxview: " << e.what() << "\n";
        return 2;
    }
}
