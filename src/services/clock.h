#pragma once

#include <QDateTime>

// The program's clock. Tests set it so that document numbers and time
// stamps are known in advance.
namespace Clock {
QDateTime now();
qint64 nowMs();
void setFixed(const QDateTime& at); // an invalid QDateTime returns to the system clock
} // namespace Clock
