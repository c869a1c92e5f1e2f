#include "tools/gallery/gallery.h"

#include "services/local_db_service.h"
#include "widgets/spinner.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcherBase>
#include <QThread>

QList<GalleryEntry>& galleryEntries()
{
    static QList<GalleryEntry> entries;
    return entries;
}

void galleryPump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QString galleryUnsettled(const QWidget* window)
{
    for (const QFutureWatcherBase* w : window->findChildren<QFutureWatcherBase*>()) {
        // A watcher whose answer has been handled is only waiting to be deleted.
        if (!w->isFinished() && !w->isCanceled())
            return QStringLiteral("a load is running");
    }
    for (const Spinner* s : window->findChildren<Spinner*>()) {
        if (s->isVisible())
            return QStringLiteral("a spinner shows");
    }
    for (const QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>()) {
        // One without an end (a busy bar, a loop) is part of the look, not a change to wait out.
        if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0)
            return QStringLiteral("an animation runs");
    }
    return {};
}

bool gallerySettle(QWidget* window, int timeoutMs, QString* reason)
{
    // Settled for a few rounds in a row: an answer's handler may start the next
    // load, or post the layout that places the rows it added.
    constexpr int kQuietRounds = 3;
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    QString why;
    while (t.elapsed() < timeoutMs) {
        // Every database call made so far has run (a barrier opens nothing).
        const QFuture<void> barrier = LocalDatabaseService::instance().barrier();
        while (!barrier.isFinished() && t.elapsed() < timeoutMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!barrier.isFinished()) {
            // Out of time while the database works: the busy database is the
            // reason only when the round before found nothing else.
            if (why.isEmpty())
                why = QStringLiteral("the database is busy");
            break;
        }
        why = galleryUnsettled(window);
        quiet = why.isEmpty() ? quiet + 1 : 0;
        if (quiet >= kQuietRounds)
            return true;
        QThread::msleep(10);
    }
    if (reason)
        *reason = why;
    return false;
}
