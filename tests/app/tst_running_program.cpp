// The program itself, started and watched from outside as a user's desktop
// would: a second start on the same books says that they are open in another
// window and changes nothing; a program killed with SIGKILL keeps no later
// start out; a crash leaves its backtrace on stderr and in the data folder's
// crash file, and the program still ends by its signal.
#include "services/book_lock.h"
#include "services/crash_trace.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A user of the program's own: HOME and the XDG folders in a temporary folder.
class Home {
public:
    Home()
    {
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir().mkpath(path(sub));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* sub) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(sub)); }
    QString dataFolder() const { return path("data") + QStringLiteral("/Kestro/Kestro ERP"); }
    QString dataFile(const char* name) const { return QDir(dataFolder()).filePath(QString::fromLatin1(name)); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No desktop session's services: the program's secret store stays out of the user's.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // Books of the program's own making, with the administrator signed in:
    // the program opens them as it starts.
    void seedSignedInBooks() const
    {
        QDir().mkpath(dataFolder());
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath),
                                                   dataFile(LocalDatabaseService::kFileName));
        Preferences::setFilePath(dataFile("preferences.ini"));
        for (const auto& [key, value] : {std::pair{PrefKeys::token, "standalone_mode_sign_in_tag"},
                                         std::pair{PrefKeys::name, "Admin"},
                                         std::pair{PrefKeys::role, "Administrator"},
                                         std::pair{PrefKeys::tenantId, "1"}, std::pair{PrefKeys::userId, "1"}})
            Preferences::setString(QString::fromLatin1(key), QString::fromLatin1(value));
        Preferences::setFilePath({});
    }

private:
    QTemporaryDir m_dir;
};

// Everything the data folder holds: each file's bytes, mode and times, and the
// folder's own mode and time (which a file made and removed again changes).
struct FolderState {
    struct Entry {
        QByteArray bytes;
        mode_t mode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Entry&) const = default;
    };
    std::map<QString, Entry> entries;
    bool operator==(const FolderState&) const = default;

    static Entry entryOf(const QString& path)
    {
        struct stat st {};
        Entry e;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return e;
        e.mode = st.st_mode;
        e.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        e.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                e.bytes = f.readAll();
        }
        return e;
    }

    static FolderState of(const QString& folder)
    {
        FolderState state;
        state.entries[QStringLiteral(".")] = entryOf(folder);
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            state.entries[QDir(folder).relativeFilePath(path)] = entryOf(path);
        }
        return state;
    }

    QString describe() const
    {
        QStringList lines;
        for (const auto& [name, e] : entries)
            lines << QStringLiteral("%1 mode %2 size %3 modified %4")
                         .arg(name)
                         .arg(e.mode, 0, 8)
                         .arg(e.bytes.size())
                         .arg(e.modifiedNs);
        return lines.join(QLatin1Char('\n'));
    }
};

QString firstWord(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).trimmed();
}

// One start of the program.
class Program {
public:
    explicit Program(const Home& home) : m_home(home)
    {
        m_process.setProcessEnvironment(home.environment());
        m_process.setWorkingDirectory(home.path("data"));
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            if (m_stopped)
                ::kill(pid(), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool start()
    {
        m_process.start(QStringLiteral(KESTRO_PROGRAM), {});
        return m_process.waitForStarted(30000);
    }
    pid_t pid() const { return pid_t(m_process.processId()); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }
    QString errors()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_errors;
    }

    void stop() { m_stopped = ::kill(pid(), SIGSTOP) == 0; }
    void resume()
    {
        if (m_stopped)
            ::kill(pid(), SIGCONT);
        m_stopped = false;
    }

    // Holds the book lock: /proc/locks lists an exclusive flock of this
    // process on the lock file (a trial lock of the test's own would refuse
    // a start that came at that moment).
    bool holdsBookLock() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(m_home.dataFile(BookLock::kFileName)).constData(), &st) != 0)
            return false;
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QString inode = QStringLiteral(":%1").arg(quint64(st.st_ino));
        for (const QByteArray& raw : locks.readAll().split('\n')) {
            const QStringList f = QString::fromLatin1(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // "1: FLOCK  ADVISORY  WRITE 1234 00:2e:5678 0 EOF"; waiters' lines carry "->"
            if (f.size() >= 6 && f[1] == QLatin1String("FLOCK") && f[3] == QLatin1String("WRITE")
                && f[4].toLongLong() == pid() && f[5].endsWith(inode))
                return true;
        }
        return false;
    }

    // Has the database file open: it has read its books.
    bool holdsBooks() const
    {
        const QString books = QFileInfo(m_home.dataFile(LocalDatabaseService::kFileName)).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            if (!books.isEmpty() && QFile::symLinkTarget(fds.filePath(fd)) == books)
                return true;
        return false;
    }

    // The main thread sleeps waiting for events (in poll, as the event loop does).
    bool waitsForEvents() const
    {
        const QString call = firstWord(QStringLiteral("/proc/%1/task/%1/syscall").arg(pid()));
        bool number = false;
        const long n = call.toLong(&number);
        if (!number)
            return false;
#ifdef SYS_poll
        if (n == SYS_poll)
            return true;
#endif
        return n == SYS_ppoll;
    }

    // Has come up: seen past its start, holding the lock (and its books when
    // it has any), its main thread waiting for events. Kept once seen: the
    // main thread wakes for each event.
    bool cameUp(bool withBooks)
    {
        m_cameUp = m_cameUp || (running() && holdsBookLock() && (!withBooks || holdsBooks()) && waitsForEvents());
        return m_cameUp;
    }

private:
    const Home& m_home;
    QProcess m_process;
    QString m_errors;
    bool m_stopped = false;
    bool m_cameUp = false;
};

// The trace the crash handler printed, from its first line to its last.
QString traceIn(const QString& text, const QString& header)
{
    const qsizetype start = text.indexOf(header);
    if (start < 0)
        return {};
    const QString end = QStringLiteral("*** end of backtrace\n");
    const qsizetype stop = text.indexOf(end, start);
    return stop < 0 ? QString() : text.mid(start, stop + end.size() - start);
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

constexpr int kUpMs = 120000;

} // namespace

class TestRunningProgram : public QObject {
    Q_OBJECT
private slots:
    void secondStartIsRefused_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("books open, signed in") << true;
        // Nothing but the lock in the folder: the refusal makes no database and no preferences.
        QTest::newRow("at the sign-in, no books yet") << false;
    }
    void secondStartIsRefused()
    {
        QFETCH(bool, signedIn);
        Home home;
        if (signedIn)
            home.seedSignedInBooks();
        Program first(home);
        QVERIFY(first.start());
        QTRY_VERIFY_WITH_TIMEOUT(!first.running() || first.cameUp(signedIn), kUpMs);
        QVERIFY2(first.running(), qPrintable(first.errors()));

        // Held still while the second starts, so whatever changes is the second's doing.
        first.stop();
        const FolderState before = FolderState::of(home.dataFolder());
        Program second(home);
        QVERIFY(second.start());
        QVERIFY(second.process().waitForFinished(kUpMs));
        const FolderState after = FolderState::of(home.dataFolder());
        first.resume();

        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(second.process().exitCode() != 0);
        QVERIFY2(second.errors().contains(BookLock::refusalText()), qPrintable(second.errors()));
        QVERIFY2(before == after, qPrintable(before.describe() + QStringLiteral("\n--- after:\n") + after.describe()));
        QVERIFY(first.running());

        // Killed, the first keeps no one out: the next start runs.
        QCOMPARE(::kill(first.pid(), SIGKILL), 0);
        QVERIFY(first.process().waitForFinished(30000));
        QCOMPARE(first.process().exitCode(), SIGKILL);
        QVERIFY(QFileInfo::exists(home.dataFile(BookLock::kFileName)));
        Program third(home);
        QVERIFY(third.start());
        QTRY_VERIFY_WITH_TIMEOUT(!third.running() || third.cameUp(signedIn), kUpMs);
        QVERIFY2(third.running(), qPrintable(third.errors()));
        QVERIFY2(!third.errors().contains(BookLock::refusalText()), qPrintable(third.errors()));
        QCOMPARE(posixMode(home.dataFile(BookLock::kFileName)), 0600);
    }

    void crashLeavesItsTrace_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGSEGV") << SIGSEGV;
        QTest::newRow("SIGABRT") << SIGABRT;
    }
    // The signal comes from outside while the program waits in its event loop:
    // nothing in the program crashes on purpose.
    void crashLeavesItsTrace()
    {
        QFETCH(int, signal);
        if (CrashTrace::kUnderAddressSanitizer && signal == SIGSEGV)
            QSKIP("AddressSanitizer takes SIGSEGV and writes its own report; the crash handler never runs");
        Home home;
        Program program(home);
        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(!program.running() || program.cameUp(false), kUpMs);
        QVERIFY2(program.running(), qPrintable(program.errors()));

        const pid_t pid = program.pid();
        QCOMPARE(::kill(pid, signal), 0);
        // Symbolizing takes a while on a loaded machine.
        QVERIFY(program.process().waitForFinished(180000));
        QCOMPARE(program.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.process().exitCode(), signal);

        const QString name = QLatin1String(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT");
        const QString header = QStringLiteral("*** kestro_erp received %1 (%2)").arg(name).arg(signal);
        const QString trace = traceIn(program.errors(), header);
        QVERIFY2(!trace.isEmpty(), qPrintable(program.errors()));
        QVERIFY2(trace.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" sent by process %1 ").arg(getpid())),
                 qPrintable(trace));
        // Symbolized: the program's own main and the event loop it waited in.
        const auto frameNaming = [&](const QString& function) {
            return QRegularExpression(QStringLiteral("^#\\d+ 0x[0-9a-f]+ in %1\\b").arg(function),
                                      QRegularExpression::MultilineOption)
                .match(trace)
                .hasMatch();
        };
        QVERIFY2(frameNaming(QStringLiteral("main")), qPrintable(trace));
        QVERIFY2(frameNaming(QStringLiteral("QCoreApplication::exec")), qPrintable(trace));

        const QString crashFile = home.dataFile(CrashTrace::kCrashFileName);
        QCOMPARE(posixMode(crashFile), 0600);
        const QString written = readAll(crashFile);
        const QString firstLine = written.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^kestro_erp crashed at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC: "
                                                   "%1 \\(%2\\), process %3$")
                                        .arg(name)
                                        .arg(signal)
                                        .arg(pid))
                     .match(firstLine)
                     .hasMatch(),
                 qPrintable(written));
        QCOMPARE(traceIn(written, header), trace);
    }
};

QTEST_GUILESS_MAIN(TestRunningProgram)
#include "tst_running_program.moc"
