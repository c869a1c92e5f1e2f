#pragma once

#include "services/database_handle.h"

#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <mutex>

// The database file is missing or empty while a log beside it (a write-ahead
// log or journal with its header) may hold the whole book, as a crash, a copy
// or a sync tool can leave it. A first launch would remove the log, and SQLite
// deletes the write-ahead log of an empty file when it opens it, so the
// opening stops first, touches no file and names both; the message is meant
// for the user.
class LogBesideEmptyFileError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    void raise() const override { throw *this; }
    LogBesideEmptyFileError* clone() const override { return new LogBesideEmptyFileError(*this); }
};

// The single owner of the database connection. All SQL runs on one database
// thread, one call at a time in the order made; the UI thread reaches it
// through run(), which yields a QFuture. The first call opens the file (on a
// first launch: copies the pre-built asset and seeds it; a file of an older
// schema is upgraded, one of a newer schema refused); a failed opening is
// retried by the next call.
class LocalDatabaseService {
public:
    static LocalDatabaseService& instance();

    static constexpr const char* kFileName = "kestro_offline_erp.db";
    static constexpr const char* kAssetPath = ":/assets/kestro_offline_erp.db";

    template <typename Work>
    auto run(Work&& work) -> QFuture<std::invoke_result_t<Work, DatabaseHandle&>>
    {
        using R = std::invoke_result_t<Work, DatabaseHandle&>;
        // A promise rather than QtConcurrent::run: a QtConcurrent future lets a
        // thread that waits on it run the queued work itself, which would put
        // SQL on a second thread beside the database thread.
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([this, promise, w = std::forward<Work>(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>)
                    w(handleOnWorker());
                else
                    promise->addResult(w(handleOnWorker()));
            } catch (const DatabaseError& e) {
                promise->setException(e);
            } catch (const std::exception& e) {
                promise->setException(DatabaseError(QString::fromUtf8(e.what())));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Where the database lives: the application-data folder, unless set.
    // With the default folder disallowed (tests), an unset path is no
    // database at all: every call fails, and no folder is made.
    QString databasePath() const;
    void setDatabasePath(const QString& path);
    void allowDefaultFolder(bool allowed);
    // The embedded database: the first-launch copy and the schema that an
    // older file is upgraded to.
    void setAssetPath(const QString& path);
    // Closes the connection (after queued work); the next run opens again.
    void close();
    // Finishes once every call made before it has run; opens nothing.
    QFuture<void> barrier();

    // Copies the pre-built asset into `path` and seeds it; all or nothing.
    // Exposed for tests and tools.
    static void createSeededDatabase(const QString& assetPath, const QString& path);

    // The page cache of the program's connection, in KiB: the pages a
    // report or register of a large book reads again stay in memory instead
    // of going back to the file.
    static constexpr int kCacheKib = 65536;
    // Sets the connection's page cache as the program's own connection has it
    // (the benchmarks open theirs the same way).
    static void tuneConnection(sqlite3* db);

private:
    template <typename F>
    class Task : public QRunnable {
    public:
        explicit Task(F&& f) : m_f(std::move(f)) {}
        void run() override { m_f(); }

    private:
        F m_f;
    };
    template <typename F>
    void post(F&& f)
    {
        m_pool.start(new Task<std::decay_t<F>>(std::forward<F>(f)));
    }

    LocalDatabaseService();
    ~LocalDatabaseService();
    DatabaseHandle& handleOnWorker();
    void closeOnWorker();

    QThreadPool m_pool;
    mutable std::mutex m_configLock;
    QString m_path;
    QString m_assetPath;
    bool m_defaultAllowed = true;
    struct Connection;
    std::unique_ptr<Connection> m_conn; // touched on the database thread only
};
