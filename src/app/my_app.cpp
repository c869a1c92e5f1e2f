#include "app/my_app.h"

#include "app/app_routes.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/core/splash_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

MyApp::MyApp(bool isLoggedIn, QWidget* parent) : QWidget(parent), m_isLoggedIn(isLoggedIn)
{
    AppRoutes::install();
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Kestro ERP"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/images/icon.png")));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    lay->addWidget(m_navigator);
    Navigator::setRoot(m_navigator);
    Theme::apply();
    connect(&ThemeManager::instance(), &ThemeManager::themeModeChanged, this, [] { Theme::apply(); });
    m_navigator->push(new SplashScreen(isLoggedIn));
}

void MyApp::closeEvent(QCloseEvent* e)
{
    // While a save runs the window waits for it, as every way out does.
    if (m_closeAgreed || (!Navigator::holdsChangedEntries(this) && !HeldKeys::saveIn(this))) {
        QWidget::closeEvent(e);
        return;
    }
    // Stays open while the clerk is asked; "Discard" closes it for good.
    e->ignore();
    QPointer<MyApp> self(this);
    Navigator::leaveArea(this, [self] {
        if (!self)
            return;
        self->m_closeAgreed = true;
        self->close();
    });
}

namespace {
// Where the screen allows it the window is never less than this, and opens at the second.
constexpr QSize kLeastWindow(1024, 768);
constexpr QSize kOpeningWindow(1280, 720);

QScreen* screenUnderPointer()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The window manager's frame around `window`: none until it is shown.
QMargins frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}
} // namespace

void MyApp::applyWindowOptions(QWidget* window)
{
    window->setWindowTitle(QStringLiteral("Kestro ERP"));
    if (QScreen* screen = screenUnderPointer())
        fitOn(window, screen->availableGeometry());
    else
        window->setMinimumSize(kLeastWindow);
}

QSize MyApp::leastSizeOn(const QRect& available, const QMargins& frame)
{
    return kLeastWindow.boundedTo(available.marginsRemoved(frame).size()).expandedTo(QSize(1, 1));
}

QSize MyApp::openingSizeOn(const QRect& available, const QMargins& frame)
{
    return kOpeningWindow.boundedTo(available.marginsRemoved(frame).size()).expandedTo(leastSizeOn(available, frame));
}

void MyApp::fitOn(QWidget* window, const QRect& available)
{
    const QMargins frame = frameOf(window);
    window->setMinimumSize(leastSizeOn(available, frame));
    window->resize(openingSizeOn(available, frame));
    window->move(placementOn(window->size().grownBy(frame), available));
}

void MyApp::keepFitted(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    QObject::connect(handle, &QWindow::screenChanged, window, [window](QScreen* screen) {
        if (screen)
            window->setMinimumSize(leastSizeOn(screen->availableGeometry(), frameOf(window)));
    });
    // The window manager frames the window once it is shown.
    QTimer::singleShot(0, window, [window] {
        QScreen* screen = window->screen();
        if (screen && !screen->availableGeometry().contains(window->frameGeometry()))
            fitOn(window, screen->availableGeometry());
    });
}

QPoint MyApp::placementOn(const QSize& size, const QRect& available)
{
    // The least size may be more than a short screen holds: the window then
    // hangs below the free area's top rather than above it.
    const auto along = [](int start, int room, int length) {
        return length >= room ? start : start + (room - length) / 2;
    };
    return {along(available.left(), available.width(), size.width()),
            along(available.top(), available.height(), size.height())};
}

bool MyApp::readIsLoggedIn()
{
    return Preferences::contains(QString::fromLatin1(PrefKeys::token));
}
