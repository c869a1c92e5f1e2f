// The main layout's drawer opens every screen it lists and follows the shown screen.
#include "services/admin/admin_access.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "services/preferences.h"
#include "support/test_env.h"
#include "views/core/main_layout.h"
#include "views/shell/main_layout_helpers.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"
#include "widgets/responsive_layout.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace MainLayoutTest;

class TestMainLayoutDrawer : public QObject {
    Q_OBJECT
private slots:
    // The full catalogue is what an administrator sees.
    void init() { AdminAccess::rememberAdministrator(true); }
    void cleanup() { settle(); }

    void everyDrawerTitleOpensItsScreenAndClosingReturns_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("className");
        for (const auto& e : expectedCatalogue()) {
            if (e.inDrawer)
                QTest::newRow(e.title) << QString::fromUtf8(e.title) << QString::fromLatin1(e.className);
        }
    }
    void everyDrawerTitleOpensItsScreenAndClosingReturns()
    {
        QFETCH(QString, title);
        QFETCH(QString, className);
        TestEnv env;
        RootWindow root;
        auto* shell = new MainLayout;
        root.nav->push(shell);
        QPointer<AppDrawer> sidebar = shell->sidebar();
        QPointer<QWidget> home = shell->content();
        QTest::mouseClick(drawerRow(sidebar, title), Qt::LeftButton);
        QCOMPARE(root.nav->count(), 2);
        QCOMPARE(MainLayoutTest::className(root.nav->top()), className);
        // Opened from the menu: its title bar shows the way back, whether the
        // screen sets a back button of its own or not.
        const auto bars = root.nav->top()->findChildren<CustomAppBar*>();
        QVERIFY(!bars.isEmpty());
        QCOMPARE(bars.first()->leadingKind(), QStringLiteral("back"));
        settle();
        QVERIFY(root.nav->pop());
        QCOMPARE(root.nav->top(), shell);
        QCOMPARE(shell->sidebar(), sidebar.data());
        QCOMPARE(shell->content(), home.data());
        QVERIFY(!shell->state().isTopMenuMode);
    }

    // The window has one drawer: the screen shown holds it, highlighting its
    // own row and drawing that row as highlighted, also after closing back.
    void drawerFollowsTheShownScreen()
    {
        TestEnv env;
        RootWindow root;
        auto* shell = new MainLayout;
        root.nav->push(shell);
        QPointer<AppDrawer> drawer = shell->sidebar();
        QVERIFY(drawer);
        const auto framed = [&root](const QString& route) {
            auto* page = new ResponsiveLayout(new QWidget, route, new CustomAppBar(route));
            root.nav->push(page);
            return page;
        };
        const auto expectHighlighted = [&drawer](const QString& title) {
            QStringList highlighted;
            for (QPushButton* b : drawer->findChildren<QPushButton*>()) {
                if (!b->property("menuTitle").isValid())
                    continue;
                const bool on = b->property("highlighted").toBool();
                if (on)
                    highlighted << b->property("menuTitle").toString();
                const QColor text = b->palette().color(b->foregroundRole());
                QVERIFY2((text.rgb() == Brand::green.rgb()) == on, qPrintable(b->property("menuTitle").toString()));
            }
            QCOMPARE(highlighted, QStringList{title});
            QCOMPARE(drawer->currentRoute(), title);
        };
        // It lies over the shown page's sidebar, leaving the border beside it.
        const auto expectOverSidebarOf = [&](QWidget* page) {
            auto* box = page->findChild<QWidget*>(QStringLiteral("sidebarBox"));
            QVERIFY(box);
            const QRect sidebar(box->mapTo(root.nav, QPoint()), box->size());
            QCOMPARE(QRect(drawer->mapTo(root.nav, QPoint()), drawer->size()), sidebar.adjusted(0, 0, -1, 0));
        };
        expectHighlighted(QStringLiteral("Dashboard"));
        expectOverSidebarOf(shell);
        // Each page's menu keeps its own place: a new page's starts at the top,
        // or just low enough to show its own row.
        drawer->setMenuScroll(300);
        QCOMPARE(drawer->menuScroll(), 300);
        ResponsiveLayout* payable = framed(QStringLiteral("Payable"));
        QCOMPARE(payable->sidebar(), drawer.data());
        QVERIFY(!shell->sidebar());
        expectHighlighted(QStringLiteral("Payable"));
        {
            auto* menu = drawer->findChild<QScrollArea*>(QStringLiteral("drawerMenu"));
            QPushButton* row = drawerRow(drawer, QStringLiteral("Payable"));
            QVERIFY(menu && row);
            const auto top = [&] { return row->mapTo(menu->viewport(), QPoint()).y(); };
            QTRY_VERIFY(top() >= 0 && top() + row->height() <= menu->viewport()->height());
            // No lower than that: at the top, or with the row near the foot.
            QVERIFY(drawer->menuScroll() == 0 || top() + 3 * row->height() >= menu->viewport()->height());
        }
        drawer->setMenuScroll(120);
        ResponsiveLayout* trial = framed(QStringLiteral("Trial Balance"));
        QCOMPARE(trial->sidebar(), drawer.data());
        QVERIFY(!payable->sidebar());
        expectHighlighted(QStringLiteral("Trial Balance"));
        QVERIFY(drawer->isVisible());
        expectOverSidebarOf(trial);

        QVERIFY(root.nav->pop());
        QCOMPARE(payable->sidebar(), drawer.data());
        expectHighlighted(QStringLiteral("Payable"));
        QCOMPARE(drawer->menuScroll(), 120);
        QVERIFY(root.nav->pop());
        QCOMPARE(shell->sidebar(), drawer.data());
        expectHighlighted(QStringLiteral("Dashboard"));
        QCOMPARE(drawer->menuScroll(), 300);
        QVERIFY(drawer->isVisible());
        settle();
        QVERIFY(drawer);
    }
};

QTEST_MAIN(TestMainLayoutDrawer)
#include "tst_main_layout_drawer.moc"
