/*
 * Drives the accounting statement screens as a user would and compares the text, colours and
 * geometry they show with books written straight into a test database. Each test fills a Books
 * first, then pushes a screen onto a ScreenStage, waits for its load to end, and reads the cards,
 * bands and table cells. The rows must be in place before the push, because the figures are read
 * when the screen opens; later changes go through reloadWith, which waits for the next load. The
 * clock stands at 15 April 2025, and the default periods, day counts and interest expected below
 * all follow from that date.
 */
#include "ui/theme.h"
#include "ui/statement_colors.h"
#include "services/api_service.h"
#include "services/clock.h"
#include "services/purchase_service.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "views/accounting/balance_sheet_screen.h"
#include "views/accounting/outstanding_screen.h"
#include "views/accounting/party_ledger_screen.h"
#include "views/accounting/payables_report_screen.h"
#include "views/accounting/profit_loss_screen.h"
#include "views/accounting/receivables_report_screen.h"
#include "views/accounting/trial_balance_screen.h"
#include "views/tax/tax_period_screen.h"
#include "widgets/figure_card.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QScrollBar>
#include <QtTest>

namespace {

// These ids go into account_group_id as bare numbers, so they must agree with the groups the test
// database is created with. The headings expected below rest on them: group 19 has to come out as
// "Sundry Creditors".
constexpr int kSundryDebtors = 11;
constexpr int kCash = 13;
constexpr int kCapital = 26;
constexpr int kSundryCreditors = 19;

// Owns the database for one test. It is declared before the ScreenStage in each test, so C++
// destroys it after the stage, and the screens are gone before the database they read.
struct Books {
    TestEnv env;
    // Stores the balance exactly as given, sign included, with the side in a column of its own.
    // The side is "Dr" unless told otherwise, so a credit balance is written either as a negative
    // number or as a positive one with "Cr". Returns the new row's id for use in bill().
    qint64 account(const QString& name, int group, double balance, const QString& side = QStringLiteral("Dr"))
    {
        return env.insert("accounts", Row{{"name", name}, {"type", "Both"}, {"account_group_id", group},
                                          {"current_balance", balance}, {"current_balance_type", side}});
    }
    // Writes the bill alone and leaves the party's current_balance as it was. A test whose screen
    // reads both has to set both, as outstandingFilterAndLedger does with 1234.5 twice.
    void bill(const char* type, qint64 party, const QString& date, double total, double paid = 0)
    {
        env.insert("transactions", Row{{"type", type}, {"account_id", party}, {"date", date}, {"total_amount", total},
                                       {"amount_paid", paid}});
    }
};

// Keeps the picker's own order, so comparing two of these lists also catches a change of order.
QStringList pickerNames(const PartyLedgerScreen* s)
{
    QStringList out;
    for (const Row& r : s->pickerAccounts())
        out << r.value("name").toString();
    return out;
}

// Pushes a screen and waits for its first load. S needs isLoading(); the party ledger keeps its
// loading state on its frame and is therefore pushed by hand.
template <typename S>
S* loaded(ScreenStage& stage)
{
    auto* s = stage.push<S>();
    // QTRY_VERIFY leaves the enclosing function with a plain return, which does not compile in a
    // function that returns a pointer, hence the void lambda. After a timeout the failure is
    // recorded, but the caller still gets the screen and runs on.
    [&] { QTRY_VERIFY(!s->isLoading()); }();
    return s;
}

// Runs a change that makes the screen read its data again and waits for that read to end. S must
// derive from StatementScreen, whose signal is watched.
template <typename S, typename Change>
void reloadWith(S* s, Change change)
{
    // The spy is set up before the change, so a load that finishes within change() is still
    // counted. Waiting on isLoading() alone could pass at once, before the new load had begun.
    QSignalSpy done(s, &StatementScreen::loadFinished);
    change();
    // A timeout returns from this helper and not from the test, so the caller's next comparisons
    // still run, against the old figures.
    QTRY_VERIFY(done.count() >= 1 && !s->isLoading());
}

} // namespace

class TstStatementScreens : public QObject {
    Q_OBJECT
private slots:
    // The program's keys: Enter on a focused button presses it.
    void initTestCase() { KeyboardNav::install(*qApp); }
    // Runs before each test and each data row, so the date is set before a screen can ask for it.
    // Changing it shifts expectations far below, such as "73 days ago" and the 112.5 of interest.
    void init() { Clock::setFixed(QDateTime(QDate(2025, 4, 15), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void trialBalanceBanner_data();
    void trialBalanceBanner();
    void trialBalanceBlankCells_data();
    void trialBalanceBlankCells();
    void trialBalanceLinesOpenTheLedger();
    void trialBalanceFooterUnderItsColumns_data();
    void trialBalanceFooterUnderItsColumns();
    void trialBalanceEmptyFooterSharesTheCard_data();
    void trialBalanceEmptyFooterSharesTheCard();
    void trialBalanceDateChangesOnlyTheDate();
    void dateChipOpensByKey_data();
    void dateChipOpensByKey();
    void profitLossBands();
    void balanceSheetPlugLine_data();
    void balanceSheetPlugLine();
    void outstandingFilterAndLedger();
    void supplierOwedIsAPayable();
    void receivablesRowsRangeAndFilter();
    void payablesShowPlainAmounts();
    void partyLedgerReadsItsPickerOnce();
};

// Cash is 100 in both rows. A capital of -100 brings the sum to 0, while -99 leaves 1 over, which
// is enough to count as out of balance.
void TstStatementScreens::trialBalanceBanner_data()
{
    QTest::addColumn<double>("capital");
    QTest::addColumn<bool>("balanced");
    QTest::newRow("balanced") << -100.0 << true;
    QTest::newRow("out of balance") << -99.0 << false;
}

void TstStatementScreens::trialBalanceBanner()
{
    QFETCH(double, capital);
    QFETCH(bool, balanced);
    Books b;
    b.account("Cash", kCash, 100);
    // The credit is given by its sign here: the side stays at the default "Dr" and the amount is
    // negative.
    b.account("Capital", kCapital, capital);
    ScreenStage stage;
    auto* s = loaded<TrialBalanceScreen>(stage);
    QCOMPARE(s->banner()->heading(), balanced ? QString("BOOKS ARE BALANCED") : QString("OUT OF BALANCE"));
    QCOMPARE(s->banner()->fill(), balanced ? Brand::tallied : Brand::mismatch);
    QCOMPARE(s->banner()->second(), QString("As of 15/4/2025"));
    // The credit total is shown without its sign, so -99 must read ₹99.00 beside the ₹100.00 of
    // debits.
    QCOMPARE(s->footer()->readable(),
             QString("GRAND TOTAL|₹100.00|₹%1").arg(-capital, 0, 'f', 2));
}

void TstStatementScreens::trialBalanceBlankCells_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << 1234.5 << "1234.50";
    QTest::newRow("zero") << 0.0 << "";
    QTest::newRow("negative") << -3.0 << "";
}

// amountCell is static, so the rule is checked without books or a screen. Blank for zero and below
// is what lets a line show its figure in one of the two amount columns and leave the other empty.
void TstStatementScreens::trialBalanceBlankCells()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(TrialBalanceScreen::amountCell(amount), text);
}

void TstStatementScreens::trialBalanceLinesOpenTheLedger()
{
    Books b;
    b.account("Sharma Traders", kSundryDebtors, 5000);
    // The credit is given by its side here, with a positive amount; it must land in column 2 as
    // 4000.00 and leave column 1 blank.
    b.account("Gupta Mills", kSundryCreditors, 4000, "Cr");
    ScreenStage stage;
    auto* s = loaded<TrialBalanceScreen>(stage);
    RegisterFrame* t = s->table();
    // Heading, line and subtotal of each group.
    QTRY_COMPARE(t->model()->rowCount(), 6);
    // Two groups of one account each make 2 x 3 = 6 rows. Rows 0 to 2 are the creditors' heading,
    // Gupta's line and the subtotal, and rows 3 to 5 the same for the debtors, although the debtor
    // was inserted first.
    QCOMPARE(cellText(t, 0, 0), QString("Sundry Creditors"));
    QCOMPARE(cellText(t, 1, 2), QString("4000.00"));
    QCOMPARE(cellText(t, 1, 1), QString());
    QCOMPARE(cellText(t, 2, 0), QString("Total Sundry Creditors"));
    // Italics mark the subtotal off from the account line, so both are checked.
    QVERIFY(t->model()->cell(2, 0).italic);
    QVERIFY(!t->model()->cell(1, 0).italic);
    QCOMPARE(cellText(t, 5, 1), QString("5000.00"));
    // The width goes 4 : 2 : 2 between the account and the two amounts.
    QTRY_VERIFY(qAbs(t->table()->columnWidth(0) - 2 * t->table()->columnWidth(1)) <= 2);

    clickCell(t, 0, 0); // a heading opens nothing
    QCOMPARE(stage.nav->top(), s);
    // The row is looked up by its text rather than by number, so this step does not depend on the
    // order of the groups.
    clickCell(t, rowShowing(t, "Sharma Traders"), 0);
    QTRY_VERIFY(qobject_cast<PartyLedgerScreen*>(stage.nav->top()));
}

// At the widest and the smallest window (whose content is narrowest beside
// the sidebar), the grand totals end where their columns' figures end.
void TstStatementScreens::trialBalanceFooterUnderItsColumns_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x768") << QSize(1024, 768);
    // So narrow that the body scrolls sideways: the totals move with it.
    QTest::newRow("420x800") << QSize(420, 800);
}

// Compares right edges in the screen's own coordinates, since the table's viewport and the footer
// card are separate widgets with separate origins. The check runs once as opened and again
// scrolled to the far end when there is anything to scroll.
void TstStatementScreens::trialBalanceFooterUnderItsColumns()
{
    QFETCH(QSize, window);
    Books b;
    // A name long enough to want more than its column's share.
    b.account("Sharma Traders and Commission Agents Private Limited, Grain Market, Sonipat", kSundryDebtors, 5000);
    b.account("Gupta Mills", kSundryCreditors, 4000, "Cr");
    ScreenStage stage(ScreenStage::BlankBase, window);
    auto* s = loaded<TrialBalanceScreen>(stage);
    RegisterFrame* t = s->table();
    QTRY_COMPARE(t->model()->rowCount(), 6);
    FigureCard* footer = s->footer();
    QTableView* table = t->table();
    // Being a lambda, it is left by a failing check without ending the test; the failure is still
    // recorded.
    auto underColumns = [&] {
        for (int column : {1, 2}) {
            // Row 1 is the creditor's line, below its group heading. visualRect answers in
            // viewport coordinates and takes the scroll position into account, so the same code
            // serves before and after scrolling.
            const QRect figure = table->visualRect(t->model()->index(1, column));
            // The figure ends kPad short of the cell's right edge, so that margin is taken off
            // before comparing. This edge is measured once for each column, while the retry below
            // measures the footer again until the two agree within 2 pixels.
            const int figureEnd = table->viewport()->mapTo(s, QPoint(figure.right() - RegisterDelegate::kPad, 0)).x();
            QTRY_VERIFY2(qAbs(footer->mapTo(s, footer->cellSpan(footer->lines().first(), column).topRight()).x()
                              - figureEnd) <= 2,
                         qPrintable(QStringLiteral("column %1").arg(column)));
        }
    };
    underColumns();
    // The maximum is above 0 only when the columns are wider than the viewport. Where everything
    // fits, there is no second position to check.
    if (table->horizontalScrollBar()->maximum() > 0) {
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        underColumns();
    }
}

// With no lines the table is not shown, so there are no columns to stand
// under: each total is whole on the card, apart from the next, at a wide
// window and a narrow one.
void TstStatementScreens::trialBalanceEmptyFooterSharesTheCard_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("480x800") << QSize(480, 800);
}

void TstStatementScreens::trialBalanceEmptyFooterSharesTheCard()
{
    QFETCH(QSize, window);
    Books b;
    ScreenStage stage(ScreenStage::BlankBase, window);
    auto* s = loaded<TrialBalanceScreen>(stage);
    // The empty table is the condition for this layout, so it is confirmed before the footer is
    // measured.
    QTRY_COMPARE(s->table()->model()->rowCount(), 0);
    FigureCard* footer = s->footer();
    QCOMPARE(footer->readable(), QString("GRAND TOTAL|₹0.00|₹0.00"));
    const CardLine line = footer->lines().first();
    // The first x position still free on the card. It moves along with the loop, so each cell is
    // compared with the one before it.
    int end = 0;
    for (int cell = 0; cell < line.cells.size(); ++cell) {
        const CardText& text = line.cells.at(cell);
        // The font is put together from the cell's own size and weight, so the width needed is
        // that of the text as styled and not of the card's default font.
        QFont font = footer->font();
        font.setPixelSize(text.pixelSize);
        font.setBold(text.bold);
        const QRect span = footer->cellSpan(line, cell);
        const QString where = QStringLiteral("cell %1 at %2..%3 on a card %4 wide")
                                  .arg(cell)
                                  .arg(span.left())
                                  .arg(span.right())
                                  .arg(footer->width());
        // QRect::right() is the last pixel inside, so "less than the width" means fully on the
        // card. For a card 480 wide the last allowed value is 479.
        QVERIFY2(span.left() >= end && span.right() < footer->width(), qPrintable(where));
        QVERIFY2(span.width() >= QFontMetrics(font).horizontalAdvance(text.text), qPrintable(where));
        // One past the cell's last pixel: a cell at 0 that is 100 wide gives 100, and the next may
        // start right there. Cells may touch but not overlap.
        end = span.left() + span.width();
    }
}

// Uses empty books, so the totals are 0 and 0 before and after. An empty trial balance counts as
// balanced, not as a mismatch.
void TstStatementScreens::trialBalanceDateChangesOnlyTheDate()
{
    Books b;
    ScreenStage stage;
    auto* s = loaded<TrialBalanceScreen>(stage);
    QTRY_COMPARE(s->table()->model()->rowCount(), 0);
    QVERIFY(s->table()->emptyLabel()->text() == QString("No data found for this date."));
    QCOMPARE(s->footer()->readable(), QString("GRAND TOTAL|₹0.00|₹0.00"));
    QVERIFY(s->banner()->isOk());
    // The chip and the banner must both follow the new date. It is written day first without
    // leading zeros, so 5 March 2024 reads 5/3/2024.
    reloadWith(s, [&] { s->setAsOfDate(QDate(2024, 3, 5)); });
    QCOMPARE(s->dateChip()->text(), QString("5/3/2024"));
    QCOMPARE(s->banner()->second(), QString("As of 5/3/2024"));
}

// The as-of date chip opens its picker on Enter as on Space, from the
// moment the screen opens, before its figures have loaded.
void TstStatementScreens::dateChipOpensByKey_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    const QList<QPair<QString, QString>> screens{{"trial balance", "Select As Of Date"},
                                                 {"balance sheet", "Statement As Of"}};
    // Two screens by three keys give 6 rows. The key is cast to int because the column is declared
    // as int and QFETCH needs the same type.
    for (const auto& [screen, title] : screens) {
        // Held in a variable because constData() points into it, and the pointer must stay valid
        // through the three calls below.
        const QByteArray name = screen.toUtf8();
        QTest::addRow("%s, Return", name.constData()) << screen << int(Qt::Key_Return) << title;
        QTest::addRow("%s, keypad Enter", name.constData()) << screen << int(Qt::Key_Enter) << title;
        QTest::addRow("%s, Space", name.constData()) << screen << int(Qt::Key_Space) << title;
    }
}

void TstStatementScreens::dateChipOpensByKey()
{
    QFETCH(QString, screen);
    QFETCH(int, key);
    QFETCH(QString, title);
    Books b;
    b.account("Cash", kCash, 100);
    ScreenStage stage;
    // The two screens share StatementScreen for the loading check, but the chip is taken from the
    // concrete type, so each branch fills in both pointers.
    StatementScreen* s = nullptr;
    DateChip* chip = nullptr;
    if (screen == "trial balance") {
        auto* t = stage.push<TrialBalanceScreen>();
        s = t;
        chip = t->dateChip();
    } else {
        auto* t = stage.push<BalanceSheetScreen>();
        s = t;
        chip = t->dateChip();
    }
    QVERIFY(chip);
    // The keys go to the chip itself, and giving it the focus first matches how a user reaches it
    // with Tab. There is no wait for the load here, because the chip has to work before the
    // figures arrive.
    chip->setFocus(Qt::TabFocusReason);
    // Qt reports the keypad's Enter with KeypadModifier, unlike Return, so a handler that insists
    // on no modifiers would miss it.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const QString typed = key == Qt::Key_Space ? QString(" ") : QString("\r");
    // Posted events are delivered once the event loop runs, so the test goes on even if the picker
    // runs a loop of its own. The queue takes ownership of both events. The release is needed as
    // well as the press, since Qt's buttons act on Space when it is released.
    QCoreApplication::postEvent(chip, new QKeyEvent(QEvent::KeyPress, key, mods, typed));
    QCoreApplication::postEvent(chip, new QKeyEvent(QEvent::KeyRelease, key, mods, typed));
    QTRY_VERIFY(visibleIn<QDialog>(chip, "datePickerDialog"));
    auto* heading = visibleIn<QLabel>(chip, "dialogTitle");
    QVERIFY(heading);
    QCOMPARE(heading->text(), title);
    // One key, one picker.
    QTRY_VERIFY(!s->isLoading());
    // Counted after the load has ended, so a second picker opened late is also seen. findChildren
    // returns hidden dialogs too, which is why only the visible ones add 1.
    int open = 0;
    for (auto* d : chip->window()->findChildren<QDialog*>("datePickerDialog"))
        open += d->isVisible();
    QCOMPARE(open, 1);
}

void TstStatementScreens::profitLossBands()
{
    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    b.bill("Sale", party, "2025-04-15", 1000);
    // Dated one day after the fixed clock, so the default period leaves it out and the wider range
    // set later brings it in.
    b.bill("Sale", party, "2025-04-16", 9000);
    b.bill("Purchase", party, "2025-04-02", 1500);
    ScreenStage stage;
    auto* s = loaded<ProfitLossScreen>(stage);
    // The default period runs from 1 April to the clock's date. Within it the sale of 1000 less
    // the purchase of 1500 gives -500.
    QCOMPARE(s->periodBand()->readable(), QString("Period: 1/4/2025  TO  15/4/2025"));
    QVERIFY(s->tradingCard()->readable().contains("Sales Accounts|₹1000.00"));
    QCOMPARE(s->grossBand()->readable(), QString("GROSS LOSS|₹500.00"));
    // The card carries the sign, while the bands above and below put the loss into words and show
    // a plain 500.
    QVERIFY(s->profitLossCard()->readable().contains("Gross Profit b/d|₹-500.00"));
    QVERIFY(!s->profitLossCard()->readable().contains("Indirect Incomes"));
    QCOMPARE(s->netBand()->readable(), QString("NET LOSS|₹500.00"));
    // Up to 30 April the second sale counts as well: 1000 + 9000 - 1500 = 8500. With no other
    // income or expense, gross and net are the same.
    reloadWith(s, [&] { s->setRange(QDate(2025, 4, 1), QDate(2025, 4, 30)); });
    QCOMPARE(s->grossBand()->readable(), QString("GROSS PROFIT|₹8500.00"));
    QCOMPARE(s->netBand()->readable(), QString("NET PROFIT|₹8500.00"));
}

// The line that makes both sides equal is assets less liabilities: 10000 - 6000 = 4000 of profit,
// and 1000 - 3000 = -2000 of loss. It stays on the liabilities side in both cases, with its sign.
void TstStatementScreens::balanceSheetPlugLine_data()
{
    QTest::addColumn<double>("customers");
    QTest::addColumn<double>("supplier");
    QTest::addColumn<QString>("line");
    QTest::newRow("profit") << 10000.0 << 6000.0 << "Profit & Loss A/c (Net Profit)|₹4000.00";
    QTest::newRow("loss") << 1000.0 << 3000.0 << "Net Loss|₹-2000.00";
}

void TstStatementScreens::balanceSheetPlugLine()
{
    QFETCH(double, customers);
    QFETCH(double, supplier);
    QFETCH(QString, line);
    Books b;
    b.account("Sharma", kSundryDebtors, customers);
    b.account("Gupta", kSundryCreditors, supplier, "Cr");
    // A stock row with quantity 0 is worth 0 x 10 = 0, and the Closing Stock line must still be
    // printed.
    b.env.insert("inventory", Row{{"product_id", 1}, {"quantity", 0}, {"avg_cost", 10}});
    ScreenStage stage;
    auto* s = loaded<BalanceSheetScreen>(stage);
    QCOMPARE(s->banner()->heading(), QString("BALANCE SHEET TALLIED"));
    QVERIFY2(s->liabilitiesText().contains(line), qPrintable(s->liabilitiesText()));
    // Both sides end on the customers' balance, the one asset with a value: 6000 + 4000 = 10000,
    // or 3000 - 2000 = 1000.
    const QString total = QStringLiteral("TOTAL|₹%1").arg(customers, 0, 'f', 2);
    QVERIFY(s->liabilitiesText().endsWith(total));
    QVERIFY(s->assetsText().contains("Closing Stock|₹0.00"));
    QVERIFY(s->assetsText().endsWith(total));
    QVERIFY(s->assetsText().contains(QStringLiteral("Sundry Debtors|₹%1").arg(customers, 0, 'f', 2)));
    QVERIFY(s->sideBySide());
    // The plug line's label takes the room its figure leaves: one line at 1280.
    auto* foot = s->findChild<FigureCard*>("liabilitiesFoot");
    QVERIFY(foot);
    const CardLine& plug = foot->lines().at(1); // after the divider
    const QString label = plug.cells.first().text;
    // The label is measured in a fixed bold 14 pixel font and not from the cell's own style, so
    // this has to be changed together with the line's look.
    QFont bold = foot->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    QVERIFY(foot->cellSpan(plug, 0).width() > QFontMetrics(bold).horizontalAdvance(label));
    QVERIFY(foot->cellSpan(plug, 0).width() > foot->cellSpan(plug, 1).width());
    // Takes the first group tile found on the screen, whichever group it is. Its account lines
    // appear once it is expanded.
    auto* tile = s->findChild<GroupTile*>();
    QVERIFY(tile && !tile->isExpanded());
    tile->setExpanded(true);
    QVERIFY(tile->accountLines()->isVisible());
}

void TstStatementScreens::outstandingFilterAndLedger()
{
    Books b;
    const qint64 sharma = b.account("Sharma", kSundryDebtors, 1234.5);
    // From 1 February to 15 April 2025 is 28 + 31 + 14 = 73 days, which puts the bill in the 61-90
    // bucket.
    b.bill("Sale", sharma, "2025-02-01", 1234.5);
    b.account("Gupta", kSundryCreditors, 2000, "Cr");
    ScreenStage stage;
    auto* s = loaded<OutstandingScreen>(stage);
    QCOMPARE(s->selectedType(), QString("Customer"));
    QTRY_COMPARE(s->table()->model()->rowCount(), 1);
    QCOMPARE(cellText(s->table(), 0, 1), QString("2025-02-01|73 days ago"));
    // The summary keeps two decimals, while the age buckets round to whole rupees, so 1234.5
    // appears as 1234.50 and as 1235.
    QVERIFY(s->summaryCard()->readable().contains("Receivable (Dr)\n₹1234.50"));
    QVERIFY(s->summaryCard()->readable().contains("61-90 Days\n₹1235"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself to start the reload.
    reloadWith(s, [&] {
        s->typePicker()->setCurrentIndex(2);
        emit s->typePicker()->activated(2);
    });
    QCOMPARE(s->selectedType(), QString("All"));
    QTRY_COMPARE(s->table()->model()->rowCount(), 2);
    // With both kinds listed, the supplier comes first and the customer is row 1, whose action is
    // clicked below.
    QCOMPARE(cellText(s->table(), 0, 2), QString("↑ Payable"));
    // The row's action is a button with words, not a bare icon.
    const QList<RegisterAction> actions = s->table()->model()->cell(1, 4).actions;
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().label, QString("View Ledger"));
    QVERIFY(actions.first().icon.isEmpty());
    QVERIFY(clickAction(s->table(), 1, "viewLedger"));
    QTRY_VERIFY(qobject_cast<PartyLedgerScreen*>(stage.nav->top()));
}

// A supplier made by the account form's facade and a credit purchase made by
// the purchase save: what we owe him is a payable, never a receivable.
void TstStatementScreens::supplierOwedIsAPayable()
{
    Books b;
    const QVariantMap made = b.env.db([](DatabaseHandle& db) {
        return ApiService::postApiOn(db, "accounts", {{"name", "Kisan Mills"}, {"type", "Supplier"},
                                                      {"account_group_id", kSundryCreditors}}, std::nullopt);
    });
    // A refused request would give an id of 0 here, since a missing value converts to 0.
    const qint64 supplier = made.value("data").toMap().value("id").toLongLong();
    const qint64 rice = b.env.insert("products", Row{{"name", "Rice"}});
    PurchaseService::PurchaseEntry bill;
    bill.accountId = supplier;
    bill.date = QDate(2025, 4, 10);
    // 59 x 40 = 2360, the sum expected as payable below. No balance is written by hand, so the
    // figure has to come from the purchase save.
    bill.items = {PurchaseService::PurchaseItem{rice, 59, 40, 0}};
    const Outcome saved = b.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, bill, 1); });
    QVERIFY2(saved.isDone(), qPrintable(saved.message));

    ScreenStage stage;
    auto* s = loaded<OutstandingScreen>(stage);
    QTRY_VERIFY(s->table()->emptyLabel()->isVisible()); // no customer owes anything
    reloadWith(s, [&] {
        s->typePicker()->setCurrentIndex(1);
        emit s->typePicker()->activated(1);
    });
    QCOMPARE(s->selectedType(), QString("Supplier"));
    QTRY_COMPARE(s->table()->model()->rowCount(), 1);
    QCOMPARE(cellText(s->table(), 0, 2), QString("↑ Payable"));
    QVERIFY(s->summaryCard()->readable().contains("Payable (Cr)\n₹2360.00"));
    QVERIFY(s->summaryCard()->readable().contains("Receivable (Dr)\n₹0.00"));
}

void TstStatementScreens::receivablesRowsRangeAndFilter()
{
    Books b;
    const qint64 sharma = b.account("Sharma", kSundryDebtors, 0);
    // 1000 less 400 paid leaves 600 to receive.
    b.bill("Sale", sharma, "2025-04-01", 1000, 400);
    // From 1 March to 15 April is 45 days, or 1.5 months: 5000 x 1.5% x 1.5 = 112.5 of interest.
    // With the bill, 5000 + 112.5 + 600 makes the expected 5712.50.
    b.env.insert("farmer_advances", Row{{"account_id", sharma}, {"advance_date", "2025-03-01"}, {"principal_amount", 5000},
                                        {"interest_rate_monthly", 1.5}, {"status", "Active"}});
    ScreenStage stage;
    auto* s = loaded<ReceivablesReportScreen>(stage);
    QCOMPARE(s->rangeText(), QString("Filter by Date Range"));
    QVERIFY(!s->clearButton()->isVisible());
    QCOMPARE(s->totalCard()->readable(), QString("Total Receivable|₹5712.50"));
    QTRY_COMPARE(s->table()->model()->rowCount(), 2);
    QCOMPARE(cellText(s->table(), 1, 0), QString("Sharma|Principal: ₹5000.0 | Interest: ₹112.5"));
    QCOMPARE(cellText(s->table(), 0, 0), QString("Sharma")); // a bill has no principal line
    QCOMPARE(cellText(s->table(), 0, 2), QString("₹600.00"));

    // The range holds the bill of 1 April but not the advance of 1 March, so one of the two rows
    // remains.
    reloadWith(s, [&] { s->setDateRange(QDate(2025, 3, 15), QDate(2025, 4, 10)); });
    QCOMPARE(s->rangeText(), QString("15/3/2025 - 10/4/2025"));
    QVERIFY(s->clearButton()->isVisible());
    QTRY_COMPARE(s->table()->model()->rowCount(), 1);
    // The kind filter and the range apply together: the advance is outside the range and the bill
    // is not an advance, so nothing is left.
    reloadWith(s, [&] { s->chooseFilter("Advances"); });
    QTRY_VERIFY(s->table()->emptyLabel()->isVisible());
    QCOMPARE(s->table()->emptyLabel()->text(), QString("No receivables found for this filter."));
    // Clearing removes the range but keeps the Advances filter, so one row comes back and not two.
    reloadWith(s, [&] { s->clearButton()->click(); });
    QTRY_COMPARE(s->table()->model()->rowCount(), 1);
    QCOMPARE(cellText(s->table(), 0, 1), QString("2025-03-01|Advance"));
}

void TstStatementScreens::payablesShowPlainAmounts()
{
    Books b;
    const qint64 mill = b.account("Gupta Mills", kSundryCreditors, 0, "Cr");
    b.bill("Purchase", mill, "2025-04-01", 1180);
    // 1500 - 265.5 leaves 1234.5. The third bill is fully paid and must not be listed, so three
    // bills make two rows and 1234.5 + 1180 = 2414.5.
    b.bill("Purchase", mill, "2025-04-02", 1500, 265.5);
    b.bill("Purchase", mill, "2025-04-03", 900, 900);
    ScreenStage stage;
    auto* s = loaded<PayablesReportScreen>(stage);
    QTRY_COMPARE(s->table()->model()->rowCount(), 2);
    // The rows show one decimal and the total card two; the two formats differ on purpose in these
    // expectations.
    QCOMPARE(cellText(s->table(), 0, 2), QString("₹1234.5"));
    QCOMPARE(cellText(s->table(), 1, 2), QString("₹1180.0"));
    QCOMPARE(s->totalCard()->readable(), QString("Total Payable|₹2414.50"));
}

// The picker's accounts are read when the ledger opens; choosing an account
// or a range then reads only the ledger.
void TstStatementScreens::partyLedgerReadsItsPickerOnce()
{
    Books b;
    const qint64 asha = b.account("Asha Traders", kSundryDebtors, 500);
    b.account("Bharat Stores", kSundryDebtors, 200);
    ScreenStage stage;
    auto* s = stage.push<PartyLedgerScreen>();
    QTRY_VERIFY(!s->frame()->isLoading());
    const QStringList opened = pickerNames(s);
    QVERIFY(opened.contains("Asha Traders"));
    QVERIFY(opened.contains("Bharat Stores"));

    // Added behind the open screen's back. If choosing an account or a range read the picker
    // again, this name would turn up and the comparison with the first list would fail.
    b.account("Chetan Agencies", kSundryDebtors, 100);
    // Created after the first load has ended, so it starts from 0 and the two steps below must
    // bring it to exactly 1 and then 2. Inside this test the name hides the loaded() helper.
    QSignalSpy loaded(s->frame(), &RegisterFrame::loadFinished);
    s->chooseAccount(asha, "Asha Traders");
    QTRY_COMPARE(loaded.count(), 1);
    s->setRange(QDate(2025, 4, 1), QDate(2025, 4, 30));
    QTRY_COMPARE(loaded.count(), 2);
    QCOMPARE(pickerNames(s), opened);
    QVERIFY(!s->frame()->rows().loaded().isEmpty()); // the ledger itself was read
    // The opening row stands apart on light amber, across its columns; the range tile has its two signs.
    for (int column = 0; column < 4; ++column) {
        const RegisterCell opening = s->frame()->model()->cell(0, column);
        // The fill may be absent, and the line below dereferences it, so this check has to come
        // first.
        QVERIFY(opening.fill);
        QCOMPARE(opening.fill->rgb(), QColor(Brand::amber).rgb());
    }
    QVERIFY(!s->findChild<QPushButton*>("dateRange")->icon().isNull());
    QVERIFY(s->findChild<QLabel*>("dateRangeEdit"));

    // A new opening reads the list again.
    auto* again = stage.push<PartyLedgerScreen>();
    QTRY_VERIFY(!again->frame()->isLoading());
    QVERIFY(pickerNames(again).contains("Chetan Agencies"));
}

// Supplies main() with the application object and runs the private slots. The class with Q_OBJECT
// sits in this .cpp, so its generated moc code is included after it.
QTEST_MAIN(TstStatementScreens)
#include "tst_statement_screens.moc"
