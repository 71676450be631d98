// KestavDBLink: one database link to the session's company: opens views,
// runs nested transactions, checks security resources and answers the
// company record (home currency, rate type).
#pragma once

#include <QObject>
#include <QString>

#include "kestav/session.h"
#include "kestav_view.h"

namespace kv::ui {

class KestavDBLink : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Handle READ handle)
    Q_PROPERTY(bool IsOpen READ isOpen)
    Q_PROPERTY(QString CompanyID READ companyId)
    Q_PROPERTY(QString HomeCurrency READ homeCurrency)
    Q_PROPERTY(QString RateType READ rateType)
    Q_PROPERTY(QString FunctionalCurrency READ functionalCurrency)
    Q_PROPERTY(QString CompanyName READ companyName)
public:
    // owns: the link is closed with this object.
    KestavDBLink(KvSession* session, KvLink link, bool owns, QObject* parent = nullptr);
    ~KestavDBLink() override;

    KvSession* session() const { return session_; }
    KvLink link() const { return link_; }
    int handle() const { return link_; }
    bool isOpen() const { return open_; }
    QString companyId() const;
    QString homeCurrency() const;
    QString rateType() const;
    QString functionalCurrency() const;
    QString companyName() const;

    // A new instance of the view; the caller owns it (its parent is this link
    // until the caller reparents or deletes it).  Throws UiError.
    Q_INVOKABLE kv::ui::KestavView* OpenView(const QString& viewId, int flags = -1);
    // Nested transactions: Begin answers the level; Commit and Rollback take
    // the innermost level.
    Q_INVOKABLE int TransactionBegin();
    Q_INVOKABLE void TransactionCommit(int level);
    Q_INVOKABLE void TransactionRollback(int level);
    // Runs body in a transaction of its own: committed when body returns,
    // rolled back when it throws.  The exception goes on; a failing rollback
    // does not replace it (a lost connection's transaction ends with it).
    template <typename F>
    void inTransaction(F&& body) {
        const int level = TransactionBegin();
        try {
            body();
        } catch (...) {
            try {
                TransactionRollback(level);
            } catch (...) {
            }
            throw;
        }
        TransactionCommit(level);
    }
    // True when the user holds the resource ("**ADMIN**", "LXIMPORT  ").
    Q_INVOKABLE bool SecurityCheck(const QString& resource) const;
    Q_INVOKABLE void Close();

private:
    void requireOpen(const char* what) const;
    KvSession* session_;
    KvLink link_;
    bool owns_;
    bool open_ = true;
};

}  // namespace kv::ui
