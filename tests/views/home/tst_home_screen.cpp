/*
 * Qt tests that put rows into a test database, build the dashboard screen alone or inside the main
 * window, and compare what its widgets show with figures worked out by hand. Helpers in the
 * unnamed namespace seed the rows and read labels by object name, so those names tie the tests to
 * the screen. A screen loads its data after it is shown, so the tests wait for its state to leave
 * loading before they read any figure. Other tests call the static helpers for money text, bar
 * heights and title lines directly, or resize the window in steps and check that no text is cut.
 */
#include "ui/theme.h"
#include "services/clock.h"
#include "services/preferences.h"
#include "support/narrow_fit.h"
#include "support/test_env.h"
#include "views/core/home_screen.h"
#include "views/core/main_layout.h"

#include <QtTest>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the text of the first label with this name below root. A label that isn't there gives
// "<missing total_sales>" and the like, so a failed comparison names the label, and a polling
// QTRY_COMPARE can call this while the page is being replaced without touching a null pointer.
QString textOf(QWidget* root, const QString& name)
{
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
}

// Waits until the screen has finished its load.
bool settled(HomeScreen& screen)
{
    // Reads the flag once and returns at once. The waiting is done by QTRY_VERIFY around it, which
    // runs the event loop and calls this again until it is true or the time is up.
    return !screen.state()->isLoading();
}

// Rows with small round sums, so that each figure on the dashboard can be checked by hand.
// showsTheFigures relies on these exact values, and the tests of titles and themes on there being
// few entries; a change here has to be carried into the expected texts there.
void seedBusiness(TestEnv& env)
{
    // The cash account opens on the credit side, which counts against it: -1000 from the opening
    // and +300 from the ledger debit give the liquidity of -700.00 that showsTheFigures expects.
    // It covers a negative figure as well.
    const qint64 cash = env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"opening_balance", 1000.0},
                                                {"opening_balance_type", "Cr"}});
    env.insert("ledgers", {{"account_id", cash}, {"debit", 300.0}, {"credit", 0.0}});
    const qint64 customer = env.insert("accounts", {{"name", "Asha Stores"}, {"type", "Customer"},
                                                    {"opening_balance", 2500.0}, {"opening_balance_type", "Dr"}});
    const qint64 supplier = env.insert("accounts", {{"name", "Kisan Agro"}, {"type", "Supplier"}, {"gst_no", "27AAB"},
                                                    {"opening_balance", 400.0}, {"opening_balance_type", "Cr"}});
    // The total is exactly 50000, the edge at which the e-way bill alert is expected to count the
    // sale, and no e-way bill is given. The tax is split into two halves of 1500, which the output
    // GST has to add up to 3000.
    env.insert("sales", {{"account_id", customer}, {"date", "2025-02-10"}, {"invoice_no", "INV-7"},
                         {"total_amount", 50000.0}, {"cgst_amount", 1500.0}, {"sgst_amount", 1500.0}});
    // This purchase has only a voucher number, no invoice number, so the entry in the recent list
    // has to show "PV-2". Its tax is wholly IGST, where the sale has CGST and SGST, so both kinds
    // must reach the tax figures.
    env.insert("purchases", {{"account_id", supplier}, {"date", "2025-02-11"}, {"voucher_no", "PV-2"},
                             {"total_amount", 1250.5}, {"igst_amount", 62.5}});
    env.insert("financial_years", {{"name", "FY 2024-25"}, {"is_active", 1}});
    const qint64 rice = env.insert("products", {{"name", "Rice"}});
    // Stock is valued as quantity times average cost: 12.5 × 40 = 500.00.
    env.insert("inventory", {{"product_id", rice}, {"quantity", 12.5}, {"avg_cost", 40.0}});
}

// A business's figures: the cash, a buyer's and a seller's opening
// balances, two sales and a purchase with their tax.
struct Figures {
    // The seed functions below fill this struct with a plain list of nine numbers, matched to the
    // fields by position alone. Moving a field here would silently give the numbers to other rows,
    // as all of them are doubles.
    double cash, buyer, seller;
    // The half tax is stored twice for a sale, once as CGST and once as SGST: a half of 1450 makes
    // 2900 of output tax.
    double firstSale, firstSaleHalfTax, secondSale, secondSaleHalfTax;
    double purchase, purchaseTax;
};

// The business with the program's own invoice numbers and long party names.
void seedFigures(TestEnv& env, const Figures& f)
{
    const qint64 cash = env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"},
                                                {"opening_balance", f.cash}, {"opening_balance_type", "Dr"}});
    // This ledger debit is the same for every set of figures, so the liquidity shown is not simply
    // the cash field but also includes these 58000.
    env.insert("ledgers", {{"account_id", cash}, {"debit", 58000.0}, {"credit", 0.0}});
    const qint64 buyer = env.insert("accounts", {{"name", "Shree Balaji Agro Commodities Private Limited"},
                                                 {"type", "Customer"}, {"opening_balance", f.buyer},
                                                 {"opening_balance_type", "Dr"}});
    const qint64 seller = env.insert("accounts", {{"name", "Kisan Agro Traders and Commission Agents"},
                                                  {"type", "Supplier"}, {"gst_no", "27AAACK1234L1Z5"},
                                                  {"opening_balance", f.seller}, {"opening_balance_type", "Cr"}});
    env.insert("sales", {{"account_id", buyer}, {"date", "2025-05-10"}, {"invoice_no", "INV-00001234"},
                         {"total_amount", f.firstSale}, {"cgst_amount", f.firstSaleHalfTax},
                         {"sgst_amount", f.firstSaleHalfTax}});
    env.insert("sales", {{"account_id", buyer}, {"date", "2025-05-12"}, {"invoice_no", "INV-00001235"},
                         {"total_amount", f.secondSale}, {"cgst_amount", f.secondSaleHalfTax},
                         {"sgst_amount", f.secondSaleHalfTax}});
    // The newest of the three rows, so it comes first in the recent list, and the "amount" label
    // found first is the purchase's. dashboardStaysInsideItsView relies on that when it reads the
    // label at its end.
    env.insert("purchases", {{"account_id", seller}, {"date", "2025-05-14"}, {"invoice_no", "INV-00004321"},
                             {"total_amount", f.purchase}, {"igst_amount", f.purchaseTax}});
    env.insert("financial_years", {{"name", "FY 2025-26"}, {"is_active", 1}});
}

// A business a few years on: amounts in lakhs.
void seedLongFigures(TestEnv& env)
{
    // In field order: cash and buyer 1234567.89, seller 58000, a first sale of 58000 with half tax
    // 1450, a second sale of 1234567.89 with half tax 30864.2, and a purchase of 1234567.89 with
    // tax 61728.39.
    seedFigures(env, {1234567.89, 1234567.89, 58000.0, 58000.0, 1450.0, 1234567.89, 30864.2, 1234567.89, 61728.39});
}

// A business of ₹1000 crore and more: every figure card holds 13 digits or more.
void seedCroreFigures(TestEnv& env)
{
    // The shortest of the card figures still has 13 digits: the purchase 10087985321.97 has 11
    // before the point and 2 after it. Total sales add up to 112345678901.22, which is 14. The
    // digit count at the end of dashboardStaysInsideItsView fails if a smaller number is put here.
    seedFigures(env, {98765432109.87, 45678901234.56, 88888888888.88, 99999999999.99, 4444444444.44, 12345678901.23,
                      30864.2, 10087985321.97, 1537828270.46});
}

} // namespace

// Each private slot is a test that QtTest finds through the meta-object, and a slot named with
// _data fills the table of rows for the test of the same name. Tests share no widgets: each builds
// its own TestEnv and screen. Only the clock, the theme and the stored preferences reach beyond a
// single test.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test and again before each data row. Fixing the clock keeps
    // whatever asks Clock for the date from depending on the day of the run. Setting the light
    // theme here also undoes a dark theme left behind when a check fails, since a failed QVERIFY
    // returns from the test before its last lines.
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        ThemeManager::instance().setThemeMode(ThemeMode::Light);
    }
    // Runs after each test and data row, even a failed one, and replaces the fixed time with an
    // invalid QDateTime.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The money text has two decimals, no grouping of digits and the sign after the ₹. Text that
    // reads as a number is formatted like one, while an absent value or other text becomes ₹0.00,
    // so a missing figure never leaves a label empty.
    void fmt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QVariant(1500) << "₹1500.00";
        QTest::newRow("one decimal") << QVariant(12.5) << "₹12.50";
        QTest::newRow("negative") << QVariant(-250.0) << "₹-250.00";
        QTest::newRow("large, no separators") << QVariant(1234567.891) << "₹1234567.89";
        QTest::newRow("numeric text") << QVariant("99.9") << "₹99.90";
        QTest::newRow("absent") << QVariant() << "₹0.00";
        QTest::newRow("not a number") << QVariant("n/a") << "₹0.00";
    }
    void fmt()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(HomeScreenState::fmt(value), text);
    }

    // The bar rule in numbers: height = value / peak × 160, where the peak is the largest value of
    // both lists. With sales of 800 and purchases of 400 the peak is 800, so the bars are 160 and
    // 400 / 800 × 160 = 80. Negative values and text that is no number give height 0.
    void bars_data()
    {
        QTest::addColumn<QVariantList>("sales");
        QTest::addColumn<QVariantList>("purchases");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("firstSalesBar");
        QTest::addColumn<double>("firstPurchaseBar");
        // With nothing above zero the peak is taken as 1, which keeps the division in the bar
        // height from dividing by zero.
        QTest::newRow("all zero: peak counts as 1") << QVariantList{0.0, 0.0} << QVariantList{0.0} << 1.0 << 0.0 << 0.0;
        QTest::newRow("sales at the peak") << QVariantList{800.0, 100.0} << QVariantList{400.0} << 800.0 << 160.0 << 80.0;
        QTest::newRow("purchases set the peak") << QVariantList{250.0} << QVariantList{1000.0} << 1000.0 << 40.0 << 160.0;
        QTest::newRow("numeric text counts") << QVariantList{"500"} << QVariantList{"x"} << 500.0 << 160.0 << 0.0;
        QTest::newRow("negative draws nothing") << QVariantList{-300.0} << QVariantList{600.0} << 600.0 << 0.0 << 160.0;
        QTest::newRow("only negatives: peak 1") << QVariantList{-5.0} << QVariantList{-1.0} << 1.0 << 0.0 << 0.0;
    }
    void bars()
    {
        QFETCH(QVariantList, sales);
        QFETCH(QVariantList, purchases);
        QFETCH(double, peak);
        QFETCH(double, firstSalesBar);
        QFETCH(double, firstPurchaseBar);
        const QVariantMap charts{{"sales", sales}, {"purchases", purchases}};
        QCOMPARE(HomeScreenState::chartPeak(charts), peak);
        // Only the first bar of each list is compared. It is measured against the peak of both
        // lists together, which keeps sales and purchases on one scale.
        QCOMPARE(HomeScreenState::barHeight(sales.first(), peak), firstSalesBar);
        QCOMPARE(HomeScreenState::barHeight(purchases.first(), peak), firstPurchaseBar);
    }

    // The limit is strict: 900 still gives one column and 901 gives two. The rows sit on both
    // sides of it, so turning > into >= would fail the row for 900.
    void columnRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("phone") << 375 << false;
        QTest::newRow("exactly 900") << 900 << false;
        QTest::newRow("901") << 901 << true;
        QTest::newRow("desktop content") << 1020 << true;
    }
    void columnRule()
    {
        QFETCH(int, width);
        QFETCH(bool, twoColumns);
        // The rule is checked twice, first as a plain function and then on a real screen of that
        // width, so the test also notices a screen that lays itself out by some other rule.
        QCOMPARE(HomeScreenState::isTwoColumn(width), twoColumns);
        // Declared before the screen here and in the other tests: C++ destroys locals in reverse
        // order, so the screen is gone before the environment that holds its data.
        TestEnv env;
        HomeScreen screen;
        screen.resize(width, 800);
        screen.show();
        QTRY_VERIFY(settled(screen));
        QCOMPARE(screen.isTwoColumnLayout(), twoColumns);
        QVERIFY(screen.findChild<QWidget*>("total_liquidity"));
    }

    // The figure cards stand in one row of four equal cards at every width.
    // From the least window up, each title reads whole, on two lines where
    // one is too short; at a phone's width a title may be cut.
    void statCardTitlesReadWhole_data()
    {
        // The loop's rows take the 260 px of the sidebar off the window width: 1024 leaves 764,
        // 1280 leaves 1020, 1366 leaves 1106 and 1920 leaves 1660. Only the phone row lets a title
        // be cut.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        // The window less the sidebar beside the dashboard.
        for (const int window : {1024, 1280, 1366, 1920})
            QTest::newRow(qPrintable(QStringLiteral("%1 window").arg(window))) << window - 260 << true;
        QTest::newRow("full 1280") << 1280 << true;
        QTest::newRow("phone") << 390 << false;
    }
    void statCardTitlesReadWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        TestEnv env;
        seedBusiness(env);
        // The program's own type sizes decide what fits.
        const NarrowFit::Themed themed;
        HomeScreen screen;
        screen.resize(width, 800);
        screen.show();
        QTRY_VERIFY(settled(screen));
        QCoreApplication::processEvents();
        const QStringList titles{"Total Sales", "Total Purchases", "Receivable (Market)", "Payable (Market)"};
        QList<QWidget*> cards;
        int i = 0;
        for (const char* key : {"total_sales", "total_purchases", "total_receivable", "total_payable"}) {
            auto* title = screen.findChild<CardTitle*>(QString::fromLatin1(key) + QStringLiteral("Title"));
            QVERIFY(title);
            // The titles and the keys of the loop are matched by position, so both lists have to
            // keep the same order.
            QCOMPARE(title->text(), titles.at(i++));
            if (whole) {
                // The lines joined by a space must give back the full title. A cut line ends in an
                // ellipsis, so the joined text would differ even when there are only two lines.
                const QStringList lines = title->shownLines();
                QVERIFY2(lines.size() <= 2 && lines.join(QLatin1Char(' ')) == title->text(),
                         qPrintable(QStringLiteral("\"%1\" shows \"%2\" in %3 px")
                                        .arg(title->text(), lines.join(QStringLiteral(" | ")))
                                        .arg(title->contentsRect().width())));
                // Every line it paints lies inside the label.
                QVERIFY(title->contentsRect().height() >= int(lines.size()) * title->fontMetrics().lineSpacing());
            }
            cards << screen.findChild<QWidget*>(QString::fromLatin1(key) + QStringLiteral("Card"));
            QVERIFY(cards.last());
        }
        // Positions are mapped to the screen, so the cards' tops can be compared whatever widget
        // holds them.
        const int top = cards.first()->mapTo(&screen, QPoint()).y();
        for (int c = 0; c < cards.size(); ++c) {
            QCOMPARE(cards.at(c)->mapTo(&screen, QPoint()).y(), top);
            // One pixel of difference is allowed, because a row's width doesn't always divide
            // evenly by four.
            QVERIFY(qAbs(cards.at(c)->width() - cards.first()->width()) <= 1);
            QCOMPARE(cards.at(c)->height(), cards.first()->height());
            // QRect::right() is the last pixel inside the card, x + width - 1, so 1 is added to
            // reach the first pixel after it, and 16 is the gap. A card at x 0 and 173 wide has
            // right 172, and the next must start at 189. x() is relative to the parent, so this
            // also needs the cards to share one parent.
            if (c > 0)
                QCOMPARE(cards.at(c)->x(), cards.at(c - 1)->geometry().right() + 1 + 16);
        }
    }

    // The main screen at every window width of a desktop, in both of its
    // layouts, at the least height (where the dashboard scrolls, and its
    // scroll bar takes room too): every figure card's title and every name
    // of Recent Transactions reads whole, inside its card, as does each
    // transaction's number and date.
    void titlesReadWholeAtEveryWindowWidth_data()
    {
        QTest::addColumn<bool>("topMenu");
        QTest::newRow("sidebar") << false;
        QTest::newRow("top menu") << true;
    }
    void titlesReadWholeAtEveryWindowWidth()
    {
        QFETCH(bool, topMenu);
        TestEnv env;
        seedBusiness(env);
        // A third party with a longer name and the newest date, so the recent list holds three
        // names, the number the loop below expects at each width.
        const qint64 traders = env.insert("accounts", {{"name", "Kisan Agro Traders"}, {"type", "Supplier"}});
        env.insert("purchases", {{"account_id", traders}, {"date", "2025-02-12"}, {"voucher_no", "PB-307"},
                                 {"total_amount", 98765.5}});
        // Stored before the shell is built, so that it starts in the layout the row asks for. The
        // check for menuBarScroll further down confirms that it did.
        Preferences::setBool(QString::fromLatin1(PrefKeys::isTopMenuMode), topMenu);
        const NarrowFit::Themed themed;
        MainLayout shell;
        shell.resize(1024, 768);
        shell.show();
        auto* screen = shell.findChild<HomeScreen*>();
        QVERIFY(screen);
        QTRY_VERIFY(settled(*screen));
        QCOMPARE(shell.findChild<QWidget*>("menuBarScroll") != nullptr, topMenu);
        // Faults are gathered as text and checked once after the loop, so one run lists every
        // width that fails instead of stopping at the first.
        QStringList cut;
        // Steps of 8 px from 1024 to 1920 make 113 widths. The screen pointer found before the
        // loop is used for all of them, whereas dashboardStaysInsideItsView, which also covers
        // narrower windows, looks the screen up again at each step.
        for (int width = 1024; width <= 1920; width += 8) {
            shell.resize(width, 768);
            // Twice: a layout change posts further layout requests.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QList<CardTitle*> titles;
            // A title that isn't found goes into the list as a null pointer and is reported in the
            // loop below, not dereferenced.
            for (const char* key : {"total_sales", "total_purchases", "total_receivable", "total_payable"})
                titles << screen->findChild<CardTitle*>(QString::fromLatin1(key) + QStringLiteral("Title"));
            const QList<CardTitle*> names = screen->findChildren<CardTitle*>("partyName");
            if (names.size() != 3)
                cut << QStringLiteral("%1: %2 recent names").arg(width).arg(names.size());
            titles << names;
            for (CardTitle* title : titles) {
                if (!title) {
                    cut << QStringLiteral("%1: a title is missing").arg(width);
                    continue;
                }
                const QStringList lines = title->shownLines();
                // The search for the enclosing card begins at the parent, since a label is itself
                // a QFrame and would otherwise be taken for its own card. It stops at the nearest
                // frame above, or at null when there is none.
                const QWidget* card = title->parentWidget();
                while (card && !qobject_cast<const QFrame*>(card))
                    card = card->parentWidget();
                // The title's rectangle is moved into the card's coordinates, so it can be
                // compared with card->rect(). Without a card it stays empty and "inside" is false,
                // which reports the title.
                const QRect inCard = card ? QRect(title->mapTo(card, QPoint()), title->size()) : QRect();
                const bool whole = lines.join(QLatin1Char(' ')) == title->text();
                // Text can be whole and still be painted beyond the label's edge, so the height is
                // checked too: two lines with a spacing of 17 px need at least 34.
                const bool tallEnough = title->contentsRect().height() >= int(lines.size()) * title->fontMetrics().lineSpacing();
                const bool inside = card && card->rect().contains(inCard);
                if (!title->isVisible() || !whole || !tallEnough || !inside)
                    cut << QStringLiteral("%1: \"%2\" shows \"%3\" in %4x%5")
                               .arg(width)
                               .arg(title->text(), lines.join(QStringLiteral(" | ")))
                               .arg(title->width())
                               .arg(title->height());
            }
            for (const CardTitle* line : screen->findChildren<CardTitle*>("invoiceDate")) {
                const QStringList lines = line->shownLines();
                if (!line->isVisible() || lines.join(QLatin1Char(' ')) != line->text())
                    cut << QStringLiteral("%1: \"%2\" shows \"%3\"")
                               .arg(width)
                               .arg(line->text(), lines.join(QStringLiteral(" | ")));
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // At every window width, in the narrow layout and beside the sidebar, the
    // dashboard is never wider than its view (it has no sideways bar): every
    // card lies wholly inside the view, each amount keeps all its digits and
    // each text reads whole, on further lines where it must.
    void dashboardStaysInsideItsView_data()
    {
        // Each row sweeps a range in steps of 8 px: 640 to 848 is 27 widths and 856 to 1920 is
        // 134. The first two rows meet between 848 and 856, so each stays within one layout of the
        // shell.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("crores");
        QTest::newRow("narrow layout") << 640 << 848 << false;
        QTest::newRow("sidebar") << 856 << 1920 << false;
        // Beside the sidebar a figure card of a desktop window is narrowest.
        QTest::newRow("sidebar, ₹1000 crore") << 1024 << 1920 << true;
    }
    void dashboardStaysInsideItsView()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, crores);
        TestEnv env;
        if (crores)
            seedCroreFigures(env);
        else
            seedLongFigures(env);
        const NarrowFit::Themed themed;
        MainLayout shell;
        shell.resize(from, 720);
        shell.show();
        QStringList wrong;
        // Every step resizes, lets the events run, finds the screen anew and waits for its load,
        // since the dashboard may have been built afresh. The two further rounds of events let the
        // layout come to rest before anything is measured.
        for (int width = from; width <= to; width += 8) {
            shell.resize(width, 720);
            QCoreApplication::processEvents();
            // The shell builds a new dashboard where it changes its layout.
            auto* screen = shell.findChild<HomeScreen*>();
            QVERIFY(screen);
            QTRY_VERIFY(settled(*screen));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            auto* scroll = screen->findChild<QScrollArea*>("dashboardScroll");
            if (!scroll || !scroll->widget()) {
                wrong << QStringLiteral("%1: no dashboard").arg(width);
                continue;
            }
            const QWidget* view = scroll->viewport();
            // The page inside the scroll area is compared with the viewport, not with the scroll
            // area, because the viewport is what remains once a vertical scroll bar has taken its
            // room.
            if (scroll->widget()->width() > view->width())
                wrong << QStringLiteral("%1: the page is %2 px wide in a view of %3")
                             .arg(width)
                             .arg(scroll->widget()->width())
                             .arg(view->width());
            QList<QWidget*> cards{screen->findChild<QWidget*>("liquidityCard"), screen->findChild<QWidget*>("chartCard"),
                                  screen->findChild<QWidget*>("gstSummary"), screen->findChild<QWidget*>("ewayAlert")};
            for (const char* key : {"total_sales", "total_purchases", "total_receivable", "total_payable"})
                cards << screen->findChild<QWidget*>(QString::fromLatin1(key) + QStringLiteral("Card"));
            const QList<QWidget*> entries = screen->findChildren<QWidget*>("recentEntry");
            // seedFigures stores two sales and one purchase, so there have to be three entries for
            // both sets of figures.
            if (entries.size() != 3)
                wrong << QStringLiteral("%1: %2 recent entries").arg(width).arg(entries.size());
            cards << entries;
            for (const QWidget* card : cards) {
                // Cards that weren't found are null in this list. A card that is merely scrolled
                // out of view still counts as visible, because isVisible() doesn't look at
                // clipping.
                if (!card || !card->isVisible()) {
                    wrong << QStringLiteral("%1: a card is missing").arg(width);
                    continue;
                }
                const QRect at(card->mapTo(view, QPoint()), card->size());
                // right() is the last pixel inside the card, hence >=: in a view 600 px wide a
                // card may end at 599 but not at 600. Only the sides are checked, as the page may
                // scroll up and down.
                if (at.left() < 0 || at.right() >= view->width())
                    wrong << QStringLiteral("%1: %2 spans %3..%4 of %5")
                                 .arg(width)
                                 .arg(card->objectName())
                                 .arg(at.left())
                                 .arg(at.right())
                                 .arg(view->width());
            }
            // An amount is never squeezed past the room its digits need.
            for (const char* key : {"total_liquidity", "net_profit", "stock_value", "output_gst", "input_gst",
                                    "net_liability", "amount"}) {
                // findChildren is needed for "amount", which occurs once in each recent entry; the
                // other names simply go through the same loop.
                for (const QLabel* amount : screen->findChildren<QLabel*>(QString::fromLatin1(key))) {
                    if (amount->width() < amount->minimumSizeHint().width())
                        wrong << QStringLiteral("%1: %2 has %3 of %4 px")
                                     .arg(width)
                                     .arg(amount->text())
                                     .arg(amount->width())
                                     .arg(amount->minimumSizeHint().width());
                }
            }
            // Every figure shows its whole text: each line it paints is no
            // wider than the label in the type it paints, and the label lies
            // inside its card, tall enough for its lines.
            for (const FitLabel* figure : screen->findChildren<FitLabel*>()) {
                const QStringList lines = figure->shownLines();
                // Measured in the font the figure really paints with, as a FitLabel may shrink its
                // type to fit. Its ordinary font could give widths that are too large.
                const QFontMetrics metrics(figure->shownFont());
                int needed = 0;
                for (const QString& line : lines)
                    needed = std::max(needed, metrics.horizontalAdvance(line));
                const QWidget* card = figure->parentWidget();
                while (card && !qobject_cast<const QFrame*>(card))
                    card = card->parentWidget();
                const QRect inCard = card ? QRect(figure->mapTo(card, QPoint()), figure->size()) : QRect();
                // Lines of a figure are joined with nothing between them, because an amount breaks
                // between its characters; a title breaks at a space and is joined with one.
                if (lines.join(QString()) != figure->text() || needed > figure->contentsRect().width()
                    || figure->contentsRect().height() < int(lines.size()) * metrics.height() || !card
                    || !card->rect().contains(inCard))
                    wrong << QStringLiteral("%1: %2 shows \"%3\" needing %4x%5 in %6x%7")
                                 .arg(width)
                                 .arg(figure->objectName(), lines.join(QStringLiteral(" | ")))
                                 .arg(needed)
                                 .arg(int(lines.size()) * metrics.height())
                                 .arg(figure->contentsRect().width())
                                 .arg(figure->contentsRect().height());
            }
            // Nor cut at its foot: the liquidity figure's 40 px type has a line as tall.
            if (const QLabel* liquidity = screen->findChild<QLabel*>("total_liquidity"); liquidity && liquidity->height() < 40)
                wrong << QStringLiteral("%1: the liquidity figure is %2 px high").arg(width).arg(liquidity->height());
            // This takes in every CardTitle on the page, so party names and the lines with number
            // and date are checked as well as the titles of the cards.
            for (const CardTitle* title : screen->findChildren<CardTitle*>()) {
                const QStringList lines = title->shownLines();
                const bool tallEnough =
                    title->contentsRect().height() >= int(lines.size()) * title->fontMetrics().lineSpacing();
                if (lines.join(QLatin1Char(' ')) != title->text() || !tallEnough)
                    wrong << QStringLiteral("%1: \"%2\" shows \"%3\" in %4x%5")
                                 .arg(width)
                                 .arg(title->text(), lines.join(QStringLiteral(" | ")))
                                 .arg(title->width())
                                 .arg(title->height());
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The sweep only shows that the text fits its labels. These comparisons tie it to the
        // seeded amounts, so a page of short or empty figures can't pass: the purchase's tax is
        // 61728.39 and the newest entry's amount 1234567.89.
        if (!crores) {
            QCOMPARE(textOf(&shell, "input_gst"), QStringLiteral("₹61728.39"));
            QCOMPARE(textOf(&shell, "amount"), QStringLiteral("₹1234567.89"));
            return;
        }
        QCOMPARE(textOf(&shell, "total_purchases"), QStringLiteral("₹10087985321.97"));
        for (const char* key : {"total_sales", "total_purchases", "total_receivable", "total_payable"}) {
            const QString figure = textOf(&shell, key);
            // Counts digits only, leaving out the ₹ and the point, so that the row keeps testing
            // amounts as long as its name says.
            QVERIFY2(std::count_if(figure.begin(), figure.end(), [](QChar c) { return c.isDigit(); }) >= 13,
                     qPrintable(figure));
        }
    }

    // A figure card's amount in the width it is given: whole at full size,
    // in a smaller type, or, where even the least type cannot hold it, on
    // further lines that its height makes room for.
    void figureShowsWhole_data()
    {
        // Widths in pixels for one and the same amount at a full size of 20 px. "smaller" means a
        // single line in a type below 20, and "lines" means more than one line, also below 20.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown"); // "full", "smaller" or "lines"
        QTest::newRow("room to spare") << 400 << "full";
        QTest::newRow("a card beside the sidebar") << 94 << "smaller";
        QTest::newRow("narrower than the least type") << 40 << "lines";
        QTest::newRow("a few pixels") << 12 << "lines";
    }
    void figureShowsWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, shown);
        const QString text = QStringLiteral("₹10087985321.97");
        FitLabel figure(text, 20);
        // The height is asked for first and then given to the label, as a layout does with a
        // widget whose height depends on its width. The lines and the font are read after the
        // resize, because they follow from the size.
        const int height = figure.heightForWidth(width);
        figure.resize(width, height);
        const QStringList lines = figure.shownLines();
        const QFontMetrics metrics(figure.shownFont());
        QCOMPARE(lines.join(QString()), text);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        QVERIFY(height >= int(lines.size()) * metrics.height());
        // Comparing two booleans checks both directions: the "lines" rows must break, and the
        // others must not. The next check treats the full size in the same way.
        QCOMPARE(lines.size() > 1, shown == QLatin1String("lines"));
        QCOMPARE(figure.shownFont().pixelSize() == 20, shown == QLatin1String("full"));
    }

    // What a title shows in a given width: whole, on two lines broken
    // between words, or cut where even two lines cannot hold it.
    void cardTitleLines_data()
    {
        // The width is given as a piece of text rather than in pixels, because pixel widths depend
        // on the font of the machine. "Receivable (" has room for the first word but not for
        // "(Market)", so the title has to break there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("room"); // the text whose width the title is given
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits on one line") << "Receivable (Market)" << "Receivable (Market)"
                                          << QStringList{"Receivable (Market)"};
        QTest::newRow("breaks between words") << "Receivable (Market)" << "Receivable ("
                                              << QStringList{"Receivable", "(Market)"};
        QTest::newRow("first line takes what fits") << "Total Sales Today" << "Total Sales "
                                                    << QStringList{"Total Sales", "Today"};
        QTest::newRow("the rest shares the second line") << "Receivable Net Sum" << "Receivable ("
                                                         << QStringList{"Receivable", "Net Sum"};
        // A single word can't be broken, so it is cut on its one line. "<cut>" is a mark for the
        // test below: the line must be a shortened form of the text after it, with the number of
        // letters left open.
        QTest::newRow("one word too long is cut") << "Receivable" << "Receiv" << QStringList{"<cut>Receivable"};
        QTest::newRow("what two lines cannot hold is cut")
            << "Total Sales Today" << "Total " << QStringList{"Total", "<cut>Sales Today"};
        // Empty text still gives one line, an empty one, and not an empty list.
        QTest::newRow("empty") << "" << "" << QStringList{""};
    }
    void cardTitleLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, room);
        QFETCH(QStringList, lines);
        QFont font;
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(room);
        const QStringList shown = CardTitle::linesFor(text, metrics, width);
        // Compared before the loop, so that shown.at(i) stays within its list.
        QCOMPARE(shown.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY(metrics.horizontalAdvance(shown.at(i)) <= width);
            if (lines.at(i).startsWith(QLatin1String("<cut>"))) {
                // Cut: a leading part of the words and an ellipsis.
                const QString whole = lines.at(i).mid(5);
                // The ellipsis is a single character, so chopped(1) leaves only the letters.
                // "Rece…" for "<cut>Receivable" passes, since "Rece" begins the word.
                QVERIFY2(shown.at(i).endsWith(QChar(0x2026)), qPrintable(shown.at(i)));
                QVERIFY2(whole.startsWith(shown.at(i).chopped(1)), qPrintable(shown.at(i)));
            } else {
                QCOMPARE(shown.at(i), lines.at(i));
            }
        }
    }

    void showsTheFigures()
    {
        TestEnv env;
        seedBusiness(env);
        // Stored before the screen is built, so that the greeting is expected to hold this name
        // and not the default one of emptyDatabase.
        Preferences::setString(PrefKeys::name, "Priya");
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        // Loading first: only the spinner.
        QVERIFY(screen.state()->isLoading());
        QVERIFY(screen.findChild<QWidget*>("loadingSpinner"));
        // The figures may not exist at all while loading, so no zero or old amount is shown before
        // the first load is done.
        QVERIFY(!screen.findChild<QWidget*>("total_liquidity"));
        QTRY_VERIFY(settled(screen));
        QVERIFY(!screen.findChild<QWidget*>("loadingSpinner"));

        QCOMPARE(textOf(&screen, "greeting"), QStringLiteral("Hello, Priya"));
        QCOMPARE(textOf(&screen, "overviewText"), QStringLiteral("Here is your business overview"));
        QCOMPARE(textOf(&screen, "financialYear"), QStringLiteral("FY 2024-25"));
        QCOMPARE(textOf(&screen, "total_liquidity"), QStringLiteral("₹-700.00"));
        // Sales less purchases: 50000 - 1250.50 = 48749.50. The tax amounts don't enter into it.
        QCOMPARE(textOf(&screen, "net_profit"), QStringLiteral("₹48749.50"));
        QCOMPARE(textOf(&screen, "stock_value"), QStringLiteral("₹500.00"));
        QCOMPARE(textOf(&screen, "total_sales"), QStringLiteral("₹50000.00"));
        QCOMPARE(textOf(&screen, "total_purchases"), QStringLiteral("₹1250.50"));
        QCOMPARE(textOf(&screen, "total_receivable"), QStringLiteral("₹2500.00"));
        QCOMPARE(textOf(&screen, "total_payable"), QStringLiteral("₹400.00"));
        QCOMPARE(textOf(&screen, "total_salesTitle"), QStringLiteral("Total Sales"));
        QCOMPARE(textOf(&screen, "total_payableTitle"), QStringLiteral("Payable (Market)"));
        QCOMPARE(textOf(&screen, "output_gst"), QStringLiteral("₹3000.00"));
        QCOMPARE(textOf(&screen, "input_gst"), QStringLiteral("₹62.50"));
        // Output tax less input tax: 3000 - 62.50 = 2937.50.
        QCOMPARE(textOf(&screen, "net_liability"), QStringLiteral("₹2937.50"));
        // A sale of exactly 50000 without an e-way bill; the wording stays plural.
        QCOMPARE(textOf(&screen, "ewayAlertText"), QStringLiteral("1 E-Way Bills pending generation (Sales > 50k)"));

        auto* refresh = screen.findChild<QToolButton*>("refreshDashboard");
        QVERIFY(refresh);
        QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh Dashboard"));

        auto* chart = screen.findChild<QWidget*>("salesChart");
        QVERIFY(chart);
        // The heights are read from properties of the chart, which lets the test check exact
        // numbers without looking at pixels. There is one bar per month and the index starts at 0,
        // so 1 is February.
        const QVariantList salesBars = chart->property("salesHeights").toList();
        QCOMPARE(salesBars.size(), 12);
        QCOMPARE(salesBars.at(1).toDouble(), 160.0); // February holds the peak
        // Purchases are scaled by the sales peak, not by their own: 1250.5 / 50000 × 160 is about
        // 4 px.
        QCOMPARE(chart->property("purchaseHeights").toList().at(1).toDouble(), 1250.5 / 50000.0 * 160.0);

        const QList<QWidget*> entries = screen.findChildren<QWidget*>("recentEntry");
        QCOMPARE(entries.size(), 2);
        // Newest first: the purchase of the 11th, with its voucher number.
        QCOMPARE(entries.at(0)->property("entryType").toString(), QStringLiteral("Purchase"));
        QCOMPARE(textOf(entries.at(0), "partyName"), QStringLiteral("Kisan Agro"));
        QCOMPARE(textOf(entries.at(0), "invoiceDate"), QStringLiteral("PV-2 • 2025-02-11"));
        QCOMPARE(textOf(entries.at(0), "amount"), QStringLiteral("₹1250.50"));
        QVERIFY(entries.at(0)->findChild<QWidget*>("purchaseIcon"));
        QCOMPARE(textOf(entries.at(1), "invoiceDate"), QStringLiteral("INV-7 • 2025-02-10"));
        QVERIFY(entries.at(1)->findChild<QWidget*>("saleIcon"));
        QVERIFY(!screen.findChild<QWidget*>("recentEmpty"));
    }

    void emptyDatabase()
    {
        TestEnv env;
        // Removes a name that may be stored, so that the default "Admin User" is what gets tested.
        Preferences::remove(PrefKeys::name);
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        QTRY_VERIFY(settled(screen));
        QCOMPARE(screen.state()->userName(), QStringLiteral("Admin User"));
        QCOMPARE(textOf(&screen, "greeting"), QStringLiteral("Hello, Admin User"));
        QCOMPARE(textOf(&screen, "financialYear"), QStringLiteral("Current FY"));
        // Sums over no rows have to arrive as ₹0.00 in all ten figures, not as empty labels.
        for (const char* key : {"total_liquidity", "net_profit", "stock_value", "total_sales", "total_purchases",
                                "total_receivable", "total_payable", "output_gst", "input_gst", "net_liability"})
            QCOMPARE(textOf(&screen, key), QStringLiteral("₹0.00"));
        QVERIFY(!screen.findChild<QWidget*>("ewayAlert"));
        QCOMPARE(textOf(&screen, "recentEmpty"), QStringLiteral("No recent transactions."));
        QVERIFY(screen.findChildren<QWidget*>("recentEntry").isEmpty());
        auto* chart = screen.findChild<QWidget*>("salesChart");
        QVERIFY(chart);
        // With no sales and no purchases the peak is 1, the same rule as in bars_data, so each bar
        // comes out as 0 / 1 × 160 = 0.
        QCOMPARE(chart->property("peak").toDouble(), 1.0);
        for (const QVariant& h : chart->property("salesHeights").toList())
            QCOMPARE(h.toDouble(), 0.0);
    }

    void recentEntryWithoutNumberOrDate()
    {
        TestEnv env;
        // No account has the id 404, and the number and the date are left out. The purchase must
        // still be listed, with "Unknown" for the party and a dash for each missing part, rather
        // than being dropped from the list.
        env.insert("purchases", {{"account_id", 404}, {"total_amount", 75.0}});
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        QTRY_VERIFY(settled(screen));
        const QList<QWidget*> entries = screen.findChildren<QWidget*>("recentEntry");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(textOf(entries.first(), "partyName"), QStringLiteral("Unknown"));
        QCOMPARE(textOf(entries.first(), "invoiceDate"), QStringLiteral("- • -"));
    }

    void refreshShowsTheSpinnerThenNewFigures()
    {
        TestEnv env;
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        QTRY_VERIFY(settled(screen));
        QCOMPARE(textOf(&screen, "total_sales"), QStringLiteral("₹0.00"));
        // Added after the first load, so the total can only change from 0 to 700 if the refresh
        // reads the database again.
        env.insert("sales", {{"date", "2025-05-01"}, {"total_amount", 700.0}});
        QTest::mouseClick(screen.findChild<QToolButton*>("refreshDashboard"), Qt::LeftButton);
        // Checked without waiting: the click itself has to set the loading flag, before the event
        // loop runs again. The spinner on the next line is polled for, as the page may follow a
        // little later.
        QVERIFY(screen.state()->isLoading());
        QTRY_VERIFY(screen.findChild<QWidget*>("loadingSpinner"));
        QTRY_VERIFY(settled(screen));
        // Polled too, because the figures may appear slightly after the flag is cleared. Until
        // then textOf returns its "<missing …>" text, which simply doesn't match.
        QTRY_COMPARE(textOf(&screen, "total_sales"), QStringLiteral("₹700.00"));
    }

    // Refresh by key: the page under the focus is replaced twice (spinner,
    // then figures); the focus comes back to the refresh button, not to
    // whatever stop follows the screen (the next Space would act there).
    void refreshByKeyKeepsTheFocusOnRefresh()
    {
        TestEnv env;
        QWidget window;
        auto* lay = new QVBoxLayout(&window);
        // Created without a parent. addWidget hands it and the button to the window, which deletes
        // them when it goes out of scope.
        auto* screen = new HomeScreen;
        auto* next = new QPushButton(QStringLiteral("Next stop"));
        lay->addWidget(screen);
        lay->addWidget(next);
        window.resize(1280, 760);
        window.show();
        // The focus widget is only known for the active window, so without this wait the focus
        // checks below would fail for no fault of the screen.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(settled(*screen));
        auto* refresh = screen->findChild<QToolButton*>("refreshDashboard");
        refresh->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), refresh);
        QTest::keyClick(refresh, Qt::Key_Space);
        QVERIFY(screen->state()->isLoading());
        // The critical moment: the page that held the focused button is being replaced, and Qt
        // would by itself move the focus on to the next stop.
        QVERIFY(QApplication::focusWidget() != next);
        QTRY_VERIFY(settled(*screen));
        QTRY_VERIFY(screen->findChild<QLabel*>("total_sales"));
        QWidget* focused = QApplication::focusWidget();
        // Compared by name and not with the refresh pointer, since the button found earlier
        // belonged to the page that has been replaced and may no longer exist.
        QVERIFY2(focused && focused->objectName() == QLatin1String("refreshDashboard"),
                 qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
    }

    void failedFirstLoadOffersRetry()
    {
        TestEnv env;
        // The active year's name is no text (a blob; the column's text affinity
        // would turn a number into text): the load fails.
        env.exec("INSERT INTO financial_years (name, is_active) VALUES (X'3230', 1)");
        // Keeps the id of the row just inserted, so that the UPDATE below can mend this very row
        // before the retry.
        const qint64 year = env.query("SELECT MAX(id) AS id FROM financial_years").first().value("id").toLongLong();
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        // Has to be registered before the event loop runs the load. It also acts as a check:
        // QtTest fails the test if no such message arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline Dashboard Error: .+"));
        QTRY_VERIFY(settled(screen));
        // After a failed first load there are no earlier figures to fall back on, so the state
        // holds no dashboard and the page shows the error and a retry button instead.
        QVERIFY(!screen.state()->dashboard());
        QCOMPARE(textOf(&screen, "errorText"), QStringLiteral("Unable to connect to local database."));
        auto* retry = screen.findChild<QPushButton*>("retry");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QVERIFY(!screen.findChild<QWidget*>("total_sales"));

        // The name becomes text again before the click, so the second load can succeed and the
        // error has to give way to the figures.
        env.exec(QStringLiteral("UPDATE financial_years SET name = 'FY 2025-26' WHERE id = %1").arg(year));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(settled(screen));
        QTRY_COMPARE(textOf(&screen, "financialYear"), QStringLiteral("FY 2025-26"));
        QVERIFY(!screen.findChild<QWidget*>("errorText"));
    }

    void failedRefreshKeepsThePreviousFigures()
    {
        TestEnv env;
        env.insert("sales", {{"date", "2025-05-01"}, {"total_amount", 321.0}});
        const qint64 year = env.insert("financial_years", {{"name", "FY 2025-26"}, {"is_active", 1}});
        HomeScreen screen;
        screen.resize(1280, 720);
        screen.show();
        QTRY_VERIFY(settled(screen));
        QCOMPARE(textOf(&screen, "total_sales"), QStringLiteral("₹321.00"));
        // A sale the screen must not show: if the failed load changed any figure, the total would
        // read 1321.00 in place of 321.00.
        env.insert("sales", {{"date", "2025-05-02"}, {"total_amount", 1000.0}});
        // Makes the year's name a blob again, which causes the load to fail as in
        // failedFirstLoadOffersRetry, but this time with figures already on the screen.
        env.exec(QStringLiteral("UPDATE financial_years SET name = X'37' WHERE id = %1").arg(year));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline Dashboard Error: .+"));
        QTest::mouseClick(screen.findChild<QToolButton*>("refreshDashboard"), Qt::LeftButton);
        QTRY_VERIFY(settled(screen));
        // Waits for the figures page to take the spinner's place before any label is read.
        QTRY_VERIFY(screen.findChild<QLabel*>("total_sales"));
        QCOMPARE(textOf(&screen, "total_sales"), QStringLiteral("₹321.00"));
        QCOMPARE(textOf(&screen, "financialYear"), QStringLiteral("FY 2025-26"));
        QVERIFY(!screen.findChild<QWidget*>("errorText"));
    }

    void rendersInBothThemesAndWidths_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // By the rule of columnRule, 1280 is laid out in two columns, while 700 and 420 are laid
        // out in one.
        QTest::newRow("light, wide") << false << 1280;
        QTest::newRow("dark, narrow") << true << 700;
        QTest::newRow("light, phone") << false << 420;
    }
    void rendersInBothThemesAndWidths()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        TestEnv env;
        seedBusiness(env);
        HomeScreen screen;
        screen.resize(width, 900);
        screen.show();
        QTRY_VERIFY(settled(screen));
        const QImage shot = screen.grab().toImage();
        // The width of a grabbed image is in device pixels, so this holds at a scale of 1. It also
        // shows that the content didn't force the window wider than asked, which matters at 420.
        QCOMPARE(shot.width(), width);
        // The liquidity card's gradient is drawn somewhere on the page.
        auto* hero = screen.findChild<QWidget*>("liquidityCard");
        QVERIFY(hero);
        QTRY_VERIFY(hero->width() > 0);
        const QImage card = hero->grab().toImage();
        // One pixel, in the middle and 4 px above the lower edge. Only the order of its channels
        // is compared, so the shades may differ between the themes as long as green stays the
        // strongest.
        const QColor mid = card.pixelColor(card.width() / 2, card.height() - 4);
        QVERIFY2(mid.green() > mid.red() && mid.green() > mid.blue(), qPrintable(mid.name()));
        // The four figure cards stand in one row, of equal width, in order.
        QList<QWidget*> cards;
        for (const char* key : {"total_sales", "total_purchases", "total_receivable", "total_payable"})
            cards << screen.findChild<QWidget*>(QString::fromLatin1(key) + "Card");
        for (int i = 0; i < cards.size(); ++i) {
            QWidget* c = cards.at(i);
            QVERIFY(c);
            // Mapped to the screen so that the positions are comparable. The order is tested by x
            // alone, which leaves the size of the gap to statCardTitlesReadWhole.
            QCOMPARE(c->mapTo(&screen, QPoint()).y(), cards.first()->mapTo(&screen, QPoint()).y());
            QVERIFY(qAbs(c->width() - cards.first()->width()) <= 1);
            if (i > 0)
                QVERIFY(c->mapTo(&screen, QPoint()).x() > cards.at(i - 1)->mapTo(&screen, QPoint()).x());
        }
        // The purchases bars and their legend square stand out from the white card: a slate edge.
        if (!dark) {
            auto* chart = screen.findChild<QWidget*>("salesChart");
            QVERIFY(chart);
            const QImage bars = chart->grab().toImage();
            int edge = 0;
            for (int y = 0; y < bars.height(); ++y)
                for (int x = 0; x < bars.width(); ++x) {
                    const QColor c = bars.pixelColor(x, y);
                    // Adds 1 for each pixel whose three channels all lie less than 20 from the
                    // slate tone, so red from 129 to 167 passes, for example. The tolerance lets
                    // in pixels blended at the edges of a shape.
                    edge += qAbs(c.red() - 0x94) < 20 && qAbs(c.green() - 0xA3) < 20 && qAbs(c.blue() - 0xB8) < 20;
                }
            // Asks for more than 20 such pixels, so a few stray ones from smoothed text aren't
            // enough.
            QVERIFY2(edge > 20, qPrintable(QString::number(edge)));
        }
        ThemeManager::instance().setThemeMode(ThemeMode::Light);
    }
};

// Creates the application object and runs every test slot. The .moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header, so its
// generated code has to be compiled here.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
