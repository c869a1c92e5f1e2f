// The keyboard's focus ring: drawn once, whole, and clearly on every
// background of both themes.

#include "support/screen_stage.h"

#include "ui/focus_ring.h"
#include "ui/keyboard_nav.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
void useTheme(bool dark)
{
    ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    Theme::apply();
}

QWidget* shownRing(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("focusRing"))) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The colour the ring is drawn in: the most saturated-away pixel of its left
// edge's middle, where no rounding of a corner reaches.
QColor ringInk(QWidget* window, QWidget* ring)
{
    const QImage shot = window->grab().toImage();
    const QPoint at = ring->mapTo(window, QPoint(1, ring->height() / 2));
    return shot.pixelColor(at);
}
} // namespace

class TestFocusRing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void cleanup() { useTheme(false); }

    // Every background the themes paint: the ring stands out by 3:1 on each,
    // and keeps the theme's blue wherever the blue does.
    void colourOnEachBackground_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("blue");
        QTest::newRow("light page") << false << Brand::lightBackground << true;
        QTest::newRow("light card") << false << QColor(Qt::white) << true;
        QTest::newRow("light title bar") << false << Brand::green << false;
        QTest::newRow("light title bar start") << false << Brand::greenDark << false;
        QTest::newRow("dark page") << true << Brand::darkBackground << true;
        QTest::newRow("dark card") << true << Brand::darkSurface << true;
        QTest::newRow("dark raised card") << true << Brand::darkCard << true;
        QTest::newRow("dark title bar") << true << Brand::green << false;
        QTest::newRow("dark title bar start") << true << Brand::greenDark << false;
    }
    void colourOnEachBackground()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        QFETCH(bool, blue);
        useTheme(dark);
        const QColor ring = FocusRingLook::colourOn(background, KeyboardNav::ringColour());
        QVERIFY2(FocusRingLook::contrastRatio(ring, background) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3")
                                .arg(ring.name(), background.name())
                                .arg(FocusRingLook::contrastRatio(ring, background))));
        QCOMPARE(ring == KeyboardNav::ringColour(), blue);
    }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same") << Brand::green << Brand::green << 1.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(qAbs(FocusRingLook::contrastRatio(a, b) - ratio) < 0.01);
    }

    // The back arrow on the green title bar: the ring drawn there stands out from the green.
    void ringOnTheTitleBar_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void ringOnTheTitleBar()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        RootWindow root(QSize(800, 400));
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        auto* bar = new CustomAppBar(QStringLiteral("Sales"), {}, true);
        col->addWidget(bar);
        col->addStretch();
        root.nav->push(page);
        QVERIFY(activate(root.window));
        QTRY_VERIFY(bar->isVisible());
        QWidget* back = nullptr;
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !back)
                back = w;
        }
        QVERIFY(back);
        // The bar's own picture, before any ring is drawn on it.
        const QImage barShot = bar->grab().toImage();
        back->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(shownRing(&root.window));
        QWidget* ring = shownRing(&root.window);
        QVERIFY(ring->geometry().contains(back->geometry()));
        // What the ring is drawn over: the bar where the ring's left edge lies.
        const QColor green =
            barShot.pixelColor(bar->mapFrom(ring->parentWidget(), ring->geometry().topLeft()) + QPoint(1, ring->height() / 2));
        const QColor ink = ringInk(&root.window, ring);
        QVERIFY2(FocusRingLook::contrastRatio(ink, green) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), green.name())));
    }

    // A menu row as wide as a drawer whose list is wider than what the drawer
    // shows: the ring stays within what shows, whole, and the row draws no
    // focus frame of its own inside it.
    void ringWholeOnAClippedRow()
    {
        useTheme(false);
        RootWindow root(QSize(800, 600));
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        auto* menu = new QScrollArea;
        menu->setFixedWidth(280);
        menu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // As the drawer: the menu never moves sideways.
        QScrollBar* sideways = menu->horizontalScrollBar();
        QObject::connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
            if (value != 0)
                sideways->setValue(0);
        });
        menu->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        list->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 9px 14px; margin: 1px 10px; "
                                           "border-radius: 8px; background: transparent; }"));
        list->setMinimumWidth(300); // a few pixels wider than the drawer
        auto* items = new QVBoxLayout(list);
        items->setContentsMargins(0, 0, 0, 0);
        auto* first = new QPushButton(QStringLiteral("Dashboard"));
        auto* row = new QPushButton(QStringLiteral("Sales Invoices"));
        items->addWidget(first);
        items->addWidget(row);
        items->addStretch();
        menu->setWidget(list);
        menu->setWidgetResizable(true);
        col->addWidget(menu);
        root.nav->push(page);
        QVERIFY(activate(root.window));
        QTRY_VERIFY(row->isVisible());
        const QImage plain = row->grab().toImage();
        // By the Tab key, as a style marks a focus the keyboard moved.
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row);
        QTRY_VERIFY(shownRing(&root.window));
        QWidget* ring = shownRing(&root.window);
        const QRect shows = FocusRingLook::visibleRect(ring->parentWidget());
        QVERIFY2(shows.contains(ring->geometry()),
                 qPrintable(QStringLiteral("ring %1,%2 %3x%4 beyond %5 wide")
                                .arg(ring->x())
                                .arg(ring->y())
                                .arg(ring->width())
                                .arg(ring->height())
                                .arg(shows.width())));
        QVERIFY(menu->viewport()->rect().contains(
            QRect(ring->mapTo(menu->viewport(), QPoint(0, 0)), ring->size())));
        // The row looks the same focused or not: the ring is the one mark.
        QCOMPARE(row->grab().toImage(), plain);
    }
};

QTEST_MAIN(TestFocusRing)
#include "tst_focus_ring.moc"
