// Renders every registered screen to PNG: gallery OUTPUT_DIR [name-filter]
#include "platform/secret_store.h"
#include "tools/gallery/gallery.h"

#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "app/app_routes.h"
#include "services/crash_trace.h"
#include "services/local_db_service.h"
#include "services/preferences.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// However loaded the machine, a picture shows its screen done: the least time
// the entry names, then until nothing loads, spins or moves.
void settle(const GalleryEntry& e, QWidget* window)
{
    // The longer of the two delays wins, with 100 ms added so a focus timer has fired before the
    // wait ends: a focusDelayMs of 400 gives 500, and the home entry's waitMs of 1200 gives 1200.
    galleryPump(qMax(e.waitMs, e.focusDelayMs > 0 ? e.focusDelayMs + 100 : 0));
    QString why;
    // Running out of the 30 seconds gives a warning only; the picture is still taken.
    if (!gallerySettle(window, 30000, &why))
        qWarning("%s: still unsettled (%s)", qPrintable(e.name), qPrintable(why));
}
} // namespace

// Makes one picture for each entry, theme and size. Database, preferences, theme and window are
// set up anew each time, so a picture does not depend on which ones came before it or on the
// filter.
int main(int argc, char** argv)
{
    CrashTrace::install();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestro"));
    QApplication::setApplicationName(QStringLiteral("Kestro ERP Gallery"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // A case-sensitive part of the name: "user_form" selects user_form_new, user_form_edit and
    // user_form_edit_active.
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);
    AppRoutes::install();
    // A steady text cursor: a blinking one would be in a picture or not by the time it is taken.
    QApplication::setCursorFlashTime(0);
    // Focus shows in the pictures as the program draws it.
    KeyboardNav::install(app);

    // Holds the databases, preferences and key file, and is deleted with its contents when main
    // returns.
    QTemporaryDir work;
    const QString templ = QDir(work.path()).filePath(QStringLiteral("template.db"));
    // Seeded once; the loop copies this file for each picture instead of building the database
    // again.
    LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), templ);
    const QString dbPath = QDir(work.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
    Preferences::setFilePath(QDir(work.path()).filePath(QStringLiteral("preferences.ini")));
    // The credentials key of the pictures stays in the work folder, never the user's store.
    SecretStore::setUseKeychain(false);
    SecretStore::setKeyFilePathForTests(QDir(work.path()).filePath(QStringLiteral("credentials.key")));

    int rendered = 0;
    for (const GalleryEntry& e : galleryEntries()) {
        if (!filter.isEmpty() && !e.name.contains(filter))
            continue;
        for (const bool dark : {false, true}) {
            for (const QSize& size : e.sizes) {
                auto& db = LocalDatabaseService::instance();
                // The order matters: the old file is closed before it is removed, and removed
                // before the copy because QFile::copy does not overwrite an existing file.
                db.close();
                QFile::remove(dbPath);
                QFile::copy(templ, dbPath);
                QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
                db.setDatabasePath(dbPath);
                // Blocks until the rows are in, so the screen's first load finds them; the
                // reference to e stays valid for the same reason.
                if (e.seed)
                    db.run([&e](DatabaseHandle& h) { e.seed(h); }).waitForFinished();
                // Drops whatever the screen before it saved.
                Preferences::clear();
                Preferences::setString(QString::fromLatin1(PrefKeys::token), QStringLiteral("standalone_mode_sign_in_tag"));
                Preferences::setString(QString::fromLatin1(PrefKeys::name), QStringLiteral("Admin"));
                Preferences::setString(QString::fromLatin1(PrefKeys::role), QStringLiteral("Administrator"));
                Preferences::setString(QString::fromLatin1(PrefKeys::tenantId), QStringLiteral("1"));
                // The seeded administrator: the administration screens check who is signed in.
                Preferences::setString(QString::fromLatin1(PrefKeys::userId), QStringLiteral("1"));
                ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
                Theme::apply();

                QWidget window;
                window.setObjectName(QStringLiteral("myApp"));
                auto* lay = new QVBoxLayout(&window);
                lay->setContentsMargins(0, 0, 0, 0);
                auto* nav = new Navigator(&window);
                lay->addWidget(nav);
                Navigator::setRoot(nav);
                window.resize(size);
                // Shown before the screen goes in: galleryUnsettled tests spinners with isVisible,
                // which is false inside a hidden window.
                window.show();
                if (!e.atRoot)
                    nav->push(new QWidget);
                nav->push(e.make());
                settle(e, &window);
                // Runs on a loaded screen, then waits again for whatever it opened or started.
                if (e.prepare) {
                    e.prepare(nav->top());
                    settle(e, &window);
                }
                // For example login_dark_800x720.png.
                const QString file = QDir(out).filePath(QStringLiteral("%1_%2_%3x%4.png")
                                                            .arg(e.name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                            .arg(size.width())
                                                            .arg(size.height()));
                window.grab().save(file);
                ++rendered;
                // The navigator dies with the window at the end of this pass, so the root must let
                // go of it first.
                Navigator::setRoot(nullptr);
            }
        }
    }
    LocalDatabaseService::instance().close();
    qInfo("Rendered %d pictures into %s", rendered, qPrintable(out));
    // A filter that matches nothing still counts as success; an unfiltered run without a single
    // picture fails.
    return rendered > 0 || !filter.isEmpty() ? 0 : 1;
}
