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

} // namespace

QMargins MyApp::frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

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
    fitOn(window, available, frameOf(window));
}

void MyApp::fitOn(QWidget* window, const QRect& available, const QMargins& frame)
{
    // The least size first: a least size left from a frameless fit would hold the window taller.
    window->setMinimumSize(leastSizeOn(available, frame));
    window->resize(openingSizeOn(available, frame));
    window->move(placementOn(window->size().grownBy(frame), available));
}

namespace {
// Watches a shown window for its frame. The frame arrives after the first
// show under a window manager (and changes with its theme), with no event of
// its own: the move or resize the window manager makes then tells of it.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, MyApp::FrameReader readFrame)
        : QObject(window), m_window(window), m_readFrame(std::move(readFrame)), m_frame(m_readFrame(window))
    {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) {
            connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
                if (screen)
                    m_window->setMinimumSize(MyApp::leastSizeOn(screen->availableGeometry(), m_readFrame(m_window)));
            });
        }
        // The frame a window manager gave before this watch began.
        QTimer::singleShot(0, this, [this] { fitFrame(true); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowStateChange:
                fitFrame(false);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // Fits the window to a frame it was not yet fitted with (or, `always`, to
    // the frame as it stands): its least size follows the frame, and a window
    // whose frame passes the free area's edge is placed again. A maximised or
    // full-screen window is the window manager's to place.
    void fitFrame(bool always)
    {
        if (m_fitting || !m_window->isVisible())
            return;
        const QMargins frame = m_readFrame(m_window);
        if (!always && frame == m_frame)
            return;
        m_frame = frame;
        QScreen* screen = m_window->screen();
        if (!screen || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QRect available = screen->availableGeometry();
        m_fitting = true;
        if (available.contains(m_window->geometry().marginsAdded(frame)))
            m_window->setMinimumSize(MyApp::leastSizeOn(available, frame));
        else
            MyApp::fitOn(m_window, available, frame);
        m_fitting = false;
    }

    QWidget* m_window;
    MyApp::FrameReader m_readFrame;
    QMargins m_frame;
    bool m_fitting = false;
};
} // namespace

void MyApp::keepFitted(QWidget* window, FrameReader readFrame)
{
    if (!window->windowHandle())
        return;
    new FrameWatch(window, std::move(readFrame));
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
