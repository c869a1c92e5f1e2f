#pragma once

#include "services/outcome.h"
#include "services/saving.h"

#include <QDebug>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <optional>
#include <utility>

// Hears every answer a context starts waiting for through whenFinished, as
// it starts: the keyboard's holds wait for each load an opening starts,
// wherever it starts it (the screen, a dialog, a menu's action). Set once
// at start by a layer above; none by default.
namespace AsyncWatch {
using Listener = void (*)(QObject* context, QFutureWatcherBase* watcher);
void setListener(Listener listener);
void started(QObject* context, QFutureWatcherBase* watcher);
} // namespace AsyncWatch

// Runs handler(future) on the context's thread once the future has finished,
// and only while the context still exists: a screen that has gone never sees
// the answer. The handler always runs from the event loop, never inside the
// call, even when the future is already finished. It takes the QFuture and
// reads it with valueOf or outcomeOf below.
//
// Used instead of QFuture::then(context, ...), which on this Qt asserts (debug)
// or runs later links of a chain (release) when the context dies first.
template <typename T, typename Handler>
void whenFinished(QObject* context, const QFuture<T>& future, Handler&& handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, h = std::forward<Handler>(handler)]() mutable {
                         watcher->deleteLater();
                         h(watcher->future());
                     });
    watcher->setFuture(future);
    AsyncWatch::started(context, watcher);
}

namespace AsyncDetail {
template <typename T, typename Read>
std::optional<T> readOrNothing(Read&& read, const QString& logPrefix, QString* error)
{
    QString text;
    try {
        return read();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        // A throw that is not a std::exception reaches a promise as it is.
        text = QStringLiteral("unknown error");
    }
    if (!logPrefix.isEmpty())
        qDebug().noquote() << logPrefix + text;
    if (error)
        *error = text;
    return std::nullopt;
}
} // namespace AsyncDetail

// The one reader of a finished future: its value, or nothing when its work
// threw (anything; what is not a std::exception reads "unknown error"). The error's text goes to `error` when asked for, and to the console
// after `logPrefix` when one is given.
template <typename T>
std::optional<T> valueOf(const QFuture<T>& future, const QString& logPrefix = {}, QString* error = nullptr)
{
    return AsyncDetail::readOrNothing<T>([&] { return future.result(); }, logPrefix, error);
}

// valueOf that moves the value out of the future instead of copying it (a
// large page of rows); the future holds no value afterwards.
template <typename T>
std::optional<T> takeValueOf(QFuture<T>& future, const QString& logPrefix = {}, QString* error = nullptr)
{
    return AsyncDetail::readOrNothing<T>([&] { return future.takeResult(); }, logPrefix, error);
}

// The outcome a finished future holds or, when its work threw, the one
// failure wording (Saving::failure), written to the console after `logPrefix`.
inline Outcome outcomeOf(const QFuture<Outcome>& future, const QString& logPrefix = {})
{
    QString error;
    if (std::optional<Outcome> o = valueOf(future, QString(), &error))
        return *o;
    return Saving::failure(error, logPrefix);
}
