/*
 * Exercises a dialog host that draws its card and backdrop inside the anchor window as a child
 * widget: placement, size, scrolling, dimming, backdrop clicks, focus, shortcuts, and the case
 * with no window at all. A test puts up a Stage, opens a host over it through one of the two
 * helpers or Dialogs::confirm, waits until it shows or takes focus, then measures it or sends it
 * input and closes it. Hosts are held in a QPointer because they go away by themselves after
 * closing, and the pointer turning null is how a test sees that. The light theme is set again
 * before each test.
 */
#include "ui/theme.h"
#include "ui/dialogs.h"
#include "ui/overlay_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A window with an entry of its own, as a screen under a dialog has.
struct Stage {
    QWidget window;
    // Owned by `window` through Qt's parent link, so it is gone once the Stage leaves scope.
    QLineEdit* beneath;
    explicit Stage(QSize size)
    {
        auto* lay = new QVBoxLayout(&window);
        beneath = new QLineEdit(&window);
        beneath->setObjectName(QStringLiteral("beneath"));
        lay->addWidget(beneath);
        lay->addStretch();
        window.resize(size);
        window.show();
        // Keyboard focus exists only in an active window, so the focus and shortcut tests depend
        // on this request and wait for it to be granted.
        window.activateWindow();
    }
};

// A host holding two buttons, the way the dialogs fill their card.
OverlayHost* openHost(QWidget* anchor, OverlayHost::Options options)
{
    auto* host = new OverlayHost(anchor, options);
    auto* lay = new QVBoxLayout(host->panel());
    // The 24 pixel margin leaves bare card at the edges. The tests rely on it: a click at (10, 10)
    // and the pixel read at (20, 8) both miss the buttons.
    lay->setContentsMargins(24, 24, 24, 24);
    for (const char* name : {"first", "second"}) {
        auto* b = new QPushButton(QString::fromLatin1(name), host->panel());
        b->setObjectName(QString::fromLatin1(name));
        lay->addWidget(b);
    }
    // Opened only once the panel is filled, so the card already has its content when it is first
    // sized.
    host->open();
    return host;
}

// A host whose card is one plain scroll area, as a form dialog's is: `rows`
// entries and, last, a line long enough to wrap.
OverlayHost* openScrollingHost(QWidget* anchor, OverlayHost::Options options, int rows)
{
    auto* host = new OverlayHost(anchor, options);
    auto* lay = new QVBoxLayout(host->panel());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea;
    // The content follows the viewport's width instead of keeping its own size, which is what
    // makes the label at the end wrap.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    // The bottom margin of 20 is the gap the scrolling test looks for beneath the last button.
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(14);
    for (int i = 0; i < rows; ++i) {
        auto* e = new QLineEdit;
        // Fixed minimums make the height predictable. Eight rows need at least 8 * 40 + 50 for the
        // button + 9 gaps of 14 + 44 of margins = 540, plus the label; thirty rows need at least
        // 1728, more than the tallest window tested.
        e->setMinimumHeight(40);
        col->addWidget(e);
    }
    auto* line = new QLabel(QStringLiteral("A line of information long enough that it takes a second line "
                                           "and a third in a dialog of this width, and more."));
    // A wrapped label's height depends on its width, so the card's height can only be right if it
    // is worked out for the width the card really gets.
    line->setWordWrap(true);
    col->addWidget(line);
    auto* last = new QPushButton(QStringLiteral("Last"));
    last->setObjectName(QStringLiteral("last"));
    last->setMinimumHeight(50);
    col->addWidget(last);
    // The area takes ownership of the content. The layout has to be in place before this call, or
    // the content would not show.
    area->setWidget(content);
    lay->addWidget(area);
    host->open();
    return host;
}

int lightness(const QImage& image, QPoint at)
{
    // HSL lightness, from 0 for black to 255 for white.
    return image.pixelColor(at).lightness();
}
} // namespace

class TestOverlayHost : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every data row too. The backdrop test compares against white and a range of
        // greys, so a dark theme would upset it.
        ThemeManager::instance().setThemeMode(ThemeMode::Light);
        Theme::apply();
    }

    void drawnInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("dialog on a wide window") << QSize(1280, 720) << false;
        QTest::newRow("dialog on a narrow window keeps a margin") << QSize(400, 600) << false;
        QTest::newRow("sheet") << QSize(700, 800) << true;
    }
    void drawnInsideTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, sheet);
        Stage stage(window);
        QPointer<OverlayHost> host = openHost(
            &stage.window, {.placement = sheet ? OverlayHost::Placement::Sheet : OverlayHost::Placement::Centre,
                            .maxWidth = 420,
                            .minWidth = 420});
        QTRY_VERIFY(host->isVisible());
        // A child of the window covering all of it, not a window of its own.
        QVERIFY(!host->isWindow());
        QCOMPARE(host->parentWidget(), &stage.window);
        QCOMPARE(host->geometry(), stage.window.rect());
        const QRect panel = host->panelGeometry();
        QVERIFY(host->rect().contains(panel));
        QVERIFY(panel.height() > 0);
        if (sheet) {
            // A sheet spans the window, 700 here, although the options cap the width at 420.
            QCOMPARE(panel.width(), window.width());
            QCOMPARE(panel.bottom(), host->rect().bottom());
        } else {
            // The 80 is 40 pixels on either side: 1280 leaves room for the full 420, while 400
            // gives min(420, 320) = 320, so the margin wins even over minWidth.
            QCOMPARE(panel.width(), qMin(420, window.width() - 80));
            // One pixel of slack, since the centre of a rectangle with an even side is rounded to
            // a whole pixel.
            QVERIFY(qAbs(panel.center().x() - host->rect().center().x()) <= 1);
            QVERIFY(qAbs(panel.center().y() - host->rect().center().y()) <= 1);
        }
        // It follows the window when the window resizes.
        stage.window.resize(window + QSize(100, 60));
        // Compared without waiting, so the host has to follow within the resize itself and not at
        // some later turn of the event loop.
        QCOMPARE(host->geometry(), stage.window.rect());
        host->reject();
        QTRY_VERIFY(host.isNull());
    }

    // A card that scrolls part of its content only where the window cannot
    // hold it all: one that fits shows no scroll bar and its last line whole.
    void scrollingCardFitsWhereItCan_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("fits");
        // At a height of 768 a centred card can have 768 - 48 = 720 pixels, enough for eight rows
        // but not for thirty.
        for (const QSize size : {QSize(1024, 768), QSize(1280, 768), QSize(1366, 768), QSize(1920, 1080)}) {
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(name + ", dialog of eight rows") << size << false << 8 << true;
            QTest::newRow(name + ", sheet of eight rows") << size << true << 8 << true;
            QTest::newRow(name + ", dialog taller than the window") << size << false << 30 << false;
        }
    }
    void scrollingCardFitsWhereItCan()
    {
        QFETCH(QSize, window);
        QFETCH(bool, sheet);
        QFETCH(int, rows);
        QFETCH(bool, fits);
        Stage stage(window);
        QPointer<OverlayHost> host = openScrollingHost(
            &stage.window,
            {.placement = sheet ? OverlayHost::Placement::Sheet : OverlayHost::Placement::Centre, .maxWidth = 500,
             .minWidth = 400},
            rows);
        QTRY_VERIFY(host->isVisible());
        // Lets posted layout requests run, so that the scroll range read below is the settled one.
        QCoreApplication::processEvents();
        auto* area = host->panel()->findChild<QScrollArea*>();
        QVERIFY(area);
        const QRect panel = host->panelGeometry();
        QVERIFY(host->rect().contains(panel));
        if (fits) {
            // A maximum of 0 means there is nothing to scroll.
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
            auto* last = host->findChild<QPushButton*>("last");
            // Space between the button's lower edge and the card's. In a card 600 high, a button
            // at y 530 and 50 tall leaves 600 - 580 = 20, the content's bottom margin; less means
            // the end is cut off.
            const int below = panel.height() - (last->mapTo(host->panel(), QPoint()).y() + last->height());
            QVERIFY2(below >= 20, qPrintable(QString::number(below)));
        } else {
            // As tall as the window lets it be, the rest scrolls.
            QCOMPARE(panel.height(), window.height() - 2 * 24);
            QVERIFY(area->verticalScrollBar()->maximum() > 0);
        }
        host->reject();
        QTRY_VERIFY(host.isNull());
    }

    // The backdrop dims what lies beneath: never a solid black sheet.
    void backdropDimsTheWindow()
    {
        Stage stage(QSize(800, 600));
        QPointer<OverlayHost> host = openHost(&stage.window, {});
        QTRY_VERIFY(host->isVisible());
        const QImage shot = stage.window.grab().toImage();
        // Five pixels in from the bottom left corner, well outside the centred card. The lower
        // bound rules out black, the upper one a page left undimmed.
        const int corner = lightness(shot, QPoint(5, shot.height() - 5));
        QVERIFY2(corner > 60 && corner < 200, qPrintable(QString::number(corner)));
        // The card itself is drawn in the card colour, undimmed.
        const QPoint inCard = host->panelGeometry().topLeft() + QPoint(20, 8);
        // The host covers the window from its origin, so panel coordinates serve as picture
        // coordinates as well.
        QCOMPARE(shot.pixelColor(inCard).rgb(), QColor(Qt::white).rgb());
        host->reject();
    }

    void backdropClick_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("closes") << true;
        QTest::newRow("kept open when asked") << false;
    }
    void backdropClick()
    {
        QFETCH(bool, closes);
        Stage stage(QSize(800, 600));
        QPointer<OverlayHost> host = openHost(&stage.window, {.closeOnBackdrop = closes});
        QSignalSpy finished(host.data(), &QDialog::finished);
        QTRY_VERIFY(host->isVisible());
        // Must leave the host open in both rows, as a click on the card is not a click on the
        // backdrop.
        QTest::mouseClick(host->panel(), Qt::LeftButton, {}, QPoint(10, 10)); // inside the card
        QVERIFY(host && host->isVisible());
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        if (closes) {
            // The signal has to arrive during the click, whereas the host itself is deleted later,
            // hence the wait below.
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
            QTRY_VERIFY(host.isNull());
        } else {
            QCOMPARE(finished.size(), 0);
            QVERIFY(host->isVisible());
            host->reject();
        }
    }

    // Tab never reaches the screen beneath, and focus goes back there after.
    void focusStaysInside()
    {
        Stage stage(QSize(800, 600));
        // Gives the host a widget to hand focus back to when it closes; the last check expects
        // this one.
        stage.beneath->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        QPointer<OverlayHost> host = openHost(&stage.window, {});
        QTRY_VERIFY(host->isVisible());
        QTRY_VERIFY(host->isAncestorOf(QApplication::focusWidget()));
        // Five steps for two buttons, so focus has to wrap round past the last one instead of
        // running on into the window beneath.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(host->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(host->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(host.isNull());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(stage.beneath));
    }

    void shortcutsBeneathWait()
    {
        Stage stage(QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        int fired = 0;
        // The host is a child of this window, so focus inside it is still focus in the window the
        // shortcut belongs to. Being a separate window is not what holds the shortcut back.
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &stage.window);
        connect(save, &QShortcut::activated, this, [&fired] { ++fired; });
        QPointer<OverlayHost> host = openHost(&stage.window, {});
        QTRY_VERIFY(host->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, 0);
        host->reject();
        QTRY_VERIFY(host.isNull());
        stage.beneath->setFocus();
        // The same key now works, which proves the count of 0 above came from the open host and
        // not from a dead shortcut.
        QTest::keyClick(stage.beneath, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, 1);
    }

    // Without a window to draw in it still opens, as a plain frameless window.
    void withoutAWindow()
    {
        // Equal minimum and maximum pin the width to exactly 300. With no parent to delete it, the
        // host has to go by itself after reject().
        QPointer<OverlayHost> host = openHost(nullptr, {.maxWidth = 300, .minWidth = 300});
        QTRY_VERIFY(host->isVisible());
        QVERIFY(host->isWindow());
        QCOMPARE(host->panelGeometry().width(), 300);
        host->reject();
        QTRY_VERIFY(host.isNull());
    }

    // The confirmation is one of these hosts: same frame, same backdrop.
    void confirmationIsHosted()
    {
        Stage stage(QSize(1280, 720));
        QPointer<QDialog> dlg = Dialogs::confirm(&stage.window, QStringLiteral("Delete Account"),
                                                 QStringLiteral("Delete Ravi Traders?"), QStringLiteral("Delete"), true,
                                                 {});
        // Dialogs::confirm hands back a plain QDialog pointer; the cast gives null if the dialog
        // were of some other class.
        auto* host = qobject_cast<OverlayHost*>(dlg.data());
        QVERIFY(host);
        QTRY_VERIFY(host->isVisible());
        QCOMPARE(host->geometry(), stage.window.rect());
        QVERIFY(host->panelGeometry().width() >= 380);
        // No heading twice: the title lives in the card only.
        QCOMPARE(host->findChildren<QLabel*>(QStringLiteral("dialogTitle")).size(), 1);
        dlg->reject();
        QTRY_VERIFY(dlg.isNull());
    }
};

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestOverlayHost)
#include "tst_overlay_host.moc"
