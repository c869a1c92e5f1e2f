// One program at a time on a book: a second lock on the same folder is refused
// while the first is held, and the book is free again once its holder closes
// the lock or dies, however it dies.
#include "services/book_lock.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <csignal>
#include <sys/stat.h>

namespace {

QString lockChildPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestro_book_lock_child"));
}

// A helper process holding the lock on a folder until it is killed.
struct Holder {
    QProcess process;
    qint64 grandchild = 0; // the child the holder started, when asked to

    // The holder's first line: "held", "elsewhere" or "unavailable".
    QString start(const QString& folder, bool withChild)
    {
        QStringList args{folder};
        if (withChild)
            args << QStringLiteral("with-child");
        process.start(lockChildPath(), args);
        if (!process.waitForStarted(10000))
            return process.errorString();
        const QString said = readLine();
        if (withChild) {
            const QString child = readLine();
            if (child.startsWith(QLatin1String("child ")))
                grandchild = child.mid(6).toLongLong();
        }
        return said;
    }

    QString readLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return QStringLiteral("(no answer)");
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    ~Holder()
    {
        if (grandchild > 0)
            ::kill(pid_t(grandchild), SIGKILL);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// Sets the process's umask for a scope: a lock file's mode must not depend on it.
struct Umask {
    mode_t before;
    explicit Umask(mode_t mask) : before(::umask(mask)) {}
    ~Umask() { ::umask(before); }
};

} // namespace

class TestBookLock : public QObject {
    Q_OBJECT
private slots:
    void secondLockOnTheFolderIsRefused()
    {
        QTemporaryDir dir;
        BookLock first(dir.path());
        QCOMPARE(first.state(), BookLock::State::Held);
        // Two opens of one file conflict even within one process.
        const BookLock second(dir.path());
        QCOMPARE(second.state(), BookLock::State::HeldElsewhere);
        // Another folder is another book.
        QTemporaryDir other;
        QCOMPARE(BookLock(other.path()).state(), BookLock::State::Held);
    }

    void closedLockFreesTheBook()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<BookLock>(dir.path());
        QCOMPARE(first->state(), BookLock::State::Held);
        first.reset();
        // The file stays behind, and does not keep anyone out.
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QString::fromLatin1(BookLock::kFileName))));
        const BookLock next(dir.path());
        QCOMPARE(next.state(), BookLock::State::Held);
    }

    void killedHolderLeavesTheBookFree_data()
    {
        QTest::addColumn<bool>("withChild");
        QTest::newRow("holder killed") << false;
        // A child the holder started outlives it: the lock must not live on in it.
        QTest::newRow("holder killed, its child still running") << true;
    }
    void killedHolderLeavesTheBookFree()
    {
        QFETCH(bool, withChild);
        QTemporaryDir dir;
        Holder holder;
        QCOMPARE(holder.start(dir.path(), withChild), QStringLiteral("held"));
        if (withChild)
            QVERIFY(holder.grandchild > 0);
        QCOMPARE(BookLock(dir.path()).state(), BookLock::State::HeldElsewhere);

        QCOMPARE(::kill(pid_t(holder.process.processId()), SIGKILL), 0);
        QVERIFY(holder.process.waitForFinished(10000));
        QCOMPARE(holder.process.exitStatus(), QProcess::CrashExit);
        if (withChild)
            QCOMPARE(::kill(pid_t(holder.grandchild), 0), 0); // still there

        const BookLock next(dir.path());
        QCOMPARE(next.state(), BookLock::State::Held);
        // And a program started now is the one refused.
        Holder late;
        QCOMPARE(late.start(dir.path(), false), QStringLiteral("elsewhere"));
    }

    void lockFileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<int>("folderMode");   // of a folder that is there before
        QTest::addColumn<int>("fileMode");     // of a lock file left before; -1: none
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        QTest::newRow("first start: folder and file made") << false << 0 << -1 << 022 << 0700 << 0600;
        QTest::newRow("first start, open umask") << false << 0 << -1 << 0 << 0700 << 0600;
        QTest::newRow("folder there, file made") << true << 0700 << -1 << 0 << 0700 << 0600;
        // The database's opening narrows a folder it found, once it has read the books.
        QTest::newRow("wide folder left to the database's opening") << true << 0755 << -1 << 022 << 0755 << 0600;
        QTest::newRow("file left wide is narrowed") << true << 0700 << 0644 << 022 << 0700 << 0600;
    }
    void lockFileIsOwnerOnly()
    {
        QFETCH(bool, folderThere);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, umask);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/share/Kestro/Kestro ERP");
        const QString file = QDir(folder).filePath(QString::fromLatin1(BookLock::kFileName));
        if (folderThere) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        }
        if (fileMode >= 0) {
            QFile left(file);
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.close();
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
        }
        const Umask mask{mode_t(umask)};
        const BookLock lock(folder);
        QCOMPARE(lock.state(), BookLock::State::Held);
        QCOMPARE(lock.filePath(), file);
        QCOMPARE(posixMode(folder), folderAfter);
        QCOMPARE(posixMode(file), fileAfter);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QString::fromLatin1(BookLock::kFileName)});
    }

    // Only another program's lock refuses a start; a lock that cannot be
    // taken is no refusal (the database's opening says what is wrong).
    void readOnlyFolder_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<BookLock::State>("state");
        QTest::newRow("no lock file: none made") << false << BookLock::State::Unavailable;
        // Any descriptor locks: a file there still keeps two programs apart.
        QTest::newRow("lock file there: locked") << true << BookLock::State::Held;
    }
    void readOnlyFolder()
    {
        QFETCH(bool, fileThere);
        QFETCH(BookLock::State, state);
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QString::fromLatin1(BookLock::kFileName));
        if (fileThere) {
            QFile left(file);
            QVERIFY(left.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(dir.path()).constData(), 0700); });

        std::optional<BookLock> lock(std::in_place, dir.path());
        QCOMPARE(lock->state(), state);
        QCOMPARE(QFileInfo::exists(file), fileThere);
        if (state == BookLock::State::Unavailable)
            QVERIFY(!lock->reason().isEmpty());
        else
            QCOMPARE(BookLock(dir.path()).state(), BookLock::State::HeldElsewhere);
        QCOMPARE(posixMode(dir.path()), 0500);
    }
};

QTEST_GUILESS_MAIN(TestBookLock)
#include "tst_book_lock.moc"
