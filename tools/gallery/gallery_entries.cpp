#include "tools/gallery/gallery.h"

#include <QApplication>
#include <QElapsedTimer>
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
