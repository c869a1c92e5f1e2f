#pragma once

// A database thread held up on purpose, for tests of what a window does
// while a save waits on it, and the UI turning meanwhile.
#include "services/local_db_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFuture>
#include <QSemaphore>
#include <QtTest>

#include <memory>

// The database thread kept busy until open(): work asked meanwhile waits
// for it, as on a slow or failing disk.
class SlowDisk {
public:
    SlowDisk() : m_gate(std::make_shared<QSemaphore>())
    {
        auto gate = m_gate;
        m_busy = LocalDatabaseService::instance().run([gate](DatabaseHandle&) {
            gate->acquire();
            return 0;
        });
    }
    ~SlowDisk()
    {
        open();
        m_busy.waitForFinished();
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;
    void open()
    {
        if (!m_open)
            m_gate->release();
        m_open = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    QFuture<int> m_busy;
    bool m_open = false;
};

// Lets the UI thread run while the database is held up (settle() would wait for it).
inline void spinWhileHeld()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window active, as a clerk's stays while working in it.
inline bool activeWindow(QWidget& window)
{
    if (QApplication::activeWindow() == &window)
        return true;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}
