// KESTAVSystemManager: the template's stateless service object, reachable by
// name through the meta-object system so hosts and macros can call the text
// helpers and the description formats late-bound.  C++ code calls the free
// functions of error_format.h, substitute_args.h, res_layout.h and
// error_handlers.h and the platform's key-value list (kv_list.h) directly.
#ifndef KV_TMPL_SYSTEM_MANAGER_H
#define KV_TMPL_SYSTEM_MANAGER_H

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace kv::tmpl {

// See KESTAVSystemManager::FunctionalCurrencyDecimals.
int16_t functionalCurrencyDecimals(QObject* session, QObject* dbLink);

class KESTAVSystemManager : public QObject {
    Q_OBJECT
public:
    explicit KESTAVSystemManager(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString ProcTypeStr(int procType) const;
    Q_INVOKABLE QString FormatVariantArg(const QVariant& value) const;
    Q_INVOKABLE QString KVEscape(const QString& text) const;
    Q_INVOKABLE QString KVUnescape(const QString& text) const;
    Q_INVOKABLE QString KVPair(const QString& key, const QString& value) const;
    Q_INVOKABLE QString KVBuildList(const QStringList& keys, const QStringList& values) const;
    // The value of key, or an empty (invalid) variant when the list lacks it.
    Q_INVOKABLE QVariant KVGetValue(const QString& list, const QString& key) const;
    Q_INVOKABLE QString SubstituteArgs(const QString& text, const QStringList& values) const;
    Q_INVOKABLE void CloseSplashScreenOf(QObject* uiControl) const;
    // The decimals of the company's functional currency: the link's company
    // profile names the currency, the session's currency table its decimals.
    // Throws UiError when either object is missing or not of its kind.
    Q_INVOKABLE int FunctionalCurrencyDecimals(QObject* session, QObject* dbLink) const;
};

}  // namespace kv::tmpl

#endif
