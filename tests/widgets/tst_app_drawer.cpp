/*
 * Builds the app drawer alone, on a navigation stack or inside a responsive page, and checks its
 * header, its picture, its menu and the screens it opens. Header and picture tests store
 * preferences first and construct the drawer afterwards, because they read its state as soon as it
 * exists. Navigation tests push pages on a RootWindow, click a button in the drawer or call nav(),
 * then judge the result by the stack's depth and the class name of its top widget. The
 * administrator flag and the cloud base address outlive a single test, so init() and cleanup() put
 * them back.
 */
#include "services/admin/admin_access.h"
#include "platform/cloud_client.h"
#include "services/preferences.h"
#include "support/test_env.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/placeholder_screen.h"
#include "widgets/responsive_layout.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// Looks for the menuTitle property and not the button's text, since the text doubles an ampersand.
// Gives null for a title the drawer lacks, so the tests that click the result must name a title
// that is in the menu.
QPushButton* row(AppDrawer* drawer, const QString& title)
{
    for (QPushButton* b : drawer->findChildren<QPushButton*>()) {
        if (b->property("menuTitle").toString() == title)
            return b;
    }
    return nullptr;
}

QByteArray pngBytes()
{
    QImage img(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is encoded.
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is written through the buffer into the byte array, which needs the buffer open for
    // writing.
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A null widget gives an empty name, so an empty stack shows up as a failed comparison and not as
// a crash. The name comes from the meta-object, so it is that of the nearest class declared with
// Q_OBJECT.
QString className(QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) : QString();
}
} // namespace

class TestAppDrawer : public QObject {
    Q_OBJECT
private slots:
    void init() { AdminAccess::rememberAdministrator(true); }
    void cleanup()
    {
        // A test may have pointed the base at its own server, which is gone once that test ends.
        CloudClient::setBaseUrl({});
        settle();
    }

    void headerWithNoPreferences()
    {
        TestEnv env;
        AppDrawer drawer(QStringLiteral("Dashboard"));
        // The tooltip holds the full name, while the label's text may be cut to the width
        // available.
        QCOMPARE(drawer.findChild<QLabel*>(QStringLiteral("userName"))->toolTip(), QStringLiteral("Admin User"));
        QCOMPARE(drawer.findChild<QLabel*>(QStringLiteral("userRole"))->text(), QStringLiteral("ADMINISTRATOR"));
        QCOMPARE(drawer.findChild<QLabel*>(QStringLiteral("activeBranchName"))->toolTip(),
                 QStringLiteral("All Branches (HO)"));
        // Id 0 goes with "All Branches (HO)", the state when no branch has been stored.
        QCOMPARE(drawer.state().activeBranchId, 0);
        QVERIFY(drawer.pictureUrl().isEmpty());
        QVERIFY(!drawer.showsPicture());
    }

    void headerFromPreferences()
    {
        TestEnv env;
        Preferences::setString(key(PrefKeys::name), QStringLiteral("Meera Traders Owner"));
        Preferences::setString(key(PrefKeys::role), QStringLiteral("Accountant"));
        Preferences::setString(key(PrefKeys::activeBranchName), QStringLiteral("Karnal Warehouse"));
        Preferences::setInt(key(PrefKeys::activeBranchId), 7);
        AppDrawer drawer(QStringLiteral("Dashboard"));
        QCOMPARE(drawer.state().userName, QStringLiteral("Meera Traders Owner"));
        // The role is stored as "Accountant" and shown in capitals; the stored spelling is not
        // what the label holds.
        QCOMPARE(drawer.findChild<QLabel*>(QStringLiteral("userRole"))->text(), QStringLiteral("ACCOUNTANT"));
        QCOMPARE(drawer.state().activeBranchName, QStringLiteral("Karnal Warehouse"));
        QCOMPARE(drawer.state().activeBranchId, 7);
    }

    void longNameIsCutWithEllipsis()
    {
        TestEnv env;
        const QString longName = QStringLiteral("Shri Ganesh Agro Commodities and Cold Storage Private Limited");
        Preferences::setString(key(PrefKeys::name), longName);
        AppDrawer drawer(QStringLiteral("Dashboard"));
        drawer.resize(260, 800);
        // The cut depends on the width the label really gets, so the drawer is sized and shown
        // first, and the ellipsis (U+2026) is then waited for.
        drawer.show();
        auto* label = drawer.findChild<QLabel*>(QStringLiteral("userName"));
        QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), longName);
    }

    void unreadableBranchIdKeepsHeadOffice()
    {
        TestEnv env;
        // Puts text under a key that otherwise holds a whole number. It cannot be read as one, so
        // the id falls back to 0.
        Preferences::setString(key(PrefKeys::activeBranchId), QStringLiteral("seven"));
        AppDrawer drawer(QStringLiteral("Dashboard"));
        QCOMPARE(drawer.state().activeBranchId, 0);
    }

    void pictureRule_data()
    {
        QTest::addColumn<QVariant>("stored"); // null: absent
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("address"); // "BASE" stands for the base address
        QTest::newRow("absent") << QVariant() << false << "";
        QTest::newRow("null text") << QVariant("null") << false << "";
        QTest::newRow("empty") << QVariant("") << false << "";
        QTest::newRow("spaces") << QVariant("   ") << false << "";
        QTest::newRow("relative") << QVariant("uploads/u1.png") << true << "BASEuploads/u1.png";
        QTest::newRow("http") << QVariant("http://img.example/p.png") << true << "http://img.example/p.png";
        QTest::newRow("https") << QVariant("https://img.example/p.png") << true << "https://img.example/p.png";
        // The word that counts as no picture is matched in lower case only. "null" is rejected,
        // while "NULL" is taken as a relative path and joined to the base.
        QTest::newRow("NULL is a path") << QVariant("NULL") << true << "BASENULL";
    }
    void pictureRule()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, usable);
        QFETCH(QString, address);
        // Keeps an absent preference apart from an empty one; both must be unusable, but they
        // reach the rule as different values.
        const std::optional<QString> pic = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QCOMPARE(AppDrawerState::isUsablePicture(pic), usable);
        if (usable) {
            // The base is filled in when the test runs, since it comes from CloudClient. It must
            // end in a slash, because the expected address joins "uploads/u1.png" straight onto
            // it.
            address.replace(QStringLiteral("BASE"), CloudClient::baseUrl());
            QCOMPARE(AppDrawerState::pictureAddress(*pic).toString(), address);
        }
    }

    void relativePictureLoadsFromTheCloudBase()
    {
        TestEnv env;
        StandInServer server;
        // The answer is in place before the drawer exists, so the picture request finds it
        // whenever it is sent.
        server.answerPath("/uploads/me.png", 200, pngBytes(), "image/png");
        CloudClient::setBaseUrl(server.baseUrl());
        Preferences::setString(key(PrefKeys::profilePic), QStringLiteral("uploads/me.png"));
        AppDrawer drawer(QStringLiteral("Dashboard"));
        QCOMPARE(drawer.pictureUrl().toString(), server.baseUrl() + QStringLiteral("uploads/me.png"));
        QTRY_VERIFY(drawer.showsPicture());
        // One request shows that the picture was fetched once and not again while the drawer was
        // waiting to show it.
        QCOMPARE(server.requestsTo("/uploads/me.png").size(), 1);
        // The bearer token goes only to the branch endpoints.
        QVERIFY(!server.requests().first().headers.contains("authorization"));
    }

    void failingPictureLeavesTheEmptyCircle_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The two rows fail at different stages: the first by its status, the second with a good
        // status but bytes that do not decode as an image.
        QTest::newRow("not found") << 404 << QByteArray("missing");
        QTest::newRow("not an image") << 200 << QByteArray("<html>oops</html>");
    }
    void failingPictureLeavesTheEmptyCircle()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestEnv env;
        StandInServer server;
        server.answer(status, body, "text/html");
        // A full address is stored here, so the picture does not depend on the cloud base.
        Preferences::setString(key(PrefKeys::profilePic), server.baseUrl() + QStringLiteral("p.png"));
        AppDrawer drawer(QStringLiteral("Dashboard"));
        QCOMPARE(drawer.pictureUrl().toString(), server.baseUrl() + QStringLiteral("p.png"));
        // The picture is also missing before any reply has come, so the check would prove nothing
        // at once. The test waits for the request to arrive, then settles so that the reply can be
        // handled.
        QTRY_COMPARE(server.requests().size(), 1);
        settle();
        QVERIFY(!drawer.showsPicture());
    }

    void menuOrderAndSections()
    {
        TestEnv env;
        RootWindow root;
        auto* drawer = new AppDrawer(QStringLiteral("Dashboard"));
        root.nav->push(drawer);
        QCOMPARE(drawer->menuTitles(), expectedDrawerTitles());
        QStringList captions;
        for (QLabel* l : drawer->findChildren<QLabel*>(QStringLiteral("sectionCaption")))
            captions << l->text();
        // Compared as an ordered list, so a caption that is moved, missing or added fails as well
        // as one that is renamed.
        QCOMPARE(captions, (QStringList{"MASTER DATA", "BILLING & SALES", "RETAIL & POS", "INVENTORY & STOCK", "MFG",
                                        "HUMAN RESOURCES", "BAHI KHATA", "TAX & COMPLIANCE", "FINANCIAL REPORTS",
                                        "SYSTEM & TOOLS"}));
        // Titles with "&" keep it as a character.
        QCOMPARE(row(drawer, QStringLiteral("Cash & Bank Book"))->text(), QStringLiteral("Cash && Bank Book"));
        QVERIFY(drawer->findChild<QPushButton*>(QStringLiteral("secureLogout")));
    }

    void highlight_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("highlighted");
        // A route is highlighted when it equals a title in this drawer exactly, including its
        // case. "Data Backup" can be opened by nav() but has no row here, so nothing is marked.
        QTest::newRow("shell") << "Dashboard" << "Dashboard";
        QTest::newRow("register") << "Trial Balance" << "Trial Balance";
        QTest::newRow("unknown route") << "Stock Journal" << "";
        QTest::newRow("case differs") << "trial balance" << "";
        QTest::newRow("menu-bar-only title") << "Data Backup" << "";
    }
    void highlight()
    {
        QFETCH(QString, route);
        QFETCH(QString, highlighted);
        TestEnv env;
        AppDrawer drawer(route);
        QCOMPARE(drawer.highlightedTitle(), highlighted);
        int count = 0;
        for (QPushButton* b : drawer.findChildren<QPushButton*>())
            count += b->property("highlighted").toBool() ? 1 : 0;
        // Counting the marked buttons catches a second highlighted row, which highlightedTitle()
        // alone could not show.
        QCOMPARE(count, highlighted.isEmpty() ? 0 : 1);
    }

    void navOpensCatalogueScreenOrPlaceholder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("className");
        QTest::newRow("catalogue") << "Monthly Payroll" << "PayrollScreen";
        QTest::newRow("menu-bar-only title still found") << "Data Backup" << "BackupScreen";
        QTest::newRow("unknown title") << "Stock Journal" << "PlaceholderScreen";
    }
    void navOpensCatalogueScreenOrPlaceholder()
    {
        QFETCH(QString, title);
        QFETCH(QString, className);
        TestEnv env;
        RootWindow root;
        auto* drawer = new AppDrawer(QStringLiteral("Dashboard"));
        root.nav->push(drawer);
        drawer->nav(title);
        // The drawer itself is the first entry on the stack, so 2 means that one screen was
        // pushed.
        QCOMPARE(root.nav->count(), 2);
        // The leading colons are needed because the fetched variable className hides the helper
        // function of that name.
        QCOMPARE(::className(root.nav->top()), className);
        if (className == QLatin1String("PlaceholderScreen")) {
            // The cast rests on the class name compared just above.
            auto* page = static_cast<PlaceholderScreen*>(root.nav->top());
            QCOMPARE(page->title(), title);
            QCOMPARE(page->findChild<QLabel*>(QStringLiteral("placeholderText"))->text(),
                     title + QStringLiteral("\nComing Soon"));
        }
        // Lets work started by the opened screen finish while the window and the environment still
        // exist.
        settle();
    }

    void highlightedRowOpensASecondCopy()
    {
        TestEnv env;
        RootWindow root;
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Work Orders"),
                                          new CustomAppBar(QStringLiteral("Work Orders")));
        root.nav->push(page);
        // At RootWindow's default size the page carries a fixed sidebar, which is where the row is
        // clicked.
        QVERIFY(page->hasSidebar());
        QTest::mouseClick(row(page->sidebar(), QStringLiteral("Work Orders")), Qt::LeftButton);
        // Clicking the row of the page already shown is not ignored: the stack grows from 1 to 2.
        QCOMPARE(root.nav->count(), 2);
        QCOMPARE(::className(root.nav->top()), QStringLiteral("WorkOrdersScreen"));
        settle();
    }

    void dashboardLeavesAFreshShellAlone()
    {
        TestEnv env;
        RootWindow root;
        root.nav->push(new MainLayout);
        // A plain widget lies between the shell and the page, so going back a single step would
        // not be enough to reach the dashboard.
        root.nav->push(new QWidget);
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Payable"),
                                          new CustomAppBar(QStringLiteral("Payable")));
        root.nav->push(page);
        QCOMPARE(root.nav->count(), 3);
        QTest::mouseClick(row(page->sidebar(), QStringLiteral("Dashboard")), Qt::LeftButton);
        // The stack must drop from 3 to 1, with a MainLayout as its sole entry and nothing left to
        // go back to.
        QCOMPARE(root.nav->count(), 1);
        QCOMPARE(::className(root.nav->top()), QStringLiteral("MainLayout"));
        QVERIFY(!root.nav->canPop());
        settle();
    }

    void overlayClosesBeforeTheScreenOpens()
    {
        TestEnv env;
        // In a window this narrow the page is used through its overlay drawer, which has to be
        // opened first.
        RootWindow root(QSize(849, 700));
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Payable"),
                                          new CustomAppBar(QStringLiteral("Payable")));
        root.nav->push(page);
        page->openDrawer();
        QVERIFY(page->isDrawerOpen());
        QTest::mouseClick(row(page->overlayDrawer(), QStringLiteral("Receivables")), Qt::LeftButton);
        // Checked straight after the click with no waiting, so the overlay has to close while the
        // click is being handled.
        QVERIFY(!page->isDrawerOpen());
        QCOMPARE(::className(root.nav->top()), QStringLiteral("ReceivablesReportScreen"));
        settle();
    }

    void secureLogoutClearsEverythingAndLeavesSignIn()
    {
        TestEnv env;
        // The last key is not one of the PrefKeys, so removing a fixed list of known keys would
        // not pass; the whole store has to be emptied.
        const QStringList keys = {key(PrefKeys::token),          key(PrefKeys::name),
                                  key(PrefKeys::role),           key(PrefKeys::tenantId),
                                  key(PrefKeys::profilePic),     key(PrefKeys::activeBranchId),
                                  key(PrefKeys::activeBranchName), key(PrefKeys::isTopMenuMode),
                                  key(PrefKeys::isDarkMode),     QStringLiteral("some_other_key")};
        for (const QString& k : keys)
            Preferences::setString(k, QStringLiteral("1"));
        // The pages are built after the preferences are stored, and they lie 3 deep so that the
        // sign-out has a stack to clear.
        RootWindow root;
        root.nav->push(new MainLayout);
        root.nav->push(new QWidget);
        auto* page = new ResponsiveLayout(new QWidget, QStringLiteral("Payable"),
                                          new CustomAppBar(QStringLiteral("Payable")));
        root.nav->push(page);
        QTest::mouseClick(page->sidebar()->findChild<QPushButton*>(QStringLiteral("secureLogout")), Qt::LeftButton);
        // Asks whether the key exists, so a value merely set to empty text would fail. The message
        // names the key that was left behind.
        for (const QString& k : keys)
            QVERIFY2(!Preferences::contains(k), qPrintable(k));
        // With the sign-in screen as the sole entry, there is no earlier page to return to after
        // signing out.
        QCOMPARE(root.nav->count(), 1);
        QCOMPARE(::className(root.nav->top()), QStringLiteral("LoginScreen"));
        settle();
    }
};

QTEST_MAIN(TestAppDrawer)
#include "tst_app_drawer.moc"
