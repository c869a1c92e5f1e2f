#include "services/saving.h"

#include "services/bounds.h"

#include <QDebug>

namespace Saving {

Outcome failure(const QString& error, const QString& logPrefix)
{
    qDebug().noquote() << logPrefix + error;
    return Outcome::failed(QStringLiteral("Error: ") + error);
}

Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write)
{
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    try {
        TransactionGuard guard(db);
        Outcome outcome = write(db);
        // Only a done write is kept: one that answers a refusal or a failure
        // after it has written leaves the file as it was, nested or not.
        if (outcome.isDone())
            guard.commit();
        return outcome;
    } catch (const Bounds::Exceeded& e) {
        return Outcome::refused(e.text());
    } catch (const std::exception& e) {
        return failure(QString::fromUtf8(e.what()), logPrefix);
    }
}

} // namespace Saving
