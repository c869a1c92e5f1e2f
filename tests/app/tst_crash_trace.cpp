// A crash leaves a backtrace that names the crashing function and its
// file:line, on any thread and behind QtTest's own handler, on stderr and in
// the crash file, and the program still ends by its signal.
#include "services/crash_trace.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {

QString childPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestro_crash_trace_child"));
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The trace the handler wrote, from its first line to its last; empty when there is none.
QString traceIn(const QString& text, const QString& header)
{
    const qsizetype start = text.indexOf(header);
    const QString end = QStringLiteral("*** end of backtrace\n");
    const qsizetype stop = start < 0 ? -1 : text.indexOf(end, start);
    return stop < 0 ? QString() : text.mid(start, stop + end.size() - start);
}

// The crash file's line before each trace.
QRegularExpression crashFileHeader(const QString& signal, int number)
{
    return QRegularExpression(QStringLiteral("^kestro_crash_trace_child crashed at (\\d{4}-\\d\\d-\\d\\d "
                                             "\\d\\d:\\d\\d:\\d\\d) UTC: %1 \\(%2\\), process \\d+$")
                                  .arg(signal)
                                  .arg(number),
                              QRegularExpression::MultilineOption);
}

// The time a crash file's header gives, in UTC.
QDateTime crashTime(const QRegularExpressionMatch& header)
{
    QDateTime at = QDateTime::fromString(header.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    at.setTimeSpec(Qt::UTC);
    return at;
}

} // namespace

class TestCrashTrace : public QObject {
    Q_OBJECT
private slots:
    void backtraceNamesTheCrash_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("thread");   // the thread the trace must name; empty: not checked
        QTest::addColumn<bool>("firstFrame"); // the crashing function is frame #0
        QTest::newRow("wild write") << "segv" << "crashOnPurpose" << SIGSEGV << QString() << true;
        QTest::newRow("wild write on a worker thread") << "thread-segv" << "crashOnPurpose" << SIGSEGV
                                                       << "crash worker" << true;
        // abort() raises from inside the C library: its own frames come first.
        QTest::newRow("abort") << "abort" << "abortOnPurpose" << SIGABRT << QString() << false;
        QTest::newRow("wild write inside a QtTest run") << "qtest-segv" << "crashOnPurpose" << SIGSEGV << QString()
                                                        << true;
    }
    void backtraceNamesTheCrash()
    {
        QFETCH(QString, mode);
        QFETCH(QString, function);
        QFETCH(int, signal);
        QFETCH(QString, thread);
        QFETCH(bool, firstFrame);

        QTemporaryDir dir;
        const QString crashFile = QDir(dir.path()).filePath(QString::fromLatin1(CrashTrace::kCrashFileName));
        QProcess child;
        child.start(childPath(), {mode, crashFile});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        const qint64 pid = child.processId();
        // Symbolizing (and QtTest's own trace, where it runs one) takes a while on a loaded machine.
        QVERIFY(child.waitForFinished(180000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());

        const QRegularExpressionMatch said = QRegularExpression(QStringLiteral("crash line (\\d+)")).match(out);
        QVERIFY2(said.hasMatch(), qPrintable(out + err));
        const QString where = QStringLiteral("crash_trace_child.cpp:") + said.captured(1);

        // ASan reports the faults itself, and then exits rather than dying of the signal.
        const bool byAsan = CrashTrace::kUnderAddressSanitizer && signal != SIGABRT;
        if (byAsan) {
            QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(err));
        } else {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(child.exitCode(), signal);
        }

        const QString header = byAsan ? QStringLiteral("ERROR: AddressSanitizer: SEGV")
                                      : QStringLiteral(" received %1 (%2)")
                                            .arg(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT")
                                            .arg(signal);
        const qsizetype start = err.indexOf(header);
        QVERIFY2(start >= 0, qPrintable(err));
        const QString trace = err.mid(start);
        const QString firstLine = trace.section(QLatin1Char('\n'), 0, 0);
        if (!thread.isEmpty() && !byAsan)
            QVERIFY2(firstLine.contains(QStringLiteral("on thread \"%1\"").arg(thread)), qPrintable(trace));
        // A fault names the address it touched; abort() raised the signal itself.
        if (!byAsan) {
            const QString origin = signal == SIGSEGV ? QStringLiteral(" at address 0x10 ")
                                                     : QStringLiteral(" sent by process %1 ").arg(pid);
            QVERIFY2(firstLine.contains(origin), qPrintable(firstLine));
        }

        // One frame line names the function and its file:line.
        const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(function));
        const QRegularExpression placed(QRegularExpression::escape(where) + QStringLiteral("\\b"));
        QString frame;
        for (const QString& line : trace.split(QLatin1Char('\n'))) {
            if (named.match(line).hasMatch() && placed.match(line).hasMatch()) {
                frame = line.trimmed();
                break;
            }
        }
        QVERIFY2(!frame.isEmpty(), qPrintable(trace));
        if (firstFrame)
            QVERIFY2(frame.startsWith(QStringLiteral("#0 ")), qPrintable(trace));

        // The crash file holds the same trace, after its line of when and what.
        if (byAsan)
            return; // the handler never ran
        QCOMPARE(posixMode(crashFile), 0600);
        const QString written = readAll(crashFile);
        const QString name = signal == SIGSEGV ? QStringLiteral("SIGSEGV") : QStringLiteral("SIGABRT");
        QVERIFY2(crashFileHeader(name, signal).match(written.section(QLatin1Char('\n'), 0, 0)).hasMatch(),
                 qPrintable(written));
        QCOMPARE(traceIn(written, header.trimmed()), traceIn(err, header.trimmed()));
    }

    // The crash file is appended to and kept to its owner, as every file of
    // the data folder is; what its owner made read-only is not written, even
    // by root. An abort, which the handler takes in every build.
    void crashFileKeepsItsRules_data()
    {
        QTest::addColumn<int>("folderMode");   // 0: no folder
        QTest::addColumn<int>("fileMode");     // of a file there before; -1: none
        QTest::addColumn<int>("fileModeAfter"); // -1: no file
        QTest::addColumn<bool>("written");
        QTest::newRow("first crash: file made") << 0700 << -1 << 0600 << true;
        QTest::newRow("earlier crash kept, file narrowed") << 0700 << 0644 << 0600 << true;
        QTest::newRow("file its owner made read-only") << 0700 << 0400 << 0400 << false;
        QTest::newRow("folder its owner made read-only") << 0500 << -1 << -1 << false;
        QTest::newRow("no folder: none made") << 0 << -1 << -1 << false;
    }
    void crashFileKeepsItsRules()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, fileModeAfter);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("data"));
        const QString crashFile = QDir(folder).filePath(QString::fromLatin1(CrashTrace::kCrashFileName));
        const QByteArray earlier = "an earlier crash\n";
        if (folderMode != 0)
            QVERIFY(QDir().mkpath(folder));
        if (fileMode >= 0) {
            QFile before(crashFile);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write(earlier);
            before.close();
            QCOMPARE(::chmod(QFile::encodeName(crashFile).constData(), mode_t(fileMode)), 0);
        }
        if (folderMode != 0)
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0700); });

        // Whole seconds: the header has no fraction.
        const QDateTime started = QDateTime::currentDateTimeUtc().addMSecs(-999);
        QProcess child;
        child.start(childPath(), {QStringLiteral("abort"), crashFile});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QVERIFY(child.waitForFinished(180000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), SIGABRT);
        const QString header = QStringLiteral("received SIGABRT (%1)").arg(SIGABRT);
        const QString trace = traceIn(QString::fromUtf8(child.readAllStandardError()), QStringLiteral("*** "));
        QVERIFY2(trace.contains(header), qPrintable(trace));

        QCOMPARE(posixMode(crashFile), fileModeAfter);
        if (folderMode != 0)
            QCOMPARE(posixMode(folder), folderMode);
        else
            QVERIFY(!QFileInfo::exists(folder));
        const QString now = readAll(crashFile);
        if (!written) {
            QCOMPARE(now, fileMode >= 0 ? QString::fromUtf8(earlier) : QString());
            return;
        }
        const QString before = fileMode >= 0 ? QString::fromUtf8(earlier) : QString();
        QVERIFY2(now.startsWith(before), qPrintable(now));
        const QString added = now.mid(before.size());
        const QDateTime ended = QDateTime::currentDateTimeUtc();
        const QRegularExpressionMatch headerLine =
            crashFileHeader(QStringLiteral("SIGABRT"), SIGABRT).match(added.section(QLatin1Char('\n'), 0, 0));
        QVERIFY2(headerLine.hasMatch(), qPrintable(added));
        const QDateTime at = crashTime(headerLine);
        QVERIFY2(at >= started && at <= ended,
                 qPrintable(QStringLiteral("%1 not within %2 and %3").arg(at.toString(Qt::ISODate),
                                                                          started.toString(Qt::ISODate),
                                                                          ended.toString(Qt::ISODate))));
        QCOMPARE(traceIn(added, QStringLiteral("*** ")), trace);
    }
};

QTEST_GUILESS_MAIN(TestCrashTrace)
#include "tst_crash_trace.moc"
