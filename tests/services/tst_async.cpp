/*
 * Checks that whenFinished hands a finished future to its handler through the event loop of a
 * context object. Each test drives a QPromise by hand, so it decides what comes first: the result,
 * the exception or the end of the context. The handlers write into locals captured by reference,
 * which the test then reads.
 */
#include "services/async.h"
#include "services/database_handle.h"
#include "support/test_env.h"

#include <QPromise>
#include <QtTest>

#include <memory>

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void runsFromTheEventLoopOnceFinished_data()
    {
        QTest::addColumn<bool>("finishedBefore");
        QTest::newRow("finishes later") << false;
        QTest::newRow("already finished") << true;
    }
    void runsFromTheEventLoopOnceFinished()
    {
        QFETCH(bool, finishedBefore);
        QObject context;
        QPromise<int> promise;
        promise.start();
        if (finishedBefore) {
            promise.addResult(7);
            promise.finish();
        }
        int seen = 0;
        whenFinished(&context, promise.future(), [&seen](QFuture<int> f) { seen = f.result(); });
        QCOMPARE(seen, 0); // never inside the call
        if (!finishedBefore) {
            // Running the event loop while the promise is still open shows that the handler waits
            // for finish, not just for the next turn of the loop.
            QCoreApplication::processEvents();
            QCOMPARE(seen, 0);
            promise.addResult(7);
            promise.finish();
        }
        QTRY_COMPARE(seen, 7);
    }

    void goneContextNeverSeesTheAnswer()
    {
        auto context = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        bool called = false;
        whenFinished(context.get(), promise.future(), [&called](QFuture<int>) { called = true; });
        // The context dies before there is a result, so the handler has nothing left to run on.
        context.reset();
        promise.addResult(1);
        promise.finish();
        settle();
        QVERIFY(!called);
    }

    void failureReachesTheHandler()
    {
        QObject context;
        QPromise<int> promise;
        promise.start();
        promise.setException(DatabaseError(QStringLiteral("disk full")));
        promise.finish();
        QString error;
        whenFinished(&context, promise.future(), [&error](QFuture<int> f) {
            try {
                // result() rethrows the exception stored in the promise.
                f.result();
            } catch (const DatabaseError& e) {
                error = e.message();
            }
        });
        QTRY_COMPARE(error, QStringLiteral("disk full"));
    }
};

QTEST_MAIN(TestAsync)
#include "tst_async.moc"
