/*
 * Checks the theme mode, the sign-in flag, the main window and the notice bar through their real
 * widgets and the process-wide preferences and theme manager. Stored values go in through
 * Preferences, and the code under test then reads them back as it would at a start. Because those
 * objects outlive a single test, init() puts them back to a known state before each data row. The
 * notice tests build a plain window, show a notice in it and look the bar up by its object name,
 * "notice", among the window's children.
 */
#include "app/my_app.h"
#include "services/preferences.h"
#include "support/test_env.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "views/core/splash_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

class TestTheme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so rows
    // can't see one another's stored values.
    void init()
    {
        Preferences::setFilePath(m_dir.filePath("prefs.ini"));
        Preferences::clear();
        // The light start is what the signal counts in themeModeFromPreference rest on: a stored
        // "true" is then one change, any other row none.
        ThemeManager::instance().setThemeMode(ThemeMode::Light);
    }

    void themeModeFromPreference_data()
    {
        QTest::addColumn<QString>("stored"); // "" = absent
        QTest::addColumn<bool>("dark");
        QTest::newRow("absent") << "" << false;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        // Text other than "true" counts as light, even a "1" that a looser reading would take as
        // on.
        QTest::newRow("not a flag") << "1" << false;
    }
    void themeModeFromPreference()
    {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        if (!stored.isEmpty())
            Preferences::setString(PrefKeys::isDarkMode, stored);
        // The spy has to exist before init() runs, or the change made there would go uncounted.
        QSignalSpy changed(&ThemeManager::instance(), &ThemeManager::themeModeChanged);
        ThemeManager::instance().init();
        QCOMPARE(ThemeManager::instance().themeMode(), dark ? ThemeMode::Dark : ThemeMode::Light);
        QCOMPARE(Theme::isDark(), dark);
        QCOMPARE(changed.count(), dark ? 1 : 0);
        QCOMPARE(Theme::background(), dark ? QColor(0x0A, 0x0F, 0x1C) : QColor(0xF8, 0xFA, 0xFC));
        QCOMPARE(Theme::surface(), dark ? QColor(0x14, 0x1B, 0x2D) : QColor(Qt::white));
        // Reading the mode never writes it.
        QCOMPARE(Preferences::contains(PrefKeys::isDarkMode), !stored.isEmpty());
    }

    void signedInWhenTokenPresent_data()
    {
        QTest::addColumn<QString>("token"); // null = absent
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("absent") << QString() << false;
        // An empty QString is not a null one: this row stores a key with no text, while the row
        // above stores no key.
        QTest::newRow("empty text") << QString("") << true;
        QTest::newRow("token") << QString("standalone_mode_sign_in_tag") << true;
    }
    void signedInWhenTokenPresent()
    {
        QFETCH(QString, token);
        QFETCH(bool, signedIn);
        // Tested with isNull(), not isEmpty(), which would skip storing the empty token and turn
        // that row into the absent one.
        if (!token.isNull())
            Preferences::setString(PrefKeys::token, token);
        QCOMPARE(MyApp::readIsLoggedIn(), signedIn);
    }

    void rootViewStartsWithTheSplash()
    {
        // Declared before the app, so it is destroyed after it.
        TestEnv env;
        // Signed in or not, the first view is the splash; true here shows that the flag doesn't
        // skip it.
        MyApp app(true);
        QVERIFY(app.isLoggedIn());
        QCOMPARE(app.windowTitle(), QStringLiteral("Kestro ERP"));
        QCOMPARE(Navigator::root(), app.navigator());
        QCOMPARE(app.navigator()->count(), 1);
        QVERIFY(qobject_cast<SplashScreen*>(app.navigator()->top()));
    }

    void windowOptions()
    {
        QWidget window;
        MyApp::applyWindowOptions(&window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestro ERP"));
        // screenAt() gives null when the pointer lies on no screen; the primary screen then stands
        // in.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // The window takes what the screen's free area allows: 1024 x 768
        // at least where it holds that, and never more than the area (the
        // test screen is smaller than both).
        const QRect area = screen->availableGeometry();
        QCOMPARE(window.minimumSize(), QSize(1024, 768).boundedTo(area.size()));
        // On a free area of 1920 x 1040 the minimum is 1024 x 768, so 1280 x 720 grows to 1280 x
        // 768. On 800 x 600 both sizes shrink to 800 x 600.
        QCOMPARE(window.size(), QSize(1280, 720).boundedTo(area.size()).expandedTo(window.minimumSize()));
        QVERIFY(area.contains(QRect(window.pos(), window.size())));
        // Centred on each axis where it leaves room; else at the area's edge.
        const QPoint centre = QRect(window.pos(), window.size()).center();
        // One pixel of slack takes in the rounding when the space left over is odd.
        if (window.width() < area.width())
            QVERIFY(qAbs(centre.x() - area.center().x()) <= 1);
        else
            QCOMPARE(window.x(), area.left());
        if (window.height() < area.height())
            QVERIFY(qAbs(centre.y() - area.center().y()) <= 1);
        else
            QCOMPARE(window.y(), area.top());
        // The window never gets smaller than the minimum.
        window.resize(300, 200);
        QCOMPARE(window.size(), window.minimumSize());
    }

    void noticeAtTheFootOfTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("icon");
        QTest::newRow("error") << int(NoticeKind::Error) << QColor(0xDC, 0x26, 0x26) << true;
        QTest::newRow("success") << int(NoticeKind::Success) << QColor(0x55, 0x7A, 0x24) << false;
        QTest::newRow("warning") << int(NoticeKind::Warning) << QColor(0xF5, 0x9E, 0x0B) << false;
        QTest::newRow("info") << int(NoticeKind::Info) << QColor(0x32, 0x32, 0x32) << false;
    }
    void noticeAtTheFootOfTheWindow()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        QFETCH(bool, icon);
        QWidget window;
        window.resize(900, 600);
        // The notice is asked for from this label, yet the bar must turn up as a direct child of
        // the window.
        auto* inner = new QLabel("page", &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Notice::show(inner, "Saved the account", NoticeKind(kind), 300);
        QCOMPARE(Notice::last().text, QStringLiteral("Saved the account"));
        QCOMPARE(int(Notice::last().kind), kind);
        auto* bar = window.findChild<QWidget*>("notice", Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().left(), 24);
        // QRect::right() is the last pixel inside, hence the 1: in a window 900 wide the bar ends
        // at 875, and 900 - 1 - 875 = 24.
        QCOMPARE(window.width() - 1 - bar->geometry().right(), 24);
        QCOMPARE(window.height() - 1 - bar->geometry().bottom(), 24);
        QCOMPARE(bar->findChild<QLabel*>("noticeText")->text(), QStringLiteral("Saved the account"));
        const QImage image = bar->grab().toImage();
        // Sampled near the left edge at half height, where the bar's background shows rather than
        // its text or icon.
        QCOMPARE(image.pixelColor(QPoint(8, image.height() / 2)).rgb(), colour.rgb());
        const auto labels = bar->findChildren<QLabel*>();
        QCOMPARE(labels.size(), icon ? 2 : 1);

        // It follows the window's foot when the window resizes.
        window.resize(1000, 700);
        // No event loop turns between the resize and this check, so the bar has to move within the
        // resize itself.
        QCOMPARE(window.height() - 1 - bar->geometry().bottom(), 24);
        QCOMPARE(window.width() - 1 - bar->geometry().right(), 24);

        // A QPointer turns null when its object is deleted, so a bar that was merely hidden would
        // fail here.
        QPointer<QWidget> gone(bar);
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 3000);
    }

    void newNoticeReplacesTheShownOne()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Notice::show(&window, "first", NoticeKind::Info);
        QPointer<QWidget> first = window.findChild<QWidget*>("notice");
        Notice::show(&window, "second", NoticeKind::Error);
        // Waiting turns the event loop, which lets a deferred delete of the first bar take place
        // before the bars are counted.
        QTRY_VERIFY(first.isNull());
        const auto bars = window.findChildren<QWidget*>("notice", Qt::FindDirectChildrenOnly);
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->findChild<QLabel*>("noticeText")->text(), QStringLiteral("second"));
    }

    // A notice takes no click: a click on a button lying under it reaches the
    // button, sent through the window as a real click is.
    void clickUnderANoticeReachesTheButton()
    {
        QWidget window;
        window.resize(800, 600);
        auto* button = new QPushButton("CONFIRM & PRINT", &window);
        // The button covers y 536 to 599, the strip in which the notice's centre falls.
        button->setGeometry(0, 600 - 64, 800, 64);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Notice::show(&window, "Sale saved", NoticeKind::Success, 4000);
        auto* bar = window.findChild<QWidget*>("notice", Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible());
        const QPoint at = bar->geometry().center();
        QVERIFY(button->geometry().contains(at)); // the notice lies over the button
        // childAt() passes over widgets that are transparent to the mouse, so it must find the
        // button, not the bar.
        QCOMPARE(window.childAt(at), button);
        QSignalSpy clicked(button, &QPushButton::clicked);
        // Aimed at the window handle so that Qt picks the receiving widget; a click sent to the
        // button itself would pass even with the bar in the way.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
    }

    // A notice never hides the footer of a dialog or sheet reaching the
    // window's foot, whether it came before the panel or after; once the
    // panel closes it goes back to the foot.
    void noticeRisesAboveAPanelAtTheFoot_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("noticeFirst");
        QTest::newRow("sheet, then notice") << true << false;
        QTest::newRow("notice, then sheet") << true << true;
        QTest::newRow("tall dialog, then notice") << false << false;
    }
    void noticeRisesAboveAPanelAtTheFoot()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, noticeFirst);
        QWidget window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OverlayHost::Options options;
        if (sheet) {
            options.placement = OverlayHost::Placement::Sheet;
            options.sheetFraction = 0.9;
        } else {
            options.maxWidth = 600;
            // Taller than the 600 px window, so that the dialog can reach the foot.
            options.maxHeight = 800;
        }
        if (noticeFirst)
            Notice::show(&window, "Please enter quantity", NoticeKind::Info, 4000);
        auto* host = new OverlayHost(&window, options);
        auto* col = new QVBoxLayout(host->panel());
        // The stretch pushes the footer to the panel's bottom edge, where a notice at the foot
        // would cover it.
        col->addStretch();
        auto* footer = new QPushButton("RECEIVE & UPDATE ACCOUNTS", host->panel());
        footer->setMinimumHeight(48);
        col->addWidget(footer);
        host->open();
        // Asked for from inside the panel, the notice still belongs to the window, as the lookup
        // below shows.
        if (!noticeFirst)
            Notice::show(footer, "Please enter quantity", NoticeKind::Info, 4000);
        const auto shown = Notice::shownGeometry(&window);
        QVERIFY(shown);
        // Mapped to the window's coordinates, since the footer's own position is relative to the
        // panel.
        const QRect button(footer->mapTo(&window, QPoint()), footer->size());
        QVERIFY(!shown->intersects(button));
        // Rising must not carry the notice out through the window's top.
        QVERIFY(shown->top() >= 0);
        auto* bar = window.findChild<QWidget*>("notice", Qt::FindDirectChildrenOnly);
        const auto children = window.children();
        // Later siblings are drawn over earlier ones. Opened after the notice, the host would come
        // last in this list unless the bar is raised again.
        QVERIFY(children.indexOf(bar) > children.indexOf(host)); // drawn above the backdrop
        host->reject();
        QCOMPARE(window.height() - 1 - Notice::shownGeometry(&window)->bottom(), 24);
    }
};

// Widgets need a QApplication, which this macro sets up before the tests run.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
