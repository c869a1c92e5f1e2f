// A screen opened by Enter in another screen's drawer is marked in its own
// drawer, and the keys enter that drawer at its row. (Clicks, saves and
// deletes: tst_drawer_mark.)
#include "views/shell/drawer_mark_shell.h"

using namespace DrawerMark;

class TestDrawerEnter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }
    void init()
    {
        AdminAccess::rememberAdministrator(true);
        Notice::resetLast();
    }
    void cleanup() { settle(); }

    // Each screen of the drawer, opened by Enter on its row in another
    // screen's drawer: its row alone is marked, and Shift+Tab from the page's
    // first stop lands on that row.
    void currentScreenIsMarkedAndEntered_data() { addScreenRows(QStringLiteral("enter")); }
    void currentScreenIsMarkedAndEntered()
    {
        QFETCH(QString, title);
        QFETCH(QString, path);
        markedAndEntered(title, path);
    }
};

QTEST_MAIN(TestDrawerEnter)
#include "tst_drawer_enter.moc"
