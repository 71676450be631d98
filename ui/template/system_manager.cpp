// KESTAVSystemManager: late-bound entry points over the template's helpers.
#include "system_manager.h"

#include "error_format.h"
#include "error_handlers.h"
#include "kestav_session.h"
#include "kv_list.h"
#include "substitute_args.h"

namespace kv::tmpl {

// Each published method passes its arguments unchanged to the free helper that does the same job,
// so late-bound callers and C++ callers get the same result.
QString KESTAVSystemManager::ProcTypeStr(int procType) const { return procTypeStr(procType); }
QString KESTAVSystemManager::FormatVariantArg(const QVariant& value) const { return formatVariantArg(value); }
QString KESTAVSystemManager::KVEscape(const QString& text) const { return kv::ui::kvlist::escape(text); }
QString KESTAVSystemManager::KVUnescape(const QString& text) const { return kv::ui::kvlist::unescape(text); }
QString KESTAVSystemManager::KVPair(const QString& key, const QString& value) const { return kv::ui::kvlist::pair(key, value); }
QString KESTAVSystemManager::KVBuildList(const QStringList& keys, const QStringList& values) const {
    return kv::ui::kvlist::build(keys, values);
}
QVariant KESTAVSystemManager::KVGetValue(const QString& list, const QString& key) const {
    // kvlist::value returns whether the key was found and writes the found text into value. A key
    // that is present with an empty value therefore gives a valid, empty string variant, and a
    // missing key gives an invalid one.
    QString value;
    return kv::ui::kvlist::value(list, key, value) ? QVariant(value) : QVariant();
}
QString KESTAVSystemManager::SubstituteArgs(const QString& text, const QStringList& values) const {
    return substituteArgs(text, values);
}
void KESTAVSystemManager::CloseSplashScreenOf(QObject* uiControl) const { closeSplashScreenOf(uiControl); }

int16_t functionalCurrencyDecimals(QObject* session, QObject* dbLink) {
    // qobject_cast returns null both for a null pointer and for an object of another class. In
    // either case kErrTypeMismatch is thrown before any lookup. On success, the session gives the
    // decimals of the link's functional currency, narrowed to int16_t.
    auto* s = qobject_cast<kv::ui::KestavSession*>(session);
    auto* link = qobject_cast<kv::ui::KestavDBLink*>(dbLink);
    if (!s || !link)
        throw UiError(kErrTypeMismatch, QStringLiteral("KestavLX2000"),
                      QStringLiteral("The functional currency's decimals need the open session and its company "
                                     "database link."));
    return static_cast<int16_t>(s->CurrencyDecimals(link->functionalCurrency()));
}

// The published form returns the same count, widened to int.
int KESTAVSystemManager::FunctionalCurrencyDecimals(QObject* session, QObject* dbLink) const {
    return functionalCurrencyDecimals(session, dbLink);
}

}  // namespace kv::tmpl
