#include "services/bag_count.h"

#include "services/format.h"

qint64 Bardana::readBags(const QVariant& value)
{
    // A stored integer reads as itself; only other values go through their text.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    if (!value.isValid() || value.isNull())
        return 0;
    // A real's text as the mandi screens show it ("12.0").
    const QString text = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                             ? Format::plain(value)
                             : value.toString();
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}
