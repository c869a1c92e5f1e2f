// A crash of a test program leaves a backtrace that names the crashing
// function and its file:line, on any thread and behind QtTest's own handler,
// and the program still ends by its signal.
#include "services/crash_trace.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

namespace {

QString childPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestro_crash_trace_child"));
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

        QProcess child;
        child.start(childPath(), {mode});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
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
        if (!thread.isEmpty() && !byAsan)
            QVERIFY2(trace.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("on thread \"%1\"").arg(thread)),
                     qPrintable(trace));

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
    }
};

QTEST_GUILESS_MAIN(TestCrashTrace)
#include "tst_crash_trace.moc"
