// The gallery pictures a screen once it has settled, however loaded the machine.

#include "support/test_env.h"
#include "tools/gallery/gallery.h"

#include "services/async.h"
#include "services/local_db_service.h"
#include "widgets/spinner.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QSemaphore>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

class TestGallerySettle : public QObject {
    Q_OBJECT
private slots:
    void unsettled_data();
    void unsettled();
    void waitsForALoadAndItsRows();
    void waitsForAnAnimation();
    void givesUpOnAScreenThatNeverSettles();
};

using Stage = std::function<void(QWidget* window)>;
Q_DECLARE_METATYPE(Stage)

namespace {
QVariantAnimation* startAnimation(QWidget* owner, int ms, int loops)
{
    auto* a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(loops);
    a->start();
    return a;
}
} // namespace

void TestGallerySettle::unsettled_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("settled");
    QTest::newRow("nothing") << Stage([](QWidget*) {}) << true;
    QTest::newRow("spinner shown") << Stage([](QWidget* w) { w->layout()->addWidget(new Spinner(w)); }) << false;
    QTest::newRow("spinner hidden") << Stage([](QWidget* w) {
        auto* s = new Spinner(w);
        w->layout()->addWidget(s);
        s->hide();
    }) << true;
    QTest::newRow("spinner in a hidden holder") << Stage([](QWidget* w) {
        auto* holder = new QWidget(w);
        new Spinner(holder);
        w->layout()->addWidget(holder);
        holder->hide();
    }) << true;
    QTest::newRow("animation running") << Stage([](QWidget* w) { startAnimation(w, 60000, 1); }) << false;
    // A busy bar never ends: waiting for it would wait for ever.
    QTest::newRow("endless loop") << Stage([](QWidget* w) { startAnimation(w, 100, -1); }) << true;
    QTest::newRow("busy bar") << Stage([](QWidget* w) {
        auto* bar = new QProgressBar(w);
        bar->setRange(0, 0);
        w->layout()->addWidget(bar);
    }) << true;
    QTest::newRow("answer not yet handled") << Stage([](QWidget* w) {
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        whenFinished(w, promise->future(), [promise](QFuture<int>) {});
    }) << false;
    QTest::newRow("answer handled") << Stage([](QWidget* w) {
        QPromise<int> promise;
        promise.start();
        promise.addResult(1);
        promise.finish();
        whenFinished(w, promise.future(), [](QFuture<int>) {});
        QTRY_VERIFY(w->findChildren<QFutureWatcherBase*>().isEmpty());
    }) << true;
}

void TestGallerySettle::unsettled()
{
    QFETCH(Stage, stage);
    QFETCH(bool, settled);
    QWidget window;
    new QVBoxLayout(&window);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    stage(&window);
    QCoreApplication::processEvents();
    QCOMPARE(galleryUnsettled(&window).isEmpty(), settled);
}

// A screen as a register builds it: a spinner while the database answers, then
// the rows laid out by the answer's handler.
void TestGallerySettle::waitsForALoadAndItsRows()
{
    TestEnv env;
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* spinner = new Spinner(&window);
    col->addWidget(spinner);
    window.resize(300, 200);
    window.show();
    // The load answers only once the gallery has begun to wait: its first turn
    // of the event loop lets it go.
    QSemaphore gate;
    auto load = LocalDatabaseService::instance().run([&gate](DatabaseHandle& db) {
        gate.acquire();
        return db.querySql(QStringLiteral("SELECT 'Basmati Rice' AS name")).value(0).value(QStringLiteral("name")).toString();
    });
    whenFinished(&window, load, [&window, col, spinner](QFuture<QString> done) {
        spinner->hide();
        // The row arrives a turn of the event loop later, as a model's rows do.
        QTimer::singleShot(0, &window, [&window, col, text = done.result()] {
            auto* row = new QLabel(text, &window);
            row->setObjectName(QStringLiteral("row"));
            col->addWidget(row);
        });
    });
    QTimer::singleShot(0, &window, [&gate] { gate.release(); });
    QString why;
    QVERIFY2(gallerySettle(&window, 10000, &why), qPrintable(why));
    auto* row = window.findChild<QLabel*>(QStringLiteral("row"));
    QVERIFY(row);
    QVERIFY(row->isVisible());
    QCOMPARE(row->text(), QStringLiteral("Basmati Rice"));
    // Laid out: the row has its place in the window.
    QVERIFY(row->geometry().height() > 0);
    QVERIFY(window.rect().contains(row->geometry()));
}

void TestGallerySettle::waitsForAnAnimation()
{
    TestEnv env;
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVariantAnimation* fade = startAnimation(&window, 500, 1);
    QVERIFY(gallerySettle(&window, 10000));
    QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
    QCOMPARE(fade->currentValue().toDouble(), 1.0);
}

void TestGallerySettle::givesUpOnAScreenThatNeverSettles()
{
    TestEnv env;
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->addWidget(new Spinner(&window));
    window.resize(300, 200);
    window.show();
    // The database idle first, so that what is left to wait for is the spinner
    // alone, however slowly a loaded machine starts the database thread.
    const QFuture<void> idle = LocalDatabaseService::instance().barrier();
    QTRY_VERIFY_WITH_TIMEOUT(idle.isFinished(), 30000);
    QElapsedTimer t;
    t.start();
    QString why;
    QVERIFY(!gallerySettle(&window, 1000, &why));
    QVERIFY(t.elapsed() < 10000);
    QCOMPARE(why, QStringLiteral("a spinner shows"));
}

QTEST_MAIN(TestGallerySettle)
#include "tst_gallery_settle.moc"
