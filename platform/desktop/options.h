// The desktop's command line:
//   lxdesk [--site DIR] [--company ID] [--user NAME] [--program ID]
//          [--parameter KEY=VALUE]... [--run MACRO.js] [--offscreen] [--screenshot FILE.png]
// A password is never taken from the command line (other users of the
// machine can read it): KESTAV_PASSWORD or the sign-on dialog.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::desk {

struct Options {
    QString site, company, user;
    QString program = QStringLiteral("LX2000");
    QStringList parameters;  // --parameter KEY=VALUE, in order
    QString macro;       // --run
    QString screenshot;  // --screenshot
    bool offscreen = false;
    bool help = false;
    // Unattended: a macro or no display; nobody answers windows.
    bool unattended() const { return offscreen || !macro.isEmpty(); }
};

// Parses args (without the program name); throws std::invalid_argument with
// the text to show for a wrong command line.
Options parseOptions(const QStringList& args);
QString usage();

}  // namespace kv::desk
