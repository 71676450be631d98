// lxadmin: administration of a site from the command line (sites, users,
// security groups and rights, companies, activations).  The command table
// and its parsing are in commands.cpp and args.cpp.
#include <exception>
#include <iostream>

#include "args.h"
#include "commands.h"

int main(int argc, char** argv) {
    using namespace lxadmin;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        ParseResult parsed = parseCommandLine(args, commandTable());
        switch (parsed.kind) {
        case ParseResult::Help:
            std::cout << parsed.text;
            return kExitOk;
        case ParseResult::Usage:
            std::cerr << (args.empty() ? "" : "lxadmin: ") << parsed.text << "\n";
            return kExitUsage;
        case ParseResult::Run:
            return parsed.invocation.command->run(parsed.invocation);
        }
    } catch (const std::exception& e) {
        std::cerr << "lxadmin: unexpected failure: " << e.what() << "\n";
    }
    return kExitRefused;
}
