// A program that crashes on purpose, with every test program's start-up (its
// crash handler among it), for the test of the backtrace a crash leaves:
//   crash_trace_child segv         a write to an address never mapped, on the main thread
//   crash_trace_child thread-segv  the same on a thread named "crash worker"
//   crash_trace_child abort        abort() on the main thread
//   crash_trace_child qtest-segv   the same write inside a QtTest run, behind QtTest's own handler
// A second argument names the crash file the trace is also written to.
// Before it crashes it prints "crash line N", the line of the crashing statement.
#include "services/crash_trace.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[gnu::noinline]] void crashOnPurpose(volatile int* target)
{
    std::printf("crash line %d\n", __LINE__ + 2);
    std::fflush(stdout);
    *target = 1;
}

[[gnu::noinline]] void abortOnPurpose()
{
    std::printf("crash line %d\n", __LINE__ + 2);
    std::fflush(stdout);
    std::abort();
}

// Just above null, not null: UBSan's null check would end the program
// before the fault, and the fault is what is tested.
volatile int* const nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(16));

class CrashingTest : public QObject
{
    Q_OBJECT
private slots:
    void crashes() { crashOnPurpose(nowhere); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* mode = argc >= 2 ? argv[1] : "";
    if (argc >= 3 && !CrashTrace::setCrashFile(argv[2]))
        return 2;
    if (std::strcmp(mode, "segv") == 0) {
        crashOnPurpose(nowhere);
    } else if (std::strcmp(mode, "thread-segv") == 0) {
        QThread* worker = QThread::create([] { crashOnPurpose(nowhere); });
        worker->setObjectName(QStringLiteral("crash worker"));
        worker->start();
        worker->wait();
    } else if (std::strcmp(mode, "abort") == 0) {
        abortOnPurpose();
    } else if (std::strcmp(mode, "qtest-segv") == 0) {
        CrashingTest test;
        char* testArgs[] = {argv[0]};
        return QTest::qExec(&test, 1, testArgs);
    }
    std::fprintf(stderr, "usage: %s segv | thread-segv | abort | qtest-segv [CRASH_FILE]\n", argv[0]);
    return 2;
}

#include "crash_trace_child.moc"
