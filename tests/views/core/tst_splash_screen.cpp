/*
 * Checks how the splash screen hands over to the next screen, using a real window, navigator and
 * test database. Each case pushes a splash, lets the event loop run, and then looks at the
 * navigator's top and count. The splash delay is static state shared by the cases: init() sets it
 * before each test function and data row, so a case that needs a longer delay must set it before
 * creating its splash.
 */
#include "ui/navigator.h"
#include "services/preferences.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "views/core/splash_screen.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QtTest>

namespace {

struct Harness : RootWindow {
    Harness() : RootWindow(QSize(1280, 720)) {}
};

} // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT
private slots:
    // Long enough to tell "waited" from "did not wait", short enough for a quick suite.
    void init() { SplashScreen::setDelayMs(300); }
    // A remembered sign-in counts only while its user is still there and active.
    void leadsToTheRightScreen_data()
    {
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<QString>("user"); // "admin", "none" (no id kept), "disabled", "gone"
        QTest::addColumn<bool>("isLoggedIn");
        QTest::newRow("signed in") << true << "admin" << true;
        QTest::newRow("not signed in") << false << "admin" << false;
        QTest::newRow("token without a user id") << true << "none" << false;
        QTest::newRow("user deactivated since") << true << "disabled" << false;
        QTest::newRow("user row gone") << true << "gone" << false;
    }
    void leadsToTheRightScreen()
    {
        QFETCH(bool, hasToken);
        QFETCH(QString, user);
        QFETCH(bool, isLoggedIn);
        TestEnv env;
        // The lowest user id serves as the valid, active user; first() needs the database to hold
        // at least one user. For "none" no branch below runs, so the test stores no user id.
        const qint64 admin = env.query("SELECT id FROM users ORDER BY id LIMIT 1").first().value("id").toLongLong();
        if (user == "admin")
            Preferences::setString(PrefKeys::userId, QString::number(admin));
        else if (user == "disabled")
            Preferences::setString(PrefKeys::userId, QString::number(env.insert(
                "users", {{"tenant_id", 1}, {"role_id", 1}, {"name", "Old"}, {"email", "old@shop.in"}, {"status", 0}})));
        else if (user == "gone")
            Preferences::setString(PrefKeys::userId, "9999");
        Harness h;
        // The splash gets only the token flag, so rows where hasToken and isLoggedIn differ prove
        // that the stored user is looked up too.
        const bool isLoggedInAtStart = hasToken;
        QElapsedTimer clock;
        clock.start();
        QPointer<SplashScreen> splash = new SplashScreen(isLoggedInAtStart);
        h.nav->push(splash);

        // Reads the top again on each poll, since the splash is replaced while the test waits.
        const auto arrived = [&] {
            QWidget* top = h.nav->top();
            return isLoggedIn ? qobject_cast<MainLayout*>(top) != nullptr : qobject_cast<LoginScreen*>(top) != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(arrived(), 5000);
        // The 50 ms of slack absorbs timer rounding: with a delay of 300, arriving before 250 ms
        // fails.
        QVERIFY2(clock.elapsed() >= SplashScreen::delayMs() - 50, "replaced before its delay");
        QCOMPARE(h.nav->count(), 1);
        // With one screen left pop() refuses, so the user cannot go back to the splash.
        QVERIFY(!h.nav->pop());
        QTRY_VERIFY(splash.isNull());
    }

    void cardFadesAndGrowsIn()
    {
        SplashScreen::setDelayMs(SplashScreen::kAnimationMs + 300); // the whole animation shows
        TestEnv env;
        Harness h;
        auto* splash = new SplashScreen(false);
        h.nav->push(splash);
        QCOMPARE(splash->state()->controller->duration(), 900);
        QCOMPARE(splash->state()->opacity(), 0.0);
        QVERIFY(qFuzzyCompare(splash->state()->scale(), 0.94));
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(splash->card()->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        // 420 * 0.94 is 394.8, so the card starts 395 pixels wide.
        QCOMPARE(splash->card()->width(), qRound(420 * 0.94));

        QTRY_COMPARE_WITH_TIMEOUT(splash->state()->controller->state(), QAbstractAnimation::Stopped, 2000);
        QCOMPARE(h.nav->top(), splash); // the animation ends before the replacement
        QVERIFY(qFuzzyCompare(splash->state()->opacity(), 1.0));
        QVERIFY(qFuzzyCompare(splash->state()->scale(), 1.0));
        QCOMPARE(splash->card()->width(), 420);
        // Fully opaque: no fade effect left on the card.
        QCOMPARE(splash->card()->graphicsEffect(), nullptr);
        // Centred in the window.
        QCOMPARE(splash->card()->geometry().center().x(), splash->rect().center().x());
    }

    // A splash that is no longer on top when its timer fires, or no longer
    // exists, leaves the stack alone.
    void leftBeforeItsTimer_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("covered by another screen") << false;
        QTest::newRow("replaced and deleted") << true;
    }
    void leftBeforeItsTimer()
    {
        QFETCH(bool, deleted);
        TestEnv env;
        Harness h;
        QPointer<SplashScreen> splash = new SplashScreen(false);
        h.nav->push(splash);
        auto* other = new QWidget;
        if (deleted)
            h.nav->replace(other);
        else
            h.nav->push(other);
        // qWait() keeps events running, so the splash timer can really fire within these 400 ms.
        QTest::qWait(SplashScreen::delayMs() + 100); // past the timer
        QCOMPARE(h.nav->top(), other);
        QCOMPARE(h.nav->count(), deleted ? 1 : 2);
        QCOMPARE(splash.isNull(), deleted);
        // Searches all descendants of the navigator, so a login screen slipped in below the top
        // would be found as well.
        QVERIFY(h.nav->findChildren<LoginScreen*>().isEmpty());
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
