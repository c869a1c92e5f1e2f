#include "services/master_deletes.h"

#include "services/reference_checks.h"

namespace MasterDeletes {

Outcome guarded(DatabaseHandle& db, const std::function<Outcome(DatabaseHandle&)>& work)
{
    try {
        return db.inTransaction([&work](DatabaseHandle& tx) { return work(tx); });
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

Outcome deleteAccount(DatabaseHandle& db, qint64 id)
{
    return guarded(db, [id](DatabaseHandle& tx) {
        // Documents, ledger lines and balances would point at nothing.
        if (ReferenceChecks::isAccountReferenced(tx, id))
            return Outcome::refused(QString::fromLatin1(kAccountInUseMessage));
        tx.deleteRows(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteAccountGroup(DatabaseHandle& db, qint64 id)
{
    return guarded(db, [id](DatabaseHandle& tx) {
        if (!tx.queryTable(QStringLiteral("accounts"), QStringLiteral("account_group_id = ?"), {id}, {}, 1).isEmpty())
            return Outcome::refused(QString::fromLatin1(kGroupInUseMessage));
        tx.deleteRows(QStringLiteral("account_groups"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteCharge(DatabaseHandle& db, qint64 id)
{
    return guarded(db, [id](DatabaseHandle& tx) {
        tx.deleteRows(QStringLiteral("charges"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

} // namespace MasterDeletes
