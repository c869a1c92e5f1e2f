#include "services/clock.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
QDateTime g_fixed;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard guard(g_lock);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

qint64 Clock::nowMs()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime& at)
{
    std::lock_guard guard(g_lock);
    g_fixed = at;
}
