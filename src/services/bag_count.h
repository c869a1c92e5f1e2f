#pragma once

#include <QVariant>

namespace Bardana {
// A bag count: the value's text read as a whole number; a real such as 12.0
// (text "12.0") or 2.5 is unreadable and counts 0.
qint64 readBags(const QVariant& value);
} // namespace Bardana
