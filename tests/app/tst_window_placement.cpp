#include "app/my_app.h"

#include <QScreen>
#include <QWidget>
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

    // A window fitted to a free area with the window manager's frame around
    // it: the window and its frame lie in the area, least size included; the
    // least height gives way to the title bar where the area is short.
    void fitsWithItsFrame_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft"); // of the frame
        const QMargins titleBar(1, 20, 1, 1);
        QTest::newRow("1280x720, no frame") << QRect(0, 0, 1280, 720) << QMargins() << QSize(1024, 720)
                                            << QSize(1280, 720) << QPoint(0, 0);
        QTest::newRow("1280x720, title bar") << QRect(0, 0, 1280, 720) << titleBar << QSize(1024, 699)
                                             << QSize(1278, 699) << QPoint(0, 0);
        QTest::newRow("1366x768, panel below, title bar") << QRect(0, 0, 1366, 728) << titleBar << QSize(1024, 707)
                                                          << QSize(1280, 707) << QPoint(42, 0);
        QTest::newRow("1366x768, panels taking 38, title bar") << QRect(0, 30, 1366, 730) << titleBar
                                                               << QSize(1024, 709) << QSize(1280, 709) << QPoint(42, 30);
        QTest::newRow("1366x768, title bar") << QRect(0, 0, 1366, 768) << titleBar << QSize(1024, 747)
                                             << QSize(1280, 747) << QPoint(42, 0);
        QTest::newRow("1920x1080, title bar") << QRect(0, 0, 1920, 1040) << titleBar << QSize(1024, 768)
                                              << QSize(1280, 768) << QPoint(319, 125);
        QTest::newRow("1024x768, thick frame") << QRect(0, 0, 1024, 768) << QMargins(4, 24, 4, 4) << QSize(1016, 740)
                                               << QSize(1016, 740) << QPoint(0, 0);
        QTest::newRow("800x600 second screen, frame") << QRect(1920, 0, 800, 600) << QMargins(2, 22, 2, 2)
                                                      << QSize(796, 576) << QSize(796, 576) << QPoint(1920, 0);
    }
    void fitsWithItsFrame()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, least);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QCOMPARE(MyApp::leastSizeOn(available, frame), least);
        QCOMPARE(MyApp::openingSizeOn(available, frame), size);
        QWidget window;
        MyApp::fitOn(&window, available, frame);
        QCOMPARE(window.minimumSize(), least);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.pos(), topLeft);
        QVERIFY(available.contains(QRect(topLeft, least.grownBy(frame))));
        QVERIFY(available.contains(QRect(topLeft, size.grownBy(frame))));
    }

    // The window manager frames the window a while after it is shown: the
    // window is fitted again to that frame, once; moved by hand afterwards,
    // it stays where it was put.
    void aFrameLearntAfterShowRefits()
    {
        QMargins frame; // none yet, as before the window manager has framed the window
        QWidget window;
        const QRect available = window.screen()->availableGeometry();
        MyApp::fitOn(&window, available, frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MyApp::keepFitted(&window, [&frame](const QWidget*) { return frame; });
        QTest::qWait(0);
        const QSize frameless = MyApp::openingSizeOn(available);
        QCOMPARE(window.size(), frameless);

        // The frame arrives, told of by a move (the window manager's
        // reparenting): a title bar that takes the window 20 px past the area's foot.
        frame = QMargins(1, available.bottom() - window.geometry().bottom() + 20, 1, 1);
        QMoveEvent told(window.pos(), window.pos());
        QCoreApplication::sendEvent(&window, &told);
        const QSize framed = MyApp::openingSizeOn(available, frame);
        QVERIFY(framed.height() < frameless.height());
        QCOMPARE(window.minimumSize(), MyApp::leastSizeOn(available, frame));
        QTRY_COMPARE(window.size(), framed);
        QCOMPARE(window.pos(), MyApp::placementOn(framed.grownBy(frame), available));

        // The same frame again: a move by hand is the clerk's.
        const QPoint byHand = window.pos() + QPoint(10, 10);
        window.move(byHand);
        QTRY_COMPARE(window.pos(), byHand);
        QTest::qWait(50);
        QCOMPARE(window.pos(), byHand);
        QCOMPARE(window.size(), framed);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
