// The main layout's menu bar opens every screen of the catalogue and returns.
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

// QtTest runs init() and cleanup() around each data row, so every title starts with the
// administrator remembered and with an environment, window and shell of its own.
class TestMainLayoutMenus : public QObject {
    Q_OBJECT
private slots:
    // The full catalogue is what an administrator sees.
    void init() { AdminAccess::rememberAdministrator(true); }
    void cleanup() { settle(); }

    // Takes the whole catalogue without looking at inDrawer, as the menu bar also offers the
    // entries the drawer leaves out. Rows are named after their titles, so one screen can be run
    // alone.
    void everyMenuTitleOpensItsScreenAndClosingReturns_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("className");
        for (const auto& e : expectedCatalogue())
            QTest::newRow(e.title) << QString::fromUtf8(e.title) << QString::fromLatin1(e.className);
    }
    void everyMenuTitleOpensItsScreenAndClosingReturns()
    {
        QFETCH(QString, title);
        QFETCH(QString, className);
        TestEnv env;
        // Must come before the shell is made: nothing later in the test asks for menu mode, yet
        // the shell has to be in it.
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        RootWindow root;
        auto* shell = new MainLayout;
        root.nav->push(shell);
        // A QPointer turns null when its widget is deleted, so the last comparison fails if the
        // home content was rebuilt rather than kept.
        QPointer<QWidget> home = shell->content();
        QAction* action = menuAction(shell, title);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(root.nav->count(), 2);
        QCOMPARE(MainLayoutTest::className(root.nav->top()), className);
        settle();
        QVERIFY(root.nav->pop());
        QCOMPARE(root.nav->count(), 1);
        QCOMPARE(root.nav->top(), shell);
        QVERIFY(shell->state().isTopMenuMode);
        QCOMPARE(shell->content(), home.data());
    }
};

QTEST_MAIN(TestMainLayoutMenus)
#include "tst_main_layout_menus.moc"
