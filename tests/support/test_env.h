#pragma once

#include "services/database_handle.h"
#include "services/local_db_service.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// A test's own world: a temporary folder holding its database (a copy of a
// seeded template, made once per process) and its preference file. Nothing
// touches the user's real folders.
class TestEnv {
public:
    // seeded=false leaves no database file, so the next call is a first launch.
    explicit TestEnv(bool seeded = true);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString dir() const { return m_dir.path(); }
    QString dbPath() const;
    QString prefsPath() const;

    // Throws away the database and starts from a fresh seeded copy.
    void resetDatabase(bool seeded = true);

    // Runs work on the database thread and waits for it.
    template <typename Work>
    auto db(Work&& work)
    {
        auto future = LocalDatabaseService::instance().run(std::forward<Work>(work));
        if constexpr (std::is_void_v<std::invoke_result_t<Work, DatabaseHandle&>>)
            future.waitForFinished();
        else
            return future.result();
    }
    // Plain SQL helpers on the test database.
    Rows query(const QString& sql, const QVariantList& args = {});
    qint64 insert(const QString& table, const Row& row);
    void exec(const QString& sql);

private:
    QTemporaryDir m_dir;
};

// A file's permission bits as `stat` gives them (0600), -1 when it is absent.
int posixMode(const QString& path);

// Waits for a future while the event loop runs, so continuations bound to
// widgets get delivered. Fails the wait after timeoutMs.
template <typename T>
bool waitFor(const QFuture<T>& future, int timeoutMs = 20000)
{
    if (future.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
    return future.isFinished();
}

// Lets queued work on the database thread and the UI thread settle: waits on
// a barrier behind every database call made so far (opening nothing), then
// lets the UI thread deliver their answers. The way to show that nothing
// (more) happens, in place of a fixed sleep.
void settle(int rounds = 3);
