// The window's drawer marks the screen shown, whatever that screen calls
// itself, however it was opened and after its saves and deletes; the keys
// enter the drawer at that row. (Screens opened by Enter in another screen's
// drawer: tst_drawer_enter.)
#include "views/shell/drawer_mark_shell.h"

using namespace DrawerMark;

class TestDrawerMark : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void init()
    {
        AdminAccess::rememberAdministrator(true);
        Notice::resetLast();
    }
    void cleanup() { settle(); }

    // Each screen of the drawer: opened by a click in the dashboard's drawer,
    // and (a register of its own) after a save and after a delete. Its row
    // alone is marked, and Shift+Tab from the page's first stop lands on that row.
    void currentScreenIsMarkedAndEntered_data()
    {
        addScreenRows(QStringLiteral("click"));
        QTest::newRow("Products Categories, after a save") << "Products Categories" << "save";
        QTest::newRow("Products Categories, after a delete") << "Products Categories" << "delete";
        QTest::newRow("Sales (Bikri), after a form closed with its saved row") << "Sales (Bikri)" << "form";
        QTest::newRow("Monthly Payroll, after a form closed with its saved row") << "Monthly Payroll" << "form";
    }
    void currentScreenIsMarkedAndEntered()
    {
        QFETCH(QString, title);
        QFETCH(QString, path);
        markedAndEntered(title, path);
    }

    // A screen opened from another one (a drill-down, a form) that has no row
    // of its own marks the row of the screen it came from; one that names a
    // row marks that row.
    void screenWithoutARowMarksWhereItCameFrom_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("marked");
        QTest::newRow("no row of its own") << "Ledger" << "Trial Balance";
        QTest::newRow("names a row") << "Live Daybook" << "Live Daybook";
    }
    void screenWithoutARowMarksWhereItCameFrom()
    {
        QFETCH(QString, route);
        QFETCH(QString, marked);
        TestEnv env;
        Shell shell;
        QVERIFY(shell.start());
        QVERIFY(shell.open(QStringLiteral("Trial Balance"), false));
        shell.root.nav->push(new ResponsiveLayout(new QWidget, route, new CustomAppBar(route)));
        settle();
        AppDrawer* drawer = shownDrawer(shell.root.window);
        QVERIFY(drawer);
        QCOMPARE(highlighted(drawer), QStringList{marked});
        QVERIFY(shell.root.nav->pop());
        settle();
        QCOMPARE(highlighted(shownDrawer(shell.root.window)), QStringList{"Trial Balance"});
    }
};

QTEST_MAIN(TestDrawerMark)
#include "tst_drawer_mark.moc"
