/*
 * Checks, loads and deletes documents kept as one header row and its line rows, in whichever pair
 * of tables the caller's Tables names. Lines are tied to their header through the headerKey
 * column, which both load and remove match against the header's id.
 */
#include "services/line_documents.h"

#include "services/saving.h"

namespace LineDocuments {

QString partyAndProductsProblem(const QVariant& accountId, const QList<QVariant>& productIds)
{
    if (!Documents::idOf(accountId))
        return QStringLiteral("Please select a Party");
    // The empty test must come first, as first() needs an element. A blank first row gets this
    // message; a blank later one gets the message below.
    if (productIds.isEmpty() || !Documents::idOf(productIds.first()))
        return QStringLiteral("Please add at least one product");
    // A blank row would print as an empty line and block every later edit.
    for (const QVariant& product : productIds) {
        if (!Documents::idOf(product))
            return QStringLiteral("Please select a product on every item row.");
    }
    return {};
}

std::optional<Stored> load(DatabaseHandle& db, const Tables& tables, qint64 id, const QString& lineOrder)
{
    const Rows header = db.queryTable(QString::fromLatin1(tables.header), QStringLiteral("id = ?"), {id});
    if (header.isEmpty())
        return std::nullopt;
    return Stored{header.first(),
                  db.queryTable(QString::fromLatin1(tables.lines), QString::fromLatin1(tables.headerKey) + QStringLiteral(" = ?"),
                                {id}, lineOrder)};
}

QString statusText(const Row& row)
{
    // Only a null status becomes PENDING; an empty text stays empty.
    const QVariant status = row.value(QStringLiteral("status"));
    return status.isNull() ? QStringLiteral("PENDING") : status.toString().toUpper();
}

Outcome remove(DatabaseHandle& db, const Tables& tables, qint64 id)
{
    return Saving::remove(db, QString(), QStringLiteral("Document Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        // Lines go before the header, so no line ever names a missing header, which an enforced
        // foreign key would refuse.
        tx.deleteRows(QString::fromLatin1(tables.lines), QString::fromLatin1(tables.headerKey) + QStringLiteral(" = ?"), {id});
        tx.deleteRows(QString::fromLatin1(tables.header), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

} // namespace LineDocuments
