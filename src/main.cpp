#include "app/drag_scrolling.h"
#include "ui/keyboard_nav.h"
#include "app/my_app.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestro"));
    QApplication::setApplicationName(QStringLiteral("Kestro ERP"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    DragScrolling::install(app);
    KeyboardNav::install(app);

    const bool isLoggedIn = MyApp::readIsLoggedIn();
    ThemeManager::instance().init();

    MyApp root(isLoggedIn);
    MyApp::applyWindowOptions(&root);
    // Show once the event loop runs, after the options are in place.
    QTimer::singleShot(0, &root, [&root] {
        root.show();
        root.raise();
        root.activateWindow();
        MyApp::keepFitted(&root);
    });
    return app.exec();
}
