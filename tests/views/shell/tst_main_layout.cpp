/*
 * Drives the window's shell through resizes, clicks and stored preferences, and checks what it
 * then shows: a menu bar or a sidebar on a wide window, a title bar with bottom buttons on a
 * narrow one. Each test makes its TestEnv first, then stores the preferences it needs, then builds
 * the MainLayout, because the shell is judged by what was stored before it. Some tests use a bare
 * MainLayout; those about logging out, opening screens or replacing the shell push it on a
 * RootWindow's navigator. The widgets are found by object name, so renaming one in the shell
 * breaks the lookups here.
 */
#include "services/admin/admin_access.h"
#include "services/preferences.h"
#include "support/test_env.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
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

// QtTest calls init() and cleanup() around every data row, so a row that turns the administrator
// flag off leaves it on again for the next one.
class TestMainLayout : public QObject {
    Q_OBJECT
private slots:
    // The full catalogue is what an administrator sees.
    void init() { AdminAccess::rememberAdministrator(true); }
    // Runs once the test's own objects are gone, its TestEnv and window included, and also when a
    // failed check has left the test early.
    void cleanup() { settle(); }

    // Others see neither the menu entries nor the drawer items of the administration screens.
    void adminItemsHiddenFromOthers_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << true;
        QTest::newRow("other user") << false;
    }
    // Gathers the titles of the menu bar and looks up rows in a separate drawer, then holds both
    // against the list of administrator items.
    void adminItemsHiddenFromOthers()
    {
        QFETCH(bool, administrator);
        TestEnv env;
        AdminAccess::rememberAdministrator(administrator);
        // In sidebar mode menuBar() is null, and the loop over its actions would crash. The flag
        // has to be stored before the shell is built.
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        MainLayout shell;
        shell.resize(1280, 720);
        shell.show();
        QStringList titles;
        // The plain title is read from the action's data; its text has every ampersand doubled for
        // display.
        for (QAction* top : shell.menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                titles << a->data().toString();
        // A shell in menu mode has no sidebar, so the drawer is built on its own, after the
        // administrator flag is set.
        AppDrawer drawer(QStringLiteral("Dashboard"));
        const auto inDrawer = [&](const QString& title) {
            return drawer.findChild<QPushButton*>(Dialogs::objectNameFor(title)) != nullptr;
        };
        // Comparing with the flag checks both directions: an administrator must find every item,
        // another user none of them.
        for (const QString& item : AdminAccess::adminOnlyMenuItems()) {
            QVERIFY2(titles.contains(item) == administrator, qPrintable(item));
            // "Data Backup" and "WhatsApp API" are menu-bar items only.
            if (!administrator)
                QVERIFY2(!inDrawer(item), qPrintable(item));
        }
        // Found for the administrator, this row also shows that the lookup by object name works,
        // so that a missing row above means hidden and not misnamed.
        QVERIFY(inDrawer(QStringLiteral("Firm Profile")) == administrator);
        // Everything else stays open to every user.
        QVERIFY(titles.contains(QStringLiteral("Financial Years")));
        QVERIFY(inDrawer(QStringLiteral("Financial Years")));
    }

    // 900 is the least width of the desktop shell; the rows sit on both sides of that edge, and
    // one well inside each range.
    void shellByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("900 desktop") << 900 << true;
        QTest::newRow("899 mobile") << 899 << false;
        QTest::newRow("1280 desktop") << 1280 << true;
        QTest::newRow("600 mobile") << 600 << false;
    }
    void shellByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        TestEnv env;
        MainLayout shell;
        shell.resize(width, 700);
        shell.show();
        QCOMPARE(shell.isDesktopShell(), desktop);
        // The header belongs to the desktop shell and the bottom bar to the mobile one. Each must
        // be there in its own shell and absent in the other, so a leftover from the wrong shell
        // fails.
        QCOMPARE(shell.findChild<QWidget*>(QStringLiteral("shellHeader")) != nullptr, desktop);
        QCOMPARE(shell.findChild<QWidget*>(QStringLiteral("bottomBar")) != nullptr, !desktop);
        if (desktop) {
            QCOMPARE(shell.findChild<QWidget*>(QStringLiteral("shellHeader"))->height(), 60);
            QCOMPARE(shell.findChild<QLabel*>(QStringLiteral("shellTitle"))->text(), QStringLiteral("Kestro ERP"));
            QCOMPARE(className(shell.content()), QStringLiteral("HomeScreen"));
        }
    }

    void layoutPreference_data()
    {
        // A variant can hold the three cases a bool can't tell apart: nothing stored, a real flag,
        // and text that is no flag.
        QTest::addColumn<QVariant>("stored"); // null: absent
        QTest::addColumn<bool>("menuMode");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("stored true") << QVariant(true) << true;
        QTest::newRow("stored false") << QVariant(false) << false;
        QTest::newRow("not a flag") << QVariant("maybe") << false;
    }
    void layoutPreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, menuMode);
        TestEnv env;
        // The variant's type picks the setter. QVariant(true) is stored as a flag, "maybe" as a
        // string, and an invalid variant writes nothing, which leaves the key absent.
        if (stored.typeId() == QMetaType::Bool)
            Preferences::setBool(key(PrefKeys::isTopMenuMode), stored.toBool());
        else if (stored.isValid())
            Preferences::setString(key(PrefKeys::isTopMenuMode), stored.toString());
        MainLayout shell;
        shell.resize(1280, 720);
        shell.show();
        QCOMPARE(shell.state().isTopMenuMode, menuMode);
        QCOMPARE(shell.findChild<QLabel*>(QStringLiteral("layoutLabel"))->text(), QStringLiteral("Layout: "));
        QCOMPARE(layoutModeText(&shell), menuMode ? QStringLiteral("Top Menu") : QStringLiteral("Sidebar"));
        // The two navigations exclude each other: one mode has the menu bar and no sidebar, the
        // other the sidebar and no menu bar.
        QCOMPARE(shell.menuBar() != nullptr, menuMode);
        QCOMPARE(shell.sidebar() != nullptr, !menuMode);
        if (!menuMode) {
            QCOMPARE(shell.sidebar()->currentRoute(), QStringLiteral("Dashboard"));
            // The width is measured on the widget that holds the drawer, not on the drawer itself.
            QCOMPARE(shell.sidebar()->parentWidget()->width(), 260);
        }
    }

    // Clicks the mode switch twice and checks after each click the caption, the navigation shown
    // and the stored flag.
    void twoClicksReturnToTheFirstMode()
    {
        TestEnv env;
        MainLayout shell;
        shell.resize(1280, 720);
        shell.show();
        // A widget has the focus only in an active window. Without this wait the hasFocus() check
        // below could pass just because the window was inactive.
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        click(shell.findChild<QPushButton*>(QStringLiteral("layoutMode")));
        QCOMPARE(layoutModeText(&shell), QStringLiteral("Top Menu"));
        // A click leaves no focus frame on the switch.
        QVERIFY(!shell.findChild<QPushButton*>(QStringLiteral("layoutMode"))->hasFocus());
        QVERIFY(shell.menuBar());
        QCOMPARE(Preferences::getBool(key(PrefKeys::isTopMenuMode)), std::optional<bool>(true));
        // The switch is looked up again instead of being kept from the first click, so the test
        // doesn't rely on the button outliving the change of mode.
        click(shell.findChild<QPushButton*>(QStringLiteral("layoutMode")));
        QCOMPARE(layoutModeText(&shell), QStringLiteral("Sidebar"));
        QVERIFY(!shell.menuBar());
        QVERIFY(shell.sidebar());
        // Going back stores false and doesn't remove the key: an absent key would give an empty
        // optional, which differs from one holding false.
        QCOMPARE(Preferences::getBool(key(PrefKeys::isTopMenuMode)), std::optional<bool>(false));
    }

    void titleAndSwapIconDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << "shellTitle";
        QTest::newRow("swap icon") << "swapIcon";
        QTest::newRow("label") << "layoutLabel";
        QTest::newRow("wallet") << "walletIcon";
    }
    // Clicks the widgets around the mode switch, which must not act as part of it.
    void titleAndSwapIconDoNothing()
    {
        QFETCH(QString, name);
        TestEnv env;
        MainLayout shell;
        shell.resize(1280, 720);
        shell.show();
        click(shell.findChild<QWidget*>(name));
        QCOMPARE(layoutModeText(&shell), QStringLiteral("Sidebar"));
        // The caption alone would not reveal a write of the default value, so the key itself must
        // still be absent.
        QVERIFY(!Preferences::contains(key(PrefKeys::isTopMenuMode)));
        QCOMPARE(shell.findChild<QPushButton*>(QStringLiteral("layoutMode"))->cursor().shape(),
                 Qt::PointingHandCursor);
    }

    void menuBarStructure()
    {
        TestEnv env;
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        MainLayout shell;
        shell.resize(1280, 720);
        shell.show();
        QStringList captions;
        // Qt reads a single ampersand in a caption as a shortcut mark and draws a doubled one as a
        // plain ampersand, so "Billing && Sales" is turned back into "Billing & Sales" before the
        // comparison.
        for (QAction* top : shell.menuBar()->actions())
            captions << top->menu()->title().replace(QStringLiteral("&&"), QStringLiteral("&"));
        QCOMPARE(captions, (QStringList{"Master Data", "Billing & Sales", "Retail POS", "Inventory", "Manufacturing",
                                        "HR & Payroll", "Bahi Khata", "Tax & Compliance", "Reports", "System"}));
        QStringList titles;
        for (QAction* top : shell.menuBar()->actions()) {
            for (QAction* a : top->menu()->actions()) {
                titles << a->data().toString();
                // Only doubled ampersands are folded, so an item with a single one, a keyboard
                // mnemonic, would fail here.
                QCOMPARE(a->text().replace(QStringLiteral("&&"), QStringLiteral("&")), a->data().toString());
                QVERIFY(a->icon().isNull());
                QVERIFY(a->shortcut().isEmpty());
                QVERIFY(a->isEnabled());
            }
        }
        // The titles of all menus are joined in bar order and compared as one list, so a missing,
        // extra or reordered entry fails.
        QStringList expected;
        for (const auto& e : expectedCatalogue())
            expected << QString::fromUtf8(e.title);
        QCOMPARE(titles, expected);
        QVERIFY(!titles.contains(QStringLiteral("Dashboard")));
        const QList<QAction*> system = shell.menuBar()->actions().last()->menu()->actions();
        QCOMPARE(system.at(system.size() - 2)->data().toString(), QStringLiteral("Data Backup"));
        QCOMPARE(system.last()->data().toString(), QStringLiteral("WhatsApp API"));
        // In menu mode the dashboard fills the whole width.
        QCOMPARE(shell.content()->width(), 1280);
    }

    // 900 is the narrowest desktop window, where the captions no longer fit and the bar scrolls
    // inside its scroll area.
    void narrowDesktopScrollsTheMenuBarSideways()
    {
        TestEnv env;
        // Applied before the shell is built, so that the captions and the scrollbar are measured
        // in the application's own style.
        Theme::apply();
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        MainLayout shell;
        shell.resize(900, 720);
        shell.show();
        QVERIFY(shell.isDesktopShell());
        QMenuBar* bar = shell.menuBar();
        // The range is known only after the layout has run, hence the wait. A maximum above 0
        // means the bar is wider than the view.
        QTRY_VERIFY(shell.menuScroll()->horizontalScrollBar()->maximum() > 0);
        // Every caption keeps its place in one row; nothing folds away.
        const QList<QAction*> tops = bar->actions();
        // The first caption's top is the reference; a caption wrapped to a second row would have
        // another y.
        const int y = bar->actionGeometry(tops.first()).y();
        for (QAction* a : tops) {
            const QRect g = bar->actionGeometry(a);
            QVERIFY(!g.isEmpty());
            QCOMPARE(g.y(), y);
            // Checked against the whole bar and not the visible part, since some captions are
            // expected to be scrolled out of view.
            QVERIFY(bar->rect().contains(g));
        }
        // The thin scrollbar sits below the captions, never over them.
        QScrollBar* sideways = shell.menuScroll()->horizontalScrollBar();
        QTRY_VERIFY(sideways->isVisible());
        QCOMPARE(sideways->height(), Theme::scrollBarThickness);
        // The bar and the scrollbar have different parents, so both rectangles are mapped to the
        // scroll area before they are compared.
        const QRect barArea(bar->mapTo(shell.menuScroll(), QPoint(0, 0)), bar->size());
        const QRect scrollArea(sideways->mapTo(shell.menuScroll(), QPoint(0, 0)), sideways->size());
        QVERIFY(!barArea.intersects(scrollArea));
        QVERIFY(shell.menuScroll()->viewport()->height() >= bar->height());
        // The style sheet belongs to the application, not to this shell, and would otherwise carry
        // over into the next tests.
        qApp->setStyleSheet(QString());
    }

    // From the window's least width up, every menu caption is in view at
    // once: the strip tightens before it scrolls.
    void everyMenuInViewFromTheLeastWidth_data()
    {
        QTest::addColumn<int>("width");
        for (int w : {1024, 1100, 1200, 1280, 1366})
            QTest::addRow("%d wide", w) << w;
    }
    // The counterpart of the scrolling test: at 900 the bar has to scroll, from 1024 on it must
    // not.
    void everyMenuInViewFromTheLeastWidth()
    {
        QFETCH(int, width);
        TestEnv env;
        Theme::apply();
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        MainLayout shell;
        shell.resize(width, 720);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QMenuBar* bar = shell.menuBar();
        QScrollArea* scroll = shell.menuScroll();
        // A maximum of 0 means nothing is left to scroll. It is waited for because the range may
        // still change while the strip settles.
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        const QRect view(QPoint(0, 0), scroll->viewport()->size());
        for (QAction* a : bar->actions()) {
            const QRect g = bar->actionGeometry(a);
            // The caption's place is given in the bar's coordinates; mapped to the viewport, it
            // shows whether any part is cut off at an edge.
            const QRect shown(bar->mapTo(scroll->viewport(), g.topLeft()), g.size());
            QVERIFY2(view.contains(shown), qPrintable(a->text()));
            // The caption is whole in its item.
            QVERIFY2(g.width() >= bar->fontMetrics().horizontalAdvance(a->text().remove(QLatin1Char('&'))),
                     qPrintable(a->text()));
        }
        qApp->setStyleSheet(QString());
    }

    // Whoever signs in next gets a drawer of their own: one without the
    // administration rights finds none of their rows, even under the same name.
    void nextSignInSeesOnlyItsOwnRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("another user") << QStringLiteral("Ravi Clerk") << false;
        // With the name unchanged, a drawer kept or chosen by user name alone would still show the
        // administrator's rows.
        QTest::newRow("same name, rights taken away") << QStringLiteral("Admin") << false;
        QTest::newRow("same administrator again") << QStringLiteral("Admin") << true;
    }
    // Signs in as an administrator, logs out from a page, signs in again as the row says and
    // compares the drawer's rows with the new rights.
    void nextSignInSeesOnlyItsOwnRows()
    {
        QFETCH(QString, name);
        QFETCH(bool, administrator);
        TestEnv env;
        // Stores what the shell is to know of the user. The role is "Staff" in every case, so the
        // rows can differ only by the administrator flag.
        const auto signIn = [](const QString& who, bool admin) {
            Preferences::setString(key(PrefKeys::name), who);
            Preferences::setString(key(PrefKeys::role), QStringLiteral("Staff"));
            AdminAccess::rememberAdministrator(admin);
        };
        signIn(QStringLiteral("Admin"), true);
        RootWindow root;
        root.nav->push(new MainLayout);
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Payable"),
                                          new CustomAppBar(QStringLiteral("Payable")));
        root.nav->push(page);
        // The first user must have the row; otherwise its absence after the second sign-in would
        // prove nothing.
        QVERIFY(page->sidebar()->menuTitles().contains(QStringLiteral("Staff & Roles")));
        QTest::mouseClick(page->sidebar()->findChild<QPushButton*>(QStringLiteral("secureLogout")), Qt::LeftButton);
        QCOMPARE(MainLayoutTest::className(root.nav->top()), QStringLiteral("LoginScreen"));

        // Stored after the logout and before the dashboard opens, so the drawer of the new shell
        // has to show this user and not the one before.
        signIn(name, administrator);
        root.nav->openDashboard();
        auto* shell = qobject_cast<MainLayout*>(root.nav->top());
        QVERIFY(shell);
        AppDrawer* drawer = shell->sidebar();
        QVERIFY(drawer);
        QCOMPARE(drawer->state().userName, name);
        const QStringList rows = drawer->menuTitles();
        for (const char* item : {"Staff & Roles", "Firm Profile", "Security Audit Logs"})
            QVERIFY2(rows.contains(QString::fromLatin1(item)) == administrator, item);
        // A screen opened from it shows the same rows.
        QTest::mouseClick(drawerRow(drawer, QStringLiteral("Payable")), Qt::LeftButton);
        auto* frame = root.nav->top()->findChild<ResponsiveLayout*>();
        QVERIFY(frame);
        // The same object, not an equal one: the page opened from the shell shows the shell's
        // drawer instead of building its own.
        QCOMPARE(frame->sidebar(), drawer);
        QCOMPARE(drawer->menuTitles(), rows);
        // Settles while the window still exists; cleanup() does so only after it is destroyed.
        settle();
    }

    void dashboardReplacesTheShell()
    {
        TestEnv env;
        RootWindow root;
        // The guarded pointer turns null when the shell is deleted, which is what the last check
        // waits for.
        QPointer<MainLayout> shell = new MainLayout;
        root.nav->push(shell);
        QTest::mouseClick(drawerRow(shell->sidebar(), QStringLiteral("Dashboard")), Qt::LeftButton);
        QCOMPARE(root.nav->count(), 1);
        QCOMPARE(MainLayoutTest::className(root.nav->top()), QStringLiteral("MainLayout"));
        // The old and the new top are both a MainLayout, so the class name can't tell them apart
        // and the pointers are compared.
        QVERIFY(root.nav->top() != shell.data());
        // The old shell may be deleted only once the event loop runs, so this is waited for and
        // not checked at once.
        QTRY_VERIFY(!shell);
    }

    void logoutThenSignInStartsWithTheSidebar()
    {
        TestEnv env;
        Preferences::setString(key(PrefKeys::activeBranchName), QStringLiteral("Karnal Warehouse"));
        RootWindow root;
        auto* shell = new MainLayout;
        root.nav->push(shell);
        click(shell->findChild<QPushButton*>(QStringLiteral("layoutMode")));
        // Makes sure there is a stored choice to lose; without it the default sidebar at the end
        // would say nothing about the logout.
        QCOMPARE(Preferences::getBool(key(PrefKeys::isTopMenuMode)), std::optional<bool>(true));
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Payable"),
                                          new CustomAppBar(QStringLiteral("Payable")));
        root.nav->push(page);
        QTest::mouseClick(page->sidebar()->findChild<QPushButton*>(QStringLiteral("secureLogout")), Qt::LeftButton);
        // The logout leaves the login screen alone on the navigator: the shell and the page above
        // it are both gone.
        QCOMPARE(root.nav->count(), 1);
        QCOMPARE(MainLayoutTest::className(root.nav->top()), QStringLiteral("LoginScreen"));
        // The next sign-in's shell starts from nothing stored.
        auto* next = new MainLayout;
        root.nav->pushAndClear(next);
        QVERIFY(!next->state().isTopMenuMode);
        QVERIFY(next->sidebar());
        // Another branch was stored at the start, so this default shows that the logout dropped
        // the branch along with the layout mode.
        QCOMPARE(next->sidebar()->state().activeBranchName, QStringLiteral("All Branches (HO)"));
    }

    void mobileShell()
    {
        TestEnv env;
        // 880 lies below the desktop edge of 900, so the shell is the mobile one.
        RootWindow root(QSize(880, 720));
        auto* shell = new MainLayout;
        root.nav->push(shell);
        QVERIFY(!shell->isDesktopShell());
        QCOMPARE(shell->appBar()->title(), QStringLiteral("Kestro ERP"));
        QVERIFY(shell->appBar()->subtitle().isEmpty());
        QCOMPARE(shell->appBar()->leadingKind(), QStringLiteral("menu"));
        QCOMPARE(className(shell->content()), QStringLiteral("HomeScreen"));
        QCOMPARE(shell->overlayDrawer()->currentRoute(), QStringLiteral("Dashboard"));
        QStringList labels;
        for (const char* name : {"home", "trade", "ledgers", "profile"})
            labels << shell->findChild<QToolButton*>(QString::fromLatin1(name))->text();
        QCOMPARE(labels, (QStringList{"Home", "Trade", "Ledgers", "Profile"}));
        QVERIFY(shell->findChild<QToolButton*>(QStringLiteral("home"))->isChecked());

        click(shell->findChild<QToolButton*>(QStringLiteral("trade")));
        QCOMPARE(shell->state().selectedIndex, 1);
        QCOMPARE(shell->content()->findChild<QLabel*>(QStringLiteral("tradePlaceholder"))->text(),
                 QStringLiteral("Trade Screen Coming Soon"));
        // A single label is left in the content, so nothing of the home page remains beside the
        // placeholder.
        QCOMPARE(shell->content()->findChildren<QLabel*>().size(), 1);
        QCOMPARE(shell->appBar()->title(), QStringLiteral("Kestro ERP"));
        QVERIFY(shell->findChild<QToolButton*>(QStringLiteral("trade"))->isChecked());
        QTest::mouseClick(shell->appBar()->findChild<QToolButton*>(QStringLiteral("leadingButton")), Qt::LeftButton);
        QVERIFY(shell->isDrawerOpen());
    }

    void mobilePages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("className");
        QTest::newRow("ledgers") << "ledgers" << 2 << "AccountsScreen";
        QTest::newRow("profile") << "profile" << 3 << "CompanyProfileScreen";
    }
    void mobilePages()
    {
        QFETCH(QString, button);
        QFETCH(int, index);
        QFETCH(QString, className);
        TestEnv env;
        RootWindow root(QSize(880, 720));
        auto* shell = new MainLayout;
        root.nav->push(shell);
        click(shell->findChild<QToolButton*>(button));
        QCOMPARE(shell->state().selectedIndex, index);
        // The fetched column className hides the helper of the same name here, so the helper is
        // called with its namespace.
        QCOMPARE(MainLayoutTest::className(shell->content()), className);
        // Its own title bar, with nothing to go back to.
        const auto bars = shell->content()->findChildren<CustomAppBar*>();
        QVERIFY(!bars.isEmpty());
        QCOMPARE(bars.first()->leadingKind() == QLatin1String("back"), false);
        // Choosing the page already shown changes nothing.
        QPointer<QWidget> page = shell->content();
        click(shell->findChild<QToolButton*>(button));
        // Had the second click built a new page, the content would differ from the guarded
        // pointer, which would be null if the old page was already deleted.
        QCOMPARE(shell->content(), page.data());
    }

    void ledgersPageFramesItselfByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("880: own sidebar") << 880 << true;
        QTest::newRow("849: own menu button") << 849 << false;
    }
    // Both widths give the mobile shell, yet the ledgers page decides by its own width whether it
    // shows a sidebar. With one it needs no leading button; without one it offers the menu button.
    void ledgersPageFramesItselfByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        TestEnv env;
        RootWindow root(QSize(width, 720));
        auto* shell = new MainLayout;
        root.nav->push(shell);
        click(shell->findChild<QToolButton*>(QStringLiteral("ledgers")));
        auto* frame = shell->content()->findChild<ResponsiveLayout*>();
        QVERIFY(frame);
        QTRY_COMPARE(frame->hasSidebar(), sidebar);
        QCOMPARE(frame->appBar()->leadingKind(), sidebar ? QStringLiteral("none") : QStringLiteral("menu"));
    }

    // Goes from 880 to 1200 and back with the ledgers page chosen. The choice must survive the
    // desktop shell, the page object must not.
    void widenAndNarrowKeepThePageButLoadItAnew()
    {
        TestEnv env;
        MainLayout shell;
        shell.resize(880, 720);
        shell.show();
        click(shell.findChild<QToolButton*>(QStringLiteral("ledgers")));
        QPointer<QWidget> ledgers = shell.content();
        QCOMPARE(className(ledgers), QStringLiteral("AccountsScreen"));
        settle();
        shell.resize(1200, 720);
        QVERIFY(shell.isDesktopShell());
        // The desktop shell shows the dashboard whatever page was chosen; the chosen index is only
        // kept for the way back.
        QCOMPARE(className(shell.content()), QStringLiteral("HomeScreen"));
        settle();
        shell.resize(880, 720);
        QVERIFY(!shell.isDesktopShell());
        QCOMPARE(shell.state().selectedIndex, 2);
        QCOMPARE(className(shell.content()), QStringLiteral("AccountsScreen"));
        // The first page is gone in the end, so the AccountsScreen now shown is a new one and not
        // the old one put back.
        QTRY_VERIFY(!ledgers);
    }

    void modeSurvivesTheMobileShell()
    {
        TestEnv env;
        Preferences::setBool(key(PrefKeys::isTopMenuMode), true);
        MainLayout shell;
        shell.resize(880, 720);
        shell.show();
        // The mobile shell has neither navigation, whatever mode is stored; the stored mode takes
        // effect once the window is wide enough.
        QVERIFY(!shell.menuBar());
        QVERIFY(!shell.sidebar());
        shell.resize(1280, 720);
        QVERIFY(shell.menuBar());
        QCOMPARE(layoutModeText(&shell), QStringLiteral("Top Menu"));
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestMainLayout)
#include "tst_main_layout.moc"
