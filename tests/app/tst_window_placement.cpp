#include "app/my_app.h"

#include <QtTest>

// Where the root window opens: centred on the free area of its screen where
// it fits, and never with its title bar above that area.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        // A window of 1280 x 768, as it opens where the screen holds 768; on a
        // shorter screen it would follow the area, but placement never assumes so.
        const QSize least(1280, 768);
        QTest::newRow("1280x720 screen") << least << QRect(0, 0, 1280, 720) << QPoint(0, 0);
        QTest::newRow("1366x768, taskbar below") << least << QRect(0, 0, 1366, 728) << QPoint(43, 0);
        QTest::newRow("1366x768, taskbar above") << least << QRect(0, 40, 1366, 728) << QPoint(43, 40);
        QTest::newRow("exactly as tall") << least << QRect(0, 0, 1366, 768) << QPoint(43, 0);
        QTest::newRow("1920x1080, taskbar below") << least << QRect(0, 0, 1920, 1040) << QPoint(320, 136);
        QTest::newRow("1920x1080, taskbar above") << least << QRect(0, 40, 1920, 1040) << QPoint(320, 176);
        QTest::newRow("second screen to the right, short") << least << QRect(1920, 0, 1366, 728) << QPoint(1963, 0);
        QTest::newRow("second screen below, tall") << least << QRect(0, 1080, 1920, 1080) << QPoint(320, 1236);
        QTest::newRow("second screen to the left and above")
            << least << QRect(-1366, -300, 1366, 728) << QPoint(-1323, -300);
        QTest::newRow("narrower than the window") << least << QRect(0, 0, 1024, 1040) << QPoint(0, 136);
        QTest::newRow("narrower and shorter, offset") << least << QRect(100, 30, 1024, 700) << QPoint(100, 30);
    }
    void placement()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        const QPoint at = MyApp::placementOn(window, available);
        QCOMPARE(at, topLeft);
        // The top bar (and its back arrow) lies inside the free area.
        QVERIFY(at.y() >= available.top());
        QVERIFY(at.x() >= available.left());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
