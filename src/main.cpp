#include "app/drag_scrolling.h"
#include "ui/keyboard_nav.h"
#include "app/my_app.h"
#include "ui/theme.h"
#include "services/book_lock.h"
#include "services/crash_trace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
// The books are open in another window of the program: say so and change
// nothing. Nothing here reads the preferences or the theme, which would touch
// the data folder, and a crash of this start (Qt ends a start that finds no
// display by abort()) writes no crash file there. The text goes to stderr
// before Qt starts; the offscreen platform has no screen to show a box on.
int refuseSecondStart(int& argc, char** argv)
{
    CrashTrace::setCrashFile("");
    const QString text = BookLock::refusalText();
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/icon.png")));
        QMessageBox::warning(nullptr, QStringLiteral("Kestro ERP"), text);
    }
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv)
{
    // First: a crash from here on leaves its backtrace.
    CrashTrace::install();
    // Set before the application object is made: the data folder's place
    // follows from these names and the environment alone.
    QApplication::setOrganizationName(QStringLiteral("Kestro"));
    QApplication::setApplicationName(QStringLiteral("Kestro ERP"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    // The books' lock comes before anything reads or writes the data folder,
    // so that a second start changes nothing there.
    std::optional<BookLock> lock;
    if (!dataFolder.isEmpty()) {
        CrashTrace::setCrashFile(
            QFile::encodeName(QDir(dataFolder).filePath(QString::fromLatin1(CrashTrace::kCrashFileName))).constData());
        lock.emplace(dataFolder);
    }

    if (lock && lock->state() == BookLock::State::HeldElsewhere)
        return refuseSecondStart(argc, argv);

    QApplication app(argc, argv);
    // Not a reason to stop: a read-only folder is reported by the database's opening.
    if (lock && lock->state() == BookLock::State::Unavailable)
        qWarning("The books in %s could not be locked (%s): a second window on them would not be stopped.",
                 qPrintable(dataFolder), qPrintable(lock->reason()));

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
