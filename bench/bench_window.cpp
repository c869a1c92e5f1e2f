/*
 * Points the preferences at a temporary file, shows a window, then pushes screens onto its
 * navigator, paints them and pops them again. The constructor leaves the main layout on the stack,
 * so an open() paired with a closeTop() brings the next round back to the same start.
 */
#include "bench_window.h"

#include "services/preferences.h"
#include "ui/navigator.h"
#include "views/core/main_layout.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

namespace Bench {

namespace {
void settle()
{
    // Several passes, since handling one event may post others.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // Outside an event loop, closed screens go only when asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

ShellWindow::ShellWindow()
{
    // Set before the values below, so that they go to the temporary directory and not to the
    // user's own preferences.
    Preferences::setFilePath(QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini")));
    Preferences::setString(QString::fromLatin1(PrefKeys::token), QStringLiteral("bench"));
    Preferences::setString(QString::fromLatin1(PrefKeys::name), QStringLiteral("Admin"));
    Preferences::setString(QString::fromLatin1(PrefKeys::role), QStringLiteral("Administrator"));
    Preferences::setString(QString::fromLatin1(PrefKeys::tenantId), QStringLiteral("1"));
    Preferences::setString(QString::fromLatin1(PrefKeys::userId), QStringLiteral("1"));
    auto* lay = new QVBoxLayout(&m_window);
    lay->setContentsMargins(0, 0, 0, 0);
    m_nav = new Navigator(&m_window);
    lay->addWidget(m_nav);
    Navigator::setRoot(m_nav);
    m_window.resize(1280, 720);
    m_window.show();
    m_nav->push(new MainLayout);
    settle();
}

// The navigator is a child of m_window and dies with it, so the root is cleared first.
ShellWindow::~ShellWindow()
{
    Navigator::setRoot(nullptr);
}

void ShellWindow::open(const std::function<QWidget*()>& make, const std::function<bool(QWidget*)>& ready)
{
    m_nav->push(make());
    QApplication::processEvents();
    if (ready) {
        // There is no timeout: `ready` must come true through event handling alone.
        while (!ready(m_nav->top()))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // repaint() paints before it returns, unlike update(), so the painting falls inside the
    // timing.
    m_window.repaint();
}

void ShellWindow::closeTop()
{
    m_nav->pop();
    settle();
}

void ShellWindow::timeOpens(benchmark::State& state, const std::function<QWidget*()>& make,
                            const std::function<bool(QWidget*)>& ready)
{
    for (auto _ : state) {
        open(make, ready);
        state.PauseTiming();
        closeTop();
        state.ResumeTiming();
    }
}

} // namespace Bench
