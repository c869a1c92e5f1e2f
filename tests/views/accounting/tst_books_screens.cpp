/*
 * Drives the accounting screens through their widgets and checks both what they show and what the
 * database then holds. Each test makes its Books before its ScreenStage, so at the end the window
 * goes first, while the database is still in place. Loading and posting finish later than the call
 * that starts them, so the tests wait with the QTRY macros before they compare. The voucher tests
 * open their form through openForm, and the layout tests give the stage a window size and measure
 * the result.
 */
#include "ui/theme.h"
#include "services/bounds.h"
#include "support/narrow_fit.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/accounting/cash_bank_book_screen.h"
#include "views/accounting/cheques_screen.h"
#include "views/accounting/daybook_screen.h"
#include "views/accounting/interest_calculator_screen.h"
#include "views/accounting/summary_box.h"
#include "views/accounting/voucher_form_screen.h"
#include "views/accounting/vouchers_screen.h"
#include "widgets/form_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// A fresh database with one cash, one bank and one customer account, whose ids the tests use to
// add rows and read balances.
struct Books {
    TestEnv env;
    qint64 cash = 0;
    qint64 bank = 0;
    qint64 customer = 0;
    Books()
    {
        // The seeded accounts go first, so that row counts and totals come from the three below
        // alone.
        env.exec(QStringLiteral("DELETE FROM accounts"));
        cash = env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"current_balance", 5000.0},
                                       {"current_balance_type", "Dr"}});
        bank = env.insert("accounts", {{"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 2000.0},
                                       {"current_balance_type", "Cr"}});
        customer = env.insert("accounts", {{"name", "Asha Stores"}, {"type", "Customer"}, {"current_balance", 0.0}});
    }
    // Reads the stored number without its Dr or Cr side. The id must exist, since first() is
    // called on the result unchecked.
    double balance(qint64 id)
    {
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {id}).first().value("current_balance").toDouble();
    }
};

VoucherFormScreen* openForm(ScreenStage& stage, std::optional<qint64> id = std::nullopt)
{
    auto* form = stage.push<VoucherFormScreen>(id);
    // QTRY_VERIFY leaves its function with a bare return, which a function returning a pointer
    // can't have, so it runs in a lambda. After a timeout the failure is recorded and the form is
    // still returned.
    [&] { QTRY_VERIFY(!form->frame()->isLoading()); }();
    return form;
}

QString labelText(QWidget* w, const char* name)
{
    // The named text may be a QLabel or a PaintedText, so both are tried. With neither present the
    // result is empty, and a comparison with the expected text fails instead of following a null
    // pointer.
    if (auto* l = w->findChild<QLabel*>(QLatin1String(name)))
        return l->text();
    auto* p = w->findChild<PaintedText*>(QLatin1String(name));
    return p ? p->text() : QString();
}

// The fill a button is drawn with, read off its left edge at mid height.
bool drawnIn(QPushButton* b, const QColor& expected)
{
    const QColor c = b->grab().toImage().pixelColor(4, b->height() / 2);
    // Each channel may differ by 3, so an expected 100 accepts 97 to 103.
    return qAbs(c.red() - expected.red()) <= 3 && qAbs(c.green() - expected.green()) <= 3
           && qAbs(c.blue() - expected.blue()) <= 3;
}

} // namespace

class TestBooksScreens : public QObject {
    Q_OBJECT
private slots:
    // Both totals are zero and therefore equal, yet the form must call this out of balance and
    // keep posting disabled: equal sides alone don't make a voucher.
    void newVoucherStartsOutOfBalance()
    {
        Books b;
        ScreenStage stage;
        VoucherFormScreen* f = openForm(stage);
        QCOMPARE(f->lines().size(), 2);
        QCOMPARE(f->findChild<QLineEdit*>("debit0")->text(), QString("0"));
        QCOMPARE(f->findChild<QLineEdit*>("credit1")->text(), QString("0"));
        QCOMPARE(labelText(f, "totalDebit"), QString("Total Debit (Dr): ₹0.00"));
        QVERIFY(labelText(f, "balanceStatus").contains("Out of Balance"));
        QVERIFY(!f->findChild<QPushButton*>("postVoucher")->isEnabled());
        QVERIFY(drawnIn(f->findChild<QPushButton*>("postVoucher"), Brand::faint)); // grey, not a faded green

        // Two rows are the least a voucher has.
        f->findChild<QToolButton*>("removeRow0")->click();
        QCOMPARE(Notice::last().text, QString("Vouchers require at least two ledger entries."));
        QCOMPARE(f->lines().size(), 2);
    }

    // Typed amounts clear the other side, the totals follow, and a balanced
    // voucher posts and moves the balances.
    void typedVoucherPosts()
    {
        Books b;
        ScreenStage stage;
        VoucherFormScreen* f = openForm(stage);
        f->chooseAccount(0, b.bank, "HDFC");
        f->chooseAccount(1, b.cash, "Cash in Hand");
        auto* cr0 = f->findChild<QLineEdit*>("credit0");
        // The credit is typed first so that the debit typed afterwards has something to clear.
        QTest::keyClicks(cr0, "200");
        auto* dr0 = f->findChild<QLineEdit*>("debit0");
        // The field already holds a text, so it is selected for the typed digits to replace it
        // rather than join it.
        dr0->selectAll();
        QTest::keyClicks(dr0, "500");
        QCOMPARE(cr0->text(), QString("0"));
        auto* cr1 = f->findChild<QLineEdit*>("credit1");
        cr1->selectAll();
        QTest::keyClicks(cr1, "500");
        QCOMPARE(labelText(f, "totalCredit"), QString("Total Credit (Cr): ₹500.00"));
        QVERIFY(labelText(f, "balanceStatus").contains("Voucher Balanced"));
        QCOMPARE(f->findChild<PaintedText*>("balanceStatus")->colour(), Brand::green);
        auto* post = f->findChild<QPushButton*>("postVoucher");
        QVERIFY(post->isEnabled());
        QVERIFY(drawnIn(post, Brand::greenDark));
        post->click();
        // The form hands back its result when it closes after posting. The balances are read only
        // after that, as an earlier read could still find the old ones.
        QTRY_VERIFY(stage.returned);
        QCOMPARE(b.balance(b.bank), 2500.0);
        QCOMPARE(b.balance(b.cash), 4500.0);
    }

    // A voucher with a posted_from text opens for viewing only: its source is named, and the
    // controls for posting and adding rows are hidden.
    void systemVoucherOpensReadOnly()
    {
        Books b;
        const qint64 v = b.env.insert("vouchers", {{"type", "Receipt"}, {"date", "2025-03-05"},
                                                   {"posted_from", "Sales Invoice"}});
        // A single credit line, inserted past the form, shows that a stored voucher opens with the
        // lines it has and isn't filled up to the two a new one starts with.
        b.env.insert("voucher_entries", {{"voucher_id", v}, {"account_id", b.customer}, {"type", "Cr"}, {"amount", 80.0}});
        ScreenStage stage;
        VoucherFormScreen* f = openForm(stage, v);
        QVERIFY(f->isReadOnly());
        auto* notice = f->findChild<PaintedText*>("readOnlyNotice");
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("This voucher was posted from Sales Invoice and can't be edited here."));
        QVERIFY(!f->findChild<QPushButton*>("postVoucher")->isVisible());
        QCOMPARE(f->lines().size(), 1);
        QCOMPARE(f->findChild<QLineEdit*>("credit0")->text(), QString("80.0"));
        QVERIFY(f->findChild<QLineEdit*>("credit0")->isReadOnly());
        QVERIFY(!f->findChild<QWidget*>("addRow")->isVisible());
        // This goes past the hidden button. The customer started at 0 and the raw insert of the 80
        // entry moved no balance, so 0 afterwards means the call posted nothing.
        f->saveVoucher();
        QCOMPARE(b.balance(b.customer), 0.0);
    }

    // The register lists the newest voucher first, so the Journal inserted second is row 0 and the
    // Payment is row 1.
    void voucherRegisterRows()
    {
        Books b;
        const qint64 v = b.env.insert("vouchers", {{"type", "Payment"}, {"date", "2025-03-05"}, {"ref_no", "P-9"}});
        b.env.insert("voucher_entries", {{"voucher_id", v}, {"account_id", b.customer}, {"type", "Dr"}, {"amount", 125.5}});
        // With no reference, a blank narration and no entries, this voucher covers the
        // placeholders: a dash for each missing text and ₹0.00 for a total that has no lines to
        // sum.
        b.env.insert("vouchers", {{"type", "Journal"}, {"narration", ""}});
        ScreenStage stage;
        auto* s = stage.push<VouchersScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        QCOMPARE(t->model()->rowCount(), 2);
        QCOMPARE(cellText(t, 0, 0), QString("-"));
        QCOMPARE(cellText(t, 0, 3), QString("-"));
        QCOMPARE(cellText(t, 0, 4), QString("₹0.00"));
        QCOMPARE(cellText(t, 1, 2), QString("PAYMENT"));
        QCOMPARE(cellText(t, 1, 4), QString("₹125.50"));
        QVERIFY(t->model()->cell(1, 3).italic); // the narration
        clickCell(t, 1, 0);
        // A click on a row opens that voucher's form above the register, so the navigator's top
        // screen changes type.
        QTRY_VERIFY(qobject_cast<VoucherFormScreen*>(stage.nav->top()));
    }

    void cashBankTotals()
    {
        Books b;
        ScreenStage stage;
        auto* s = stage.push<CashBankBookScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        // The customer account is left out, which leaves the cash and bank rows.
        QCOMPARE(s->frame()->model()->rowCount(), 2);
        auto* liquidity = s->findChild<SummaryBox*>("totalLiquidity");
        QCOMPARE(s->findChild<SummaryBox*>("cashTotal")->amountText(), QString("₹5000.00"));
        // A Cr balance counts as negative here, so 5000 Dr and 2000 Cr make a liquidity of 5000 -
        // 2000 = 3000.
        QCOMPARE(s->findChild<SummaryBox*>("bankTotal")->amountText(), QString("₹-2000.00"));
        QCOMPARE(liquidity->amountText(), QString("₹3000.00"));
        QCOMPARE(liquidity->amountColour(), Brand::emerald);
        // The cash box carries its wallet sign.
        QVERIFY(s->findChild<SummaryBox*>("cashTotal")->findChild<QLabel*>("cashWallet"));
        const int bankRow = rowShowing(s->frame(), "HDFC");
        QVERIFY(cellText(s->frame(), bankRow, 2).contains("Cr"));
        // The row's action is a button with words, not a bare icon.
        const QList<RegisterAction> actions = s->frame()->model()->cell(bankRow, 3).actions;
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first().label, QString("View Ledger"));
        QVERIFY(actions.first().icon.isEmpty());
    }

    // The status decides which actions a row offers: three while pending, one once cleared, and
    // one for a blank status.
    void chequeActionsByStatus()
    {
        Books b;
        // No status is given here, and the row must still read as PENDING.
        b.env.insert("cheques", {{"account_id", b.customer}, {"cheque_no", "001234"}, {"amount", 5000.0}});
        b.env.insert("cheques", {{"account_id", b.customer}, {"cheque_no", "777"}, {"status", "cleared"}});
        // No account has the id 999, so this row also covers the name shown for a missing party.
        b.env.insert("cheques", {{"account_id", 999}, {"cheque_no", "888"}, {"status", ""}});
        ScreenStage stage;
        auto* s = stage.push<ChequesScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        RegisterFrame* t = s->frame();
        QCOMPARE(t->model()->rowCount(), 3);
        // Rows are looked up by cheque number, so the checks don't depend on the order in which
        // the register lists them.
        const int pending = rowShowing(t, "001234", 1);
        const int cleared = rowShowing(t, "777", 1);
        const int empty = rowShowing(t, "888", 1);
        QCOMPARE(cellText(t, pending, 5), QString("PENDING"));
        QCOMPARE(cellText(t, pending, 4), QString("₹5000.0"));
        QCOMPARE(t->model()->cell(pending, 6).actions.size(), 3);
        QCOMPARE(cellText(t, cleared, 5), QString("CLEARED"));
        QCOMPARE(t->model()->cell(cleared, 6).actions.size(), 1);
        QCOMPARE(t->model()->cell(empty, 6).actions.size(), 1);
        QCOMPARE(t->model()->cell(pending, 6).actions.first().color, RegisterFrame::editColor());
        QVERIFY(cellText(t, empty, 2).contains("Unknown Party"));

        // Clearing with no bank account opens no dialog.
        b.env.exec(QStringLiteral("DELETE FROM accounts WHERE type = 'Bank'"));
        QVERIFY(clickAction(t, pending, "clearCheque"));
        QTRY_COMPARE(Notice::last().text, QString("No Bank Accounts found in Ledger."));
    }

    // On a wide window the calculator is a centred column at most 900 wide,
    // its inputs in a card headed "Configuration".
    void interestCalculatorIsACentredColumn()
    {
        Books books;
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, QSize(1280, 800));
        auto* screen = stage.push<InterestCalculatorScreen>();
        auto* picker = screen->findChild<QWidget*>("accountPicker");
        QVERIFY(picker);
        QFrame* card = nullptr;
        // Climbs from the picker to its nearest ancestor named formCard and stops there. If none
        // is found, card stays null and the check below ends the test before it is used.
        for (QWidget* w = picker->parentWidget(); w && !card; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("formCard"))
                card = qobject_cast<QFrame*>(w);
        }
        QVERIFY2(card, "the inputs sit in a card");
        QCOMPARE(card->findChild<QLabel*>("sectionHeading")->text(), QString("Configuration"));
        QVERIFY(card->isAncestorOf(screen->findChild<QWidget*>("rateController")));
        QVERIFY(card->isAncestorOf(screen->findChild<QWidget*>("calculate")));
        // The column: the card and the table share it, centred in the content area.
        auto* table = screen->findChild<QTableView*>();
        QVERIFY(table);
        QWidget* column = nullptr;
        // There is no break, so the outermost ancestor with a limit of 900 or less wins. A widget
        // with no limit of its own has Qt's very large default maximum and is passed over.
        for (QWidget* w = card; w && w != screen; w = w->parentWidget()) {
            if (w->maximumWidth() <= 900)
                column = w;
        }
        QVERIFY(column);
        // The layout may settle after the window is shown, hence the wait. The lower limit also
        // catches a column that shrinks to its contents instead of using the room it has.
        QTRY_VERIFY(column->width() > 600);
        QVERIFY(column->width() <= 900);
        QVERIFY(column->isAncestorOf(table));
        const QWidget* area = column->parentWidget();
        const int left = column->x();
        // QRect::right() is the last pixel inside, one less than x plus width, hence the extra 1.
        // In an area 1280 wide, a column of 900 at x 190 ends at pixel 1089, and 1280 - 1089 - 1 =
        // 190 matches the left margin.
        const int right = area->width() - column->geometry().right() - 1;
        QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
    }

    // Checked twice, first with the empty form and then with a result, because the breakdown adds
    // widgets that could widen the window.
    void interestCalculatorFitsAPhone()
    {
        Books books;
        // Gives the customer a debit to charge interest on, so that choosing the account produces
        // a breakdown.
        books.env.insert("ledgers", {{"account_id", books.customer}, {"date", "2026-01-05"}, {"debit", 12000.0}});
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, QSize(480, 800));
        auto* screen = stage.push<InterestCalculatorScreen>();
        // A layout doesn't let its window become narrower than its minimum, so one widget that is
        // too wide would push the window past 480. The hint is checked as well as the width
        // itself.
        QVERIFY(stage.window.minimumSizeHint().width() <= 480);
        QTRY_COMPARE(stage.window.width(), 480);
        QTRY_VERIFY2(NarrowFit::cutTexts(screen).isEmpty(), qPrintable(NarrowFit::cutTexts(screen).join(" | ")));
        // With a breakdown, the total and its button fit as well.
        screen->chooseAccount(books.customer, "Asha Stores", "18");
        QTRY_VERIFY(visibleIn<QPushButton>(screen, "postToLedger"));
        // The button can be visible before it is usable, so the measurements wait until it is
        // enabled.
        QTRY_VERIFY(visibleIn<QPushButton>(screen, "postToLedger")->isEnabled());
        QVERIFY(stage.window.minimumSizeHint().width() <= 480);
        QCOMPARE(stage.window.width(), 480);
        QTRY_VERIFY2(NarrowFit::cutTexts(screen).isEmpty(), qPrintable(NarrowFit::cutTexts(screen).join(" | ")));
        const QWidget* total = screen->findChild<QWidget*>("totalInterest");
        QTRY_VERIFY(total->width() >= total->sizeHint().width()); // once the layout has taken the new total
    }

    // In a phone-wide window the day book's three cards share the row, and the
    // day chip of the dark card shows the whole date (the widest: two-digit day and month).
    void daybookFitsAPhone()
    {
        Books books;
        books.env.insert("ledgers", {{"account_id", books.cash}, {"date", "2026-12-28"}, {"debit", 1800.0},
                                     {"particulars", "Sale"}});
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, QSize(480, 800));
        auto* screen = stage.push<DaybookScreen>();
        screen->setDay(QDate(2026, 12, 28));
        // Waiting for this amount makes sure the chosen day's entries have arrived before anything
        // is measured.
        QTRY_COMPARE(screen->debitCard()->amountText(), QString("₹1800.00"));
        QVERIFY(stage.window.minimumSizeHint().width() <= 480);
        QTRY_COMPARE(stage.window.width(), 480);
        auto* chip = screen->findChild<QPushButton*>("dayChip");
        QCOMPARE(chip->text(), QString("28/12/2026 ▾"));
        QTRY_VERIFY2(NarrowFit::cutTexts(screen).isEmpty(), qPrintable(NarrowFit::cutTexts(screen).join(" | ")));
        // The chip's position is relative to its own parent, so its corner is mapped into the
        // card's coordinates before the two rectangles are compared.
        const QRect inCard(chip->mapTo(screen->openingCard(), QPoint()), chip->size());
        QVERIFY(screen->openingCard()->rect().contains(inCard));
        // Equal shares of a row can differ by a pixel when the width doesn't divide evenly.
        QVERIFY(qAbs(screen->openingCard()->width() - screen->creditCard()->width()) <= 1);
    }

    // The amount fields take digits within the bound only, so "inf", "nan",
    // "1e308" or a run of digits beyond ₹1,000,000,000,000 never stand in them;
    // whatever is posted is within the bound (the service refuses the rest).
    void outOfBoundAmountsNeverStandInTheFields_data()
    {
        QTest::addColumn<QString>("amount");
        // Thirteen nines are almost ten times the bound. The 1e308 row is a finite double, so a
        // check for infinity alone would let it through.
        QTest::newRow("beyond the bound") << "9999999999999";
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
        QTest::newRow("1e308") << "1e308";
    }
    void outOfBoundAmountsNeverStandInTheFields()
    {
        QFETCH(QString, amount);
        Books b;
        ScreenStage stage;
        VoucherFormScreen* f = openForm(stage);
        f->chooseAccount(0, b.bank, "HDFC");
        f->chooseAccount(1, b.cash, "Cash in Hand");
        auto* dr0 = f->findChild<QLineEdit*>("debit0");
        dr0->selectAll();
        // Keys arrive one at a time, so a field may refuse some and keep the rest. The checks
        // below therefore ask that whatever stands in it is acceptable, not that it is empty.
        QTest::keyClicks(dr0, amount);
        auto* cr1 = f->findChild<QLineEdit*>("credit1");
        cr1->selectAll();
        QTest::keyClicks(cr1, amount);
        for (QLineEdit* e : {dr0, cr1})
            QVERIFY2(Bounds::amountText(e->text()).isEmpty(), qPrintable(e->text()));
        QVERIFY(labelText(f, "totalDebit") != QString("Total Debit (Dr): Invalid amount"));
        // Called directly, so the attempt is made whether or not the post button is enabled.
        f->saveVoucher();
        // Without this wait the query could run before a save had finished, and the loop would
        // pass over an empty table. If nothing was posted, the loop has no rows and passes as
        // well.
        settle();
        for (const Row& r : b.env.query("SELECT amount FROM voucher_entries"))
            QVERIFY(Bounds::isAmount(r.value("amount").toDouble()));
    }
};

QTEST_MAIN(TestBooksScreens)
#include "tst_books_screens.moc"
