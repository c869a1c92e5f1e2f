#include "app/my_app.h"

#include "app/app_routes.h"
#include "services/preferences.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/core/splash_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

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
    if (m_closeAgreed || !Navigator::holdsChangedEntries(this)) {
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

void MyApp::applyWindowOptions(QWidget* window)
{
    window->setWindowTitle(QStringLiteral("Kestro ERP"));
    window->setMinimumSize(1024, 768);
    window->resize(1280, 720);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->move(placementOn(window->size(), screen->availableGeometry()));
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
