/*
 * Serves the system time or a fixed one under a mutex; nowMs takes no lock itself, since now()
 * already does.
 */
#include "services/clock.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_clockLock;
QDateTime g_fixed;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard guard(g_clockLock);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

qint64 Clock::nowMs()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime& at)
{
    std::lock_guard guard(g_clockLock);
    g_fixed = at;
}
