/*
 * Checks the screen catalogue against the fixture's expected list and against captions and counts
 * written out here. The order, groups and drawer flags come first, then the lookup by title and
 * the factories that turn an entry into a widget. Rows come from the _data functions, mostly one
 * per title, so a failure names its screen. Screens made here belong to the test and start loading
 * at once, so each test that makes them calls settle() before they are deleted. An environment
 * held by the test object lasts through all the tests.
 */
#include "ui/screen_catalogue.h"
#include "support/test_env.h"
#include "ui/icons.h"
#include "views/shell/shell_fixture.h"
#include "widgets/register_frame.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QSet>
#include <QtTest>

#include <memory>

class TestScreenCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Row names count from 1, the index from 0. The two captions are listed apart because they can
    // differ in more than capitals, as with "Manufacturing" and "MFG".
    void groups_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("menuCaption");
        QTest::addColumn<QString>("drawerCaption");
        QTest::newRow("1") << 0 << "Master Data" << "MASTER DATA";
        QTest::newRow("2") << 1 << "Billing & Sales" << "BILLING & SALES";
        QTest::newRow("3") << 2 << "Retail POS" << "RETAIL & POS";
        QTest::newRow("4") << 3 << "Inventory" << "INVENTORY & STOCK";
        QTest::newRow("5") << 4 << "Manufacturing" << "MFG";
        QTest::newRow("6") << 5 << "HR & Payroll" << "HUMAN RESOURCES";
        QTest::newRow("7") << 6 << "Bahi Khata" << "BAHI KHATA";
        QTest::newRow("8") << 7 << "Tax & Compliance" << "TAX & COMPLIANCE";
        QTest::newRow("9") << 8 << "Reports" << "FINANCIAL REPORTS";
        QTest::newRow("10") << 9 << "System" << "SYSTEM & TOOLS";
    }
    void groups()
    {
        QFETCH(int, index);
        QFETCH(QString, menuCaption);
        QFETCH(QString, drawerCaption);
        // Checked in every row before at(index): a failed QCOMPARE returns, so a shorter list
        // never leads to an index out of range.
        QCOMPARE(ScreenCatalogue::groups().size(), 10);
        QCOMPARE(ScreenCatalogue::groups().at(index).menuCaption, menuCaption);
        QCOMPARE(ScreenCatalogue::groups().at(index).drawerCaption, drawerCaption);
    }

    void titlesInMenuOrder()
    {
        QStringList expected;
        for (const auto& e : expectedCatalogue())
            expected << QString::fromUtf8(e.title);
        QStringList actual;
        for (const auto& e : ScreenCatalogue::entries())
            actual << e.title;
        // Comparing the lists as a whole checks order as well as content.
        QCOMPARE(actual, expected);
        // The fixed number catches an entry dropped from both lists at once. The set has the same
        // size only if no title occurs twice, which matters because find() and make() know a
        // screen by its title alone.
        QCOMPARE(actual.size(), 56);
        QCOMPARE(QSet<QString>(actual.begin(), actual.end()).size(), 56);
    }

    void menuBarOnlyTitlesCloseTheSystemGroup()
    {
        const auto system = ScreenCatalogue::entriesOf(9);
        // Guards the index below, which would be -1 for a group of one entry.
        QVERIFY(system.size() >= 2);
        QCOMPARE(system.at(system.size() - 2).title, QStringLiteral("Data Backup"));
        QCOMPARE(system.last().title, QStringLiteral("WhatsApp API"));
        // Counts over all groups, so a third entry missing from the drawer fails here even if it
        // lies outside the system group. Which entries carry the flag is compared one by one in
        // entry().
        int menuOnly = 0;
        for (const auto& e : ScreenCatalogue::entries())
            menuOnly += e.inDrawer ? 0 : 1;
        QCOMPARE(menuOnly, 2);
    }

    void entry_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("inDrawer");
        for (const auto& e : expectedCatalogue())
            QTest::newRow(e.title) << e.group << QString::fromUtf8(e.title) << QString::fromLatin1(e.className)
                                   << e.inDrawer;
    }
    // Each title finds its own entry, whose factory makes a new screen of the
    // title's class every time.
    void entry()
    {
        QFETCH(int, group);
        QFETCH(QString, title);
        QFETCH(QString, className);
        QFETCH(bool, inDrawer);
        const ScreenCatalogue::Entry* e = ScreenCatalogue::find(title);
        QVERIFY(e);
        QCOMPARE(e->group, group);
        QCOMPARE(e->inDrawer, inDrawer);
        // Only drawer entries carry an icon: one with inDrawer false must have an empty name, one
        // with inDrawer true must not.
        QCOMPARE(e->icon.isEmpty(), !inDrawer);
        // The test owns what a factory returns, hence the unique_ptr. One screen comes from the
        // entry's own factory and one from the lookup by title, so both ways are tried.
        std::unique_ptr<QWidget> first(e->make());
        std::unique_ptr<QWidget> second(ScreenCatalogue::make(title));
        QVERIFY(first && second);
        QCOMPARE(QString::fromLatin1(first->metaObject()->className()), className);
        QCOMPARE(QString::fromLatin1(second->metaObject()->className()), className);
        QVERIFY(first.get() != second.get());
        // Without the icon font the width says nothing about the name, so the check is skipped. A
        // name the font doesn't know is drawn letter by letter and gets much wider than the 26
        // allowed at size 24.
        if (inDrawer && Icons::available()) {
            // A ligature the font knows draws one glyph as wide as the font is high.
            const QFontMetrics fm(Icons::font(24));
            QVERIFY2(fm.horizontalAdvance(e->icon) <= 26, qPrintable(e->icon));
        }
        // Registers start loading when made; let that finish before they go.
        settle();
    }

    // A register shows a search field only where its screen has a search.
    void searchOnlyWhereTheScreenHasOne_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("search");
        QTest::newRow("financial years") << "Financial Years" << false;
        QTest::newRow("audit logs") << "Security Audit Logs" << false;
        QTest::newRow("staff") << "Staff & Roles" << false;
        QTest::newRow("vouchers") << "All Vouchers" << true;
        QTest::newRow("brands") << "Products Brands" << true;
    }
    void searchOnlyWhereTheScreenHasOne()
    {
        QFETCH(QString, title);
        QFETCH(bool, search);
        // Declared before the screen, so it is destroyed after it.
        TestEnv env;
        std::unique_ptr<QWidget> screen(ScreenCatalogue::make(title));
        QVERIFY(screen);
        auto* frame = screen->findChild<RegisterFrame*>();
        if (frame) {
            // The screen is never shown, so isVisible() would be false for every field.
            // isVisibleTo() tells whether the field would appear if the frame were shown.
            QCOMPARE(frame->searchField()->isVisibleTo(frame), search);
        } else {
            // A screen of cards (the financial years): no entry at all.
            QVERIFY(!search);
            for (QLineEdit* entry : screen->findChildren<QLineEdit*>())
                QVERIFY2(!entry->isVisibleTo(screen.get()), qPrintable(entry->objectName()));
        }
        settle();
    }

    // Near misses of titles: each differs from a catalogue title in case, spacing or an extra
    // blank, or is no catalogue title at all. Neither find() nor make() may trim or fold what it
    // is given.
    void titlesMatchWholeAndCaseSensitive_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("lower case") << "trial balance";
        QTest::newRow("spaced slash") << "Returns (Dr / Cr Notes)";
        QTest::newRow("unspaced slash") << "Sales/Purchase Orders";
        QTest::newRow("trailing space") << "Payable ";
        QTest::newRow("dashboard is the drawer's own") << "Dashboard";
        QTest::newRow("empty") << "";
    }
    void titlesMatchWholeAndCaseSensitive()
    {
        QFETCH(QString, title);
        QVERIFY(!ScreenCatalogue::find(title));
        QVERIFY(!ScreenCatalogue::make(title));
    }

private:
    // Serves the tests that set up no environment themselves, such as entry(), whose screens load
    // data.
    TestEnv m_env;
};

QTEST_MAIN(TestScreenCatalogue)
#include "tst_screen_catalogue.moc"
