/*
 * A missing id becomes an invalid QVariant, not 0; the picked-value overload only resolves the id
 * and hands it on.
 */
#include "services/stored_value.h"

#include "services/documents.h"

namespace StoredValue {

QVariant idOrNull(const QVariant& picked)
{
    return idOrNull(Documents::idOf(picked));
}

QVariant idOrNull(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace StoredValue
