#pragma once

#include "services/async.h"
#include "services/local_db_service.h"

#include <QDebug>

#include <exception>
#include <type_traits>
#include <utility>

// Runs work(db) on the database thread; then, on the context's thread and
// only while the context lives, apply(result), or on a failure the console
// line failurePrefix + the error (what is shown stays); ended() runs after
// either.
template <typename Work, typename Apply, typename Ended>
void runLoad(QObject* context, Work work, Apply apply, const QString& failurePrefix, Ended ended)
{
    using Result = std::invoke_result_t<Work, DatabaseHandle&>;
    auto future = LocalDatabaseService::instance().run(std::move(work));
    whenFinished(context, future,
                 [apply = std::move(apply), failurePrefix, ended = std::move(ended)](QFuture<Result> f) {
                     if (auto result = valueOf(f, failurePrefix))
                         apply(std::move(*result));
                     ended();
                 });
}
