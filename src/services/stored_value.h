#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Values on their way into or out of a row.
namespace StoredValue {

// A picked id as stored: the number, or null for none (Documents::idOf).
QVariant idOrNull(const QVariant& picked);
QVariant idOrNull(const std::optional<qint64>& id);

// A value's text as Qt reads it ("3" for the real 3.0); empty for null.
QString textOf(const QVariant& value);

} // namespace StoredValue
