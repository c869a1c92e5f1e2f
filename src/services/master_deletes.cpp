/*
 * Deletes single master rows by id through Saving::remove. The account and group lambdas first
 * look for rows that still point at theirs and refuse before any delete is issued; check and
 * delete share the handle tx and so one transaction. A charge is deleted without a check.
 */
#include "services/master_deletes.h"

#include "services/reference_checks.h"
#include "services/saving.h"

namespace MasterDeletes {

const QString& deleteLog()
{
    static const QString prefix = QStringLiteral("Master Delete Error: ");
    return prefix;
}

Outcome deleteAccount(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), deleteLog(), [id](DatabaseHandle& tx) {
        // Documents, ledger lines and balances would point at nothing.
        if (ReferenceChecks::isAccountReferenced(tx, id))
            return Outcome::refused(QString::fromLatin1(kAccountInUseMessage));
        tx.deleteRows(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteAccountGroup(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), deleteLog(), [id](DatabaseHandle& tx) {
        // One matching ledger is enough to refuse, so the read stops at a limit of 1.
        if (!tx.queryTable(QStringLiteral("accounts"), QStringLiteral("account_group_id = ?"), {id}, {}, 1).isEmpty())
            return Outcome::refused(QString::fromLatin1(kGroupInUseMessage));
        tx.deleteRows(QStringLiteral("account_groups"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteCharge(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), deleteLog(), [id](DatabaseHandle& tx) {
        // The number of deleted rows is not looked at, so an id already gone also answers done.
        tx.deleteRows(QStringLiteral("charges"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

} // namespace MasterDeletes
