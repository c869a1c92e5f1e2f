#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives (from any thread), so a
// test can check which diagnostics were or were not written. One at a time.
class LogCapture {
public:
    LogCapture() { s_self = this; m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_lock);
        return m_lines;
    }
    // True when some line starts with `prefix`.
    bool has(const QString& prefix) const
    {
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (LogCapture* self = s_self) {
            QMutexLocker lock(&self->m_lock);
            self->m_lines << text;
        }
    }

    inline static LogCapture* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_lines;
};
