// The keys between a page and the window's drawer: a register just opened
// from the drawer keeps Shift+Tab in its page, no single key from the page
// lands on Secure Logout (which signs out at once), and the ring shows on
// every drawer button.
#include "services/admin/admin_access.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/focus_ring.h"
#include "views/core/main_layout.h"
#include "views/shell/main_layout_helpers.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/register_frame.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace MainLayoutTest;

namespace {
QWidget* focused() { return QApplication::focusWidget(); }

bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QWidget* shownRing(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("focusRing"))) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString title = w->property("menuTitle").toString();
    return QString::fromLatin1(w->metaObject()->className()) + u' '
           + (title.isEmpty() ? w->objectName() : title);
}

void pressTab(bool forward)
{
    QWidget* at = focused();
    QVERIFY(at);
    QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// The shell at the size of the real window, and a screen opened from its
// drawer by a click or by Enter on its row, its rows read.
struct Opened {
    RootWindow root{QSize(1366, 768)};
    AppDrawer* drawer = nullptr;
    QWidget* page = nullptr;

    bool open(const QString& title, bool byKey)
    {
        if (!activate(root.window))
            return false;
        auto* shell = new MainLayout;
        root.nav->push(shell);
        drawer = shell->sidebar();
        QPushButton* row = drawer ? drawerRow(drawer, title) : nullptr;
        if (!row)
            return false;
        QCoreApplication::processEvents();
        if (byKey) {
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_Return);
        } else {
            QTest::mouseClick(row, Qt::LeftButton);
        }
        if (root.nav->count() != 2)
            return false;
        page = root.nav->top();
        if (auto* frame = page->findChild<RegisterFrame*>();
            frame && !QTest::qWaitFor([frame] { return !frame->isLoading(); }, 5000))
            return false;
        settle();
        return true;
    }

    QPushButton* logout() const
    {
        for (QPushButton* b : root.window.findChildren<QPushButton*>(QStringLiteral("secureLogout"))) {
            if (b->isVisible())
                return b;
        }
        return nullptr;
    }

    QList<QWidget*> stopsIn(const QWidget* area)
    {
        QList<QWidget*> out;
        for (QWidget* w : KeyboardNav::readingOrder(&root.window)) {
            if (area->isAncestorOf(w))
                out << w;
        }
        return out;
    }
};
} // namespace

class TestDrawerKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void init() { AdminAccess::rememberAdministrator(true); }
    void cleanup() { settle(); }

    void noKeyFromThePageSignsOut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("byKey");
        for (const char* title : {"Sales (Bikri)", "Purchases (Kharid)", "Quotations", "Returns (Dr/Cr Notes)",
                                  "POS Sales History", "All Vouchers", "Parties & Ledgers"}) {
            QTest::addRow("%s, clicked", title) << QString::fromUtf8(title) << false;
            QTest::addRow("%s, Enter", title) << QString::fromUtf8(title) << true;
        }
    }
    void noKeyFromThePageSignsOut()
    {
        QFETCH(QString, title);
        QFETCH(bool, byKey);
        TestEnv env;
        Opened opened;
        QVERIFY(opened.open(title, byKey));
        QPushButton* logout = opened.logout();
        QVERIFY(logout);
        QWidget* page = opened.page;
        // Just opened, the page holds the focus; Shift+Tab reaches the page's last stop.
        const bool onThePage = focused() == page;
        QVERIFY2(onThePage || page->isAncestorOf(focused()), qPrintable(nameOf(focused())));
        pressTab(false);
        QVERIFY2(page->isAncestorOf(focused()), qPrintable(nameOf(focused())));
        const QList<QWidget*> stops = opened.stopsIn(page);
        QVERIFY(!stops.isEmpty());
        if (onThePage)
            QCOMPARE(focused(), stops.last());
        const QList<QWidget*> drawerStops = opened.stopsIn(opened.drawer);
        QVERIFY(!drawerStops.isEmpty());
        // From any stop of the page, neither Tab nor Shift+Tab lands on Secure Logout.
        for (QWidget* stop : stops) {
            for (const bool forward : {true, false}) {
                stop->setFocus(forward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                QCOMPARE(focused(), stop);
                pressTab(forward);
                QVERIFY2(focused() != logout, qPrintable(nameOf(stop) + (forward ? " Tab" : " Shift+Tab")));
                // Out of the page, the keys enter the drawer at the row of the screen shown.
                if (!page->isAncestorOf(focused()))
                    QVERIFY2(focused() == drawerRow(opened.drawer, title), qPrintable(nameOf(focused())));
            }
        }
    }

    // Every button of the drawer, reached by the keys (the menu scrolling to
    // show it), wears the ring whole and in view; Secure Logout, reached
    // from the last menu row, still signs out at once on Enter.
    void ringOnEveryDrawerButton()
    {
        TestEnv env;
        Opened opened;
        QVERIFY(opened.open(QStringLiteral("Sales (Bikri)"), false));
        QPushButton* logout = opened.logout();
        QVERIFY(logout);
        auto* menu = opened.drawer->findChild<QScrollArea*>(QStringLiteral("drawerMenu"));
        QVERIFY(menu);
        const QList<QWidget*> stops = opened.stopsIn(opened.drawer);
        QVERIFY(stops.size() > 10);
        QCOMPARE(stops.last(), static_cast<QWidget*>(logout));
        stops.first()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QWidget* stop = stops.at(i);
            if (i > 0)
                pressTab(true);
            QCOMPARE(focused(), stop);
            // The menu has scrolled it into view (now and once more from the event loop).
            QCoreApplication::processEvents();
            QTRY_VERIFY2(shownRing(&opened.root.window), qPrintable(nameOf(stop)));
            QWidget* ring = shownRing(&opened.root.window);
            const QRect ringAt(ring->mapTo(&opened.root.window, QPoint()), ring->size());
            // Around what shows of the button (a menu row is a few pixels wider than the drawer).
            const QRect shows = FocusRingLook::visibleRect(stop);
            const QRect stopAt(stop->mapTo(&opened.root.window, shows.topLeft()), shows.size());
            QVERIFY2(!stopAt.isEmpty() && ringAt.contains(stopAt), qPrintable(nameOf(stop)));
            QVERIFY2(FocusRingLook::visibleRect(ring->parentWidget()).contains(ring->geometry()),
                     qPrintable(nameOf(stop)));
            // Around the red Secure Logout, drawn whole: a gap all round it.
            if (stop == logout)
                QVERIFY(ringAt.top() < stopAt.top() && ringAt.bottom() > stopAt.bottom() && ringAt.left() < stopAt.left()
                        && ringAt.right() > stopAt.right());
            if (menu->isAncestorOf(stop)) {
                const QRect view(menu->viewport()->mapTo(&opened.root.window, QPoint()), menu->viewport()->size());
                QVERIFY2(view.contains(stopAt), qPrintable(nameOf(stop)));
            }
        }
        QCOMPARE(focused(), static_cast<QWidget*>(logout));
        QTest::keyClick(logout, Qt::Key_Return);
        QCOMPARE(opened.root.nav->count(), 1);
        QCOMPARE(className(opened.root.nav->top()), QStringLiteral("LoginScreen"));
    }
};

QTEST_MAIN(TestDrawerKeys)
#include "tst_drawer_keys.moc"
