// Matching lxadmin's command line against its command table (see args.h).
#include "args.h"

#include <cstdlib>
#include <sstream>

namespace lxadmin {
namespace {

// Splits on whitespace; runs of blanks give no empty words, and empty text gives an empty list.
std::vector<std::string> split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Compares the whole name, leading "--" included.
const OptionSpec* findOption(const CommandSpec& c, const std::string& name) {
    for (const auto& o : c.options)
        if (name == o.name) return &o;
    return nullptr;
}

// With a command, the reason is followed by its usage line and a pointer to its --help; without
// one, by a pointer to the overview.
ParseResult usage(const CommandSpec* c, const std::string& why) {
    ParseResult r;
    r.kind = ParseResult::Usage;
    r.text = why;
    if (c) r.text += "\nUsage: lxadmin " + std::string(c->words) + " " + c->operands +
                     "\nSee \"lxadmin " + c->words + " --help\".";
    else r.text += "\nSee \"lxadmin --help\" for the commands.";
    return r;
}

}  // namespace

// In the synopsis required options stand bare and others in brackets. In the table each head is
// padded to 24 columns with at least one space: "--name TEXT" (11 characters) gets 13 blanks.
std::string commandHelp(const CommandSpec& c) {
    std::string out = "Usage: lxadmin " + std::string(c.words) + " " + c.operands;
    for (const auto& o : c.options) {
        const std::string option = std::string(o.name) + (o.value ? " " + std::string(o.value) : "");
        out += o.required ? " " + option : " [" + option + "]";
    }
    out += "\n\n" + std::string(c.help) + "\n";
    if (!c.options.empty()) {
        out += "\nOptions:\n";
        for (const auto& o : c.options) {
            std::string head = std::string(o.name) + (o.value ? " " + std::string(o.value) : "");
            out += "  " + head + std::string(head.size() < 24 ? 24 - head.size() : 1, ' ') +
                   o.help + "\n";
        }
    }
    out += "\nDIR is the site folder; \"-\" or leaving it out (where that is unambiguous) uses "
           "$KESTAV_SITE.\nExit status: 0 done, 1 refused, 2 wrong usage.\n";
    return out;
}

std::string overviewHelp(const std::vector<CommandSpec>& table) {
    std::string out = "Usage: lxadmin COMMAND ARGUMENTS... (lxadmin COMMAND --help tells more)\n\n"
                      "Administers a site: its users, security groups, companies and rights.\n\n"
                      "Commands:\n";
    for (const auto& c : table) {
        std::string head = std::string(c.words) + " " + c.operands;
        // A head too long for its column stands on a line of its own, so
        // that every summary starts in the same column.
        constexpr size_t kColumn = 44;
        // A head of 44 characters or more puts its summary on the next line, indented 46 blanks:
        // the 2 of the margin plus the 44 of the column.
        out += "  " + head + (head.size() < kColumn ? std::string(kColumn - head.size(), ' ')
                                                    : "\n" + std::string(kColumn + 2, ' ')) +
               c.summary + "\n";
    }
    out += "\nExit status: 0 done, 1 refused, 2 wrong usage.\n";
    return out;
}

namespace {

// The invocation of command c (its words are args[0, used)), or why the
// rest of args does not fit it.
ParseResult parseFor(const CommandSpec* command, const std::vector<std::string>& args, size_t used) {
    Invocation inv;
    inv.command = command;
    std::vector<std::string> operands;
    for (size_t i = used; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only arguments longer than "--" count as options, so "--" itself and "-x" are operands.
        // A repeated option keeps its last value.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            std::string name = a.substr(0, a.find('='));
            const OptionSpec* o = findOption(*command, name);
            if (!o) return usage(command, "Unknown option " + name + ".");
            std::string value;
            if (a.find('=') != std::string::npos) {
                if (!o->value) return usage(command, "The option " + name + " takes no value.");
                value = a.substr(a.find('=') + 1);
            } else if (o->value) {
                if (i + 1 >= args.size())
                    return usage(command, "The option " + name + " needs a value " + o->value + ".");
                value = args[++i];
            }
            inv.options[name] = value;
        } else {
            operands.push_back(a);
        }
    }

    auto names = split(command->operands);
    // The last operand name counts as repeating only when it ends in "..." after at least one more
    // character.
    bool variadic = !names.empty() && names.back().size() > 3 &&
                    names.back().compare(names.back().size() - 3, 3, "...") == 0;
    size_t fixed = names.size();
    // Without DIR: one operand short of a fixed count, never for a repeating list.
    const bool dirLeftOut = !variadic && operands.size() + 1 == fixed;
    if (dirLeftOut) operands.insert(operands.begin(), "-");
    if (variadic ? operands.size() < fixed : operands.size() != fixed)
        return usage(command, "Expected " + std::string(command->operands) + ", got " +
                                  std::to_string(operands.size()) + " operand(s).");
    // Required options are checked only once the operand count fits.
    for (const OptionSpec& o : command->options)
        if (o.required && !inv.has(o.name))
            return usage(command, "The option " + std::string(o.name) + " " + o.value + " is required.");
    inv.site = operands.front();
    if (inv.site == "-") {
        const char* env = std::getenv("KESTAV_SITE");
        // When DIR was left out and KESTAV_SITE is unset, the count reported is the one actually
        // given, without the inserted "-".
        if ((!env || !*env) && dirLeftOut)
            return usage(command, "Expected " + std::string(command->operands) + ", got " +
                                      std::to_string(operands.size() - 1) +
                                      " operand(s); give DIR, or set KESTAV_SITE to leave it out.");
        if (!env || !*env)
            return usage(command, "No site folder: give DIR or set KESTAV_SITE.");
        inv.site = env;
    }
    inv.operands.assign(operands.begin() + 1, operands.end());
    ParseResult r;
    r.kind = ParseResult::Run;
    r.invocation = std::move(inv);
    return r;
}

}  // namespace

// Scanning the table in order, a longer match clears the forms gathered so far, a shorter one is
// skipped, and an equal one is added. The words.size() > args.size() test keeps std::equal within
// args.
ParseResult parseCommandLine(const std::vector<std::string>& args,
                             const std::vector<CommandSpec>& table) {
    // The command is the longest run of leading words that names one; several
    // commands may share their words and differ in their operands.
    std::vector<const CommandSpec*> commands;
    size_t used = 0;
    for (const auto& c : table) {
        auto words = split(c.words);
        if (words.size() < used || words.size() > args.size() ||
            !std::equal(words.begin(), words.end(), args.begin()))
            continue;
        if (words.size() > used) commands.clear();
        commands.push_back(&c);
        used = words.size();
    }
    bool wantsHelp = false;
    // --help or -h counts anywhere in args, even in the place of an option's value.
    for (const auto& a : args) wantsHelp = wantsHelp || a == "--help" || a == "-h";
    if (commands.empty()) {
        // An empty command line gets the overview as a usage error; --help alone gets it as help.
        if (wantsHelp || args.empty()) {
            ParseResult r;
            r.kind = args.empty() ? ParseResult::Usage : ParseResult::Help;
            r.text = overviewHelp(table);
            return r;
        }
        return usage(nullptr, "Unknown command \"" + args[0] + "\".");
    }
    if (wantsHelp) {
        ParseResult r;
        r.kind = ParseResult::Help;
        // Every form sharing the words is shown, separated by a blank line.
        for (const CommandSpec* c : commands) r.text += (r.text.empty() ? "" : "\n") + commandHelp(*c);
        return r;
    }
    // The first form that the operands fit; else the first form's complaint
    // with every form's usage.
    ParseResult first;
    // parseFor returns only Run or Usage; the first form that runs wins, and only the first form's
    // complaint is kept.
    for (const CommandSpec* c : commands) {
        ParseResult r = parseFor(c, args, used);
        if (r.kind == ParseResult::Run) return r;
        if (c == commands.front()) first = r;
    }
    // With several forms the complaint is cut to its first line and followed by every form's
    // usage.
    if (commands.size() > 1) {
        first.text = first.text.substr(0, first.text.find('\n')) + "\nUsage:";
        for (const CommandSpec* c : commands)
            first.text += "\n  lxadmin " + std::string(c->words) + " " + c->operands;
        first.text += "\nSee \"lxadmin " + std::string(commands.front()->words) + " --help\".";
    }
    return first;
}

}  // namespace lxadmin
