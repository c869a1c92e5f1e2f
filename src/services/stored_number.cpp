#include "services/stored_number.h"

#include "services/number_locale.h"

#include <cmath>

bool Format::tryReadNumber(const QVariant& value, double* out)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (isWholeNumber(value)) {
        *out = double(value.toLongLong());
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        const double d = numberLocale().toDouble(value.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    default: return false;
    }
}

double Format::readNumber(const QVariant& value)
{
    double d = 0;
    return tryReadNumber(value, &d) ? d : 0.0;
}

qint64 Format::readInt(const QVariant& value, qint64 fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    if (isWholeNumber(value))
        return value.toLongLong();
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        return std::isfinite(d) && d == std::floor(d) ? qint64(d) : fallback;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    default: return fallback;
    }
}
