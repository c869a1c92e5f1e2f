// Opens and leaves every screen the gallery renders and every screen of the
// menu while its loads are on their way through a busy database thread, at
// each point of that way: still queued, running, answered but not yet
// delivered, and delivered while the screen draws. A screen must go at any of
// them without touching what it left (a crash, or an ASan report, fails it).
//
// One round of each way per screen by default. A soak sets
// KESTRO_CHURN_ROUNDS (rounds per screen) and runs it under a CPU hog;
// KESTRO_CHURN_SEED repeats a round's timings.
#include "gallery_rows.h"
#include "support/screen_stage.h"

#include "ui/keyboard_nav.h"
#include "ui/screen_catalogue.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using MakeScreen = std::function<QWidget*()>;

enum class Leaving {
    WhileQueued,      // the loads wait behind other work; the back arrow, then the work runs
    WhileRunning,     // the window closes while the database thread runs the loads
    AnswersWaiting,   // the loads are done, their answers not yet delivered; the screen goes, then they come
    WhileDrawing,     // some answers delivered, the rest on their way; the back arrow
    ReplacedAtOnce,   // another screen is opened over it at once, then both go
};
constexpr Leaving kWays[] = {Leaving::WhileQueued, Leaving::WhileRunning, Leaving::AnswersWaiting,
                             Leaving::WhileDrawing, Leaving::ReplacedAtOnce};

QRandomGenerator& chance()
{
    static QRandomGenerator generator = [] {
        const quint32 seed = qEnvironmentVariableIsSet("KESTRO_CHURN_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("KESTRO_CHURN_SEED"))
                                 : QRandomGenerator::system()->generate();
        qInfo("KESTRO_CHURN_SEED=%u", seed);
        return QRandomGenerator(seed);
    }();
    return generator;
}

// Holds the database thread until released: what is asked meanwhile queues
// behind it. A screen that waits for a read while it is built (a form filled
// from a stored row) would wait for ever: the hold ends by itself after a while.
class HeldDatabase {
public:
    HeldDatabase()
    {
        LocalDatabaseService::instance().run([gate = m_gate](DatabaseHandle&) { gate->tryAcquire(1, kMostMs); });
    }
    ~HeldDatabase() { release(); }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    static constexpr int kMostMs = 300;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};

// Other work between the screen's loads, as a busy book has: the loads run
// spread out, each after a short pause of the thread.
void slowDatabase(int pieces)
{
    for (int i = 0; i < pieces; ++i) {
        const int micros = chance().bounded(3000);
        LocalDatabaseService::instance().run([micros](DatabaseHandle&) {
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
        });
    }
}

// The UI thread busy elsewhere for a moment, delivering nothing.
void busyFor(int micros)
{
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void deleteWhatWasLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void openAndLeave(const MakeScreen& make, bool atRoot, QSize size, Leaving way)
{
    auto root = std::make_unique<RootWindow>(size);
    root->window.setObjectName(QStringLiteral("myApp"));
    if (!atRoot)
        root->nav->push(new QWidget);
    switch (way) {
    case Leaving::WhileQueued: {
        HeldDatabase held;
        root->nav->push(make());
        QCoreApplication::processEvents();
        root->nav->popAsking();
        deleteWhatWasLeft();
        held.release();
        break;
    }
    case Leaving::WhileRunning: {
        HeldDatabase held;
        slowDatabase(4);
        root->nav->push(make());
        slowDatabase(4);
        held.release();
        busyFor(chance().bounded(8000));
        root.reset();
        break;
    }
    case Leaving::AnswersWaiting: {
        {
            HeldDatabase held;
            root->nav->push(make());
        }
        LocalDatabaseService::instance().barrier().waitForFinished();
        // The answers were posted before the screen left: they reach it
        // after it left the stack and before it is deleted.
        root->nav->popAsking();
        QCoreApplication::processEvents();
        deleteWhatWasLeft();
        break;
    }
    case Leaving::WhileDrawing: {
        slowDatabase(6);
        root->nav->push(make());
        slowDatabase(6);
        QElapsedTimer clock;
        clock.start();
        const int ms = chance().bounded(40);
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        root->nav->popAsking();
        QCoreApplication::processEvents();
        deleteWhatWasLeft();
        break;
    }
    case Leaving::ReplacedAtOnce: {
        HeldDatabase held;
        root->nav->push(make());
        root->nav->push(make());
        held.release();
        busyFor(chance().bounded(4000));
        root->nav->popAsking();
        QCoreApplication::processEvents();
        root.reset();
        break;
    }
    }
    root.reset();
    settle();
    deleteWhatWasLeft();
}

int rounds()
{
    return qMax(1, qEnvironmentVariableIntValue("KESTRO_CHURN_ROUNDS"));
}


} // namespace

class TestScreenChurn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KeyboardNav::install(*qApp);
        chance();
    }

    // Each screen of the gallery, with the rows its picture is taken with.
    void galleryScreen_data()
    {
        QTest::addColumn<int>("entry");
        const QList<GalleryEntry>& entries = galleryEntries();
        for (int i = 0; i < entries.size(); ++i) {
            if (inGalleryShard(i, "KESTRO_CHURN_SHARD"))
                QTest::newRow(qPrintable(entries.at(i).name)) << i;
        }
    }
    void galleryScreen()
    {
        QFETCH(int, entry);
        const GalleryEntry& e = galleryEntries().at(entry);
        TestEnv env;
        openGalleryBook(env, e);
        for (int round = 0; round < rounds(); ++round) {
            for (const Leaving way : kWays)
                openAndLeave(e.make, e.atRoot, e.sizes.first(), way);
        }
    }

    // Each screen of the menu, as a clerk opens it, over the seeded book.
    void menuScreen_data()
    {
        QTest::addColumn<QString>("title");
        const QList<ScreenCatalogue::Entry>& entries = ScreenCatalogue::entries();
        for (int i = 0; i < entries.size(); ++i) {
            if (inGalleryShard(i, "KESTRO_CHURN_SHARD"))
                QTest::newRow(qPrintable(entries.at(i).title)) << entries.at(i).title;
        }
    }
    void menuScreen()
    {
        QFETCH(QString, title);
        TestEnv env;
        signInAsAdministrator(env);
        const MakeScreen make = [title] { return ScreenCatalogue::make(title); };
        for (int round = 0; round < rounds(); ++round) {
            for (const Leaving way : kWays)
                openAndLeave(make, false, QSize(1280, 800), way);
        }
    }
};

QTEST_MAIN(TestScreenChurn)
#include "tst_screen_churn.moc"
