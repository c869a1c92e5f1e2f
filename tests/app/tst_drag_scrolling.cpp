/*
 * Checks that item views and scroll areas get a QScroller on their viewport once drag scrolling is
 * installed on the application, that text editors get none, and that a plain click still selects
 * its cell's handler.
 */
#include "app/drag_scrolling.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QScroller>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

class TestDragScrolling : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so the views they create come after the installation.
    void initTestCase() { DragScrolling::install(*qApp); }

    void viewsScrollByDragging()
    {
        QWidget page;
        auto* table = new QTableWidget(50, 3, &page);
        auto* list = new QListWidget(&page);
        auto* area = new QScrollArea(&page);
        auto* editor = new QTextEdit(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(QScroller::hasScroller(table->viewport()));
        QVERIFY(QScroller::hasScroller(list->viewport()));
        QVERIFY(QScroller::hasScroller(area->viewport()));
        // Text editors keep mouse drags for selecting text.
        QVERIFY(!QScroller::hasScroller(editor->viewport()));
    }

    void aClickStillReachesTheRow()
    {
        QTableWidget table(5, 2);
        table.resize(300, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(QScroller::hasScroller(table.viewport()));
        // Starts at -1, which is no row, so a click that never arrives cannot pass for one.
        int clickedRow = -1;
        connect(&table, &QTableWidget::cellClicked, this, [&clickedRow](int row, int) { clickedRow = row; });
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the table.
        const QRect cell = table.visualRect(table.model()->index(2, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(clickedRow, 2);
    }
};

QTEST_MAIN(TestDragScrolling)
#include "tst_drag_scrolling.moc"
