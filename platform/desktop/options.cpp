// The command line (see options.h).
#include "options.h"

#include <stdexcept>

namespace kv::desk {

namespace {
// Every command-line error leaves through this throw; main turns it into exit status 2 with the
// text on the error output.
[[noreturn]] void wrong(const QString& text) { throw std::invalid_argument(text.toStdString()); }
}  // namespace

QString usage() {
    return QStringLiteral(
        "usage: lxdesk [--site DIR] [--company ID] [--user NAME] [--program ID]\n"
        "              [--parameter KEY=VALUE]... [--run MACRO.js] [--offscreen] [--screenshot FILE.png]\n"
        "  --site DIR          the site folder (default: KESTAV_SITE)\n"
        "  --company ID        the company to sign on to\n"
        "  --user NAME         the user to sign on as\n"
        "  --program ID        the UI program to open (default LX2000): a screen (LX2000) opens in the\n"
        "                      desktop's window; another program (LX5000 the freight bill report,\n"
        "                      AS8001 the profile maintenance) runs in its own window, and what it\n"
        "                      returns is printed (\"returned: FREIGHTNO=FB5001\")\n"
        "  --parameter KEY=VALUE  a parameter for the program (LX5000: FREIGHTNO=<bill>; without\n"
        "                      it the report asks for the bill); may be given more than once\n"
        "  --run MACRO.js      run a JavaScript macro on the UI, then close (docs/macros.md)\n"
        "  --offscreen         run without a display\n"
        "  --screenshot FILE   save a picture of the window (after the macro), then close\n"
        "The password comes from KESTAV_PASSWORD or the sign-on dialog, never from the command line.\n");
}

// Reads the arguments left to right; each option takes its value after = in the same argument or
// from the next one, a repeated single-value option replaces the earlier value, and the first
// wrong argument ends parsing.
Options parseOptions(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool hasValue = false;
        // Splits at the first =, so "--parameter=A=B" gives the option --parameter with the value
        // "A=B".
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        // Checked first and by prefix, so --password, --password=x and any longer name starting
        // with it are refused, as is -p.
        if (arg.startsWith(QLatin1String("--password")) || arg == QLatin1String("-p"))
            wrong(QStringLiteral("lxdesk takes no password on the command line (other users of the machine could read it): "
                                 "set KESTAV_PASSWORD or type it in the sign-on dialog."));
        // A value given as --help=x is ignored.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        if (arg == QLatin1String("--parameter")) {
            if (!hasValue) {
                if (i + 1 >= args.size()) wrong(QStringLiteral("--parameter needs KEY=VALUE."));
                value = args[++i];
            }
            // An index below 1 refuses a value without = (-1) and one starting with = (0), so the
            // key is never empty; "A=" passes with an empty value.
            if (value.indexOf(QLatin1Char('=')) < 1) wrong(QStringLiteral("--parameter needs KEY=VALUE, not %1.").arg(value));
            o.parameters << value;
            continue;
        }
        if (arg == QLatin1String("--offscreen")) {
            if (hasValue) wrong(QStringLiteral("--offscreen takes no value."));
            o.offscreen = true;
            continue;
        }
        // Each remaining option fills one field of o; anything else, a bare word without --
        // included, leaves target null.
        QString* target = arg == QLatin1String("--site")         ? &o.site
                          : arg == QLatin1String("--company")    ? &o.company
                          : arg == QLatin1String("--user")       ? &o.user
                          : arg == QLatin1String("--program")    ? &o.program
                          : arg == QLatin1String("--run")        ? &o.macro
                          : arg == QLatin1String("--screenshot") ? &o.screenshot
                                                                 : nullptr;
        if (!target) wrong(QStringLiteral("Unknown option %1.\n%2").arg(arg, usage()));
        if (!hasValue) {
            if (i + 1 >= args.size()) wrong(QStringLiteral("%1 needs a value.").arg(arg));
            value = args[++i];
        }
        // A value of blanks only counts as missing; the value stored is trimmed.
        if (value.trimmed().isEmpty()) wrong(QStringLiteral("%1 needs a value.").arg(arg));
        *target = value.trimmed();
    }
    return o;
}

}  // namespace kv::desk
