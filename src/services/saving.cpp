#include "services/saving.h"

#include "services/bounds.h"

#include <QDebug>

namespace Saving {

Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write)
{
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    try {
        return db.inTransaction(write);
    } catch (const Bounds::Exceeded& e) {
        return Outcome::refused(e.text());
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << logPrefix + message;
        return Outcome::failed(message);
    }
}

} // namespace Saving
