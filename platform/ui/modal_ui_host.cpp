// The modal UI host and the report launcher (see modal_ui_host.h).
#include "modal_ui_host.h"

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::ui {

void KestavModalUIHost::Init(const QStringList& launch, const QString& serverName) {
    // Exactly three texts are needed and the program ID must not be blank; the library and
    // parameters may be empty.
    if (launch.size() != 3 || launch[0].trimmed().isEmpty())
        throw UiError(KV_INVALID_ARGUMENT, QString::fromLatin1(metaObject()->className()),
                      QStringLiteral("The launch information needs three texts (program ID, library, parameters); ask the session for it."));
    // The program ID is trimmed and upper-cased, so " abc " becomes "ABC"; initialised() tests
    // that it is not empty.
    launch_ = {launch[0].trimmed().toUpper(), launch[1], launch[2]};
    server_ = serverName;
}

QString KestavModalUIHost::RunModal(QWidget* parent) {
    if (!initialised())
        throw UiError(KV_INVALID_ARGUMENT, QString::fromLatin1(metaObject()->className()),
                      QStringLiteral("Nothing to run: initialise the host with the launch information first."));
    return programs::run(launch_, server_, parent);
}

void KestavModalUIHost::End() {
    // After End, RunModal throws until Init is called again.
    launch_ = {};
    server_.clear();
}

}  // namespace kv::ui
