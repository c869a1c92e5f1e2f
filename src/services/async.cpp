/*
 * Holds one process-wide listener and passes it the watchers reported as started.
 */
#include "services/async.h"

#include <atomic>

namespace {
std::atomic<AsyncWatch::Listener> g_asyncListener{nullptr};
} // namespace

void AsyncWatch::setListener(Listener listener)
{
    g_asyncListener.store(listener);
}

void AsyncWatch::started(QObject* context, QFutureWatcherBase* watcher)
{
    // Loaded once, so a concurrent setListener cannot null the pointer between test and call.
    if (Listener listener = g_asyncListener.load())
        listener(context, watcher);
}
