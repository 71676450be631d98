// The environment of every test of the screen's test program: the session
// date (the demo's bills are dated before it), the help pages and where
// pictures go.  Set before any test runs, once for the whole program.
#include <QByteArray>
#include <QtGlobal>

namespace {
const bool kEnvironment = [] {
    qputenv("KESTAV_SESSION_DATE", "20261213");
    qputenv("KESTAV_HELP", KV_HELP_DIR);
    if (qEnvironmentVariableIsEmpty("KV_UI_ARTIFACTS")) qputenv("KV_UI_ARTIFACTS", KV_ARTIFACTS_DIR);
    return true;
}();
}  // namespace
