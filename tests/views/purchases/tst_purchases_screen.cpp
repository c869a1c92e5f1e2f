/*
 * Drives the purchases register and the purchase bill form through their widgets and checks both
 * what they show and what the database holds afterwards. A test builds a TestEnv, seeds it through
 * Fixture and then puts a screen on a ScreenStage, in that order, because the screens load the
 * seeded rows. openRegister and openForm wait for that load, so a test can look up rows and fields
 * straight away. Results that arrive after a click are awaited with the QTRY macros, and the last
 * notice and the tables then show whether the action went through.
 */
#include "services/clock.h"
#include "support/pick_list.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/purchases/purchase_form_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Takes the first column of the first row, so the query has to match a row and should select one
// column. A NULL comes back as 0.0 and can't be told from a stored zero here.
double value(TestEnv& env, const QString& sql, qint64 id)
{
    return env.query(sql, {id}).first().first().toDouble();
}

// Keeps the ids of the seeded rows so that tests find them by id and not by position. The amounts
// depend on each other, so changing one here changes the sums the tests expect.
struct Fixture {
    qint64 baldev, mehta, paddy;
    qint64 paid, udhar, zero, sale;
    qint64 slip;
    explicit Fixture(TestEnv& env)
    {
        // The 1000 owed matches the unpaid total of PUR-002: paying 400 leaves 600, and deleting
        // that bill leaves 0.
        baldev = env.insert("accounts", {{"name", "Baldev Singh"}, {"type", "Supplier"}, {"current_balance", 1000.0}});
        mehta = env.insert("accounts", {{"name", "Mehta Agro"}, {"type", "Supplier"}, {"current_balance", 0.0}});
        paddy = env.insert("products", {{"name", "Paddy"}, {"is_active", 1}, {"unit", "Qtl"}, {"purchase_price", 2000.0}});
        env.insert("inventory", {{"product_id", paddy}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 50.0}, {"avg_cost", 1900.0}});
        // The bills share one date, so the date can't decide their order in the register. The one
        // inserted last is expected on top.
        auto bill = [&env](const QVariant& account, const QString& no, double total, double paid) {
            return env.insert("transactions", {{"type", "Purchase"}, {"account_id", account}, {"invoice_no", no},
                                               {"date", "2026-01-05"}, {"total_amount", total}, {"amount_paid", paid},
                                               {"payment_method", "Credit"}});
        };
        paid = bill(mehta, "PUR-001", 500.0, 500.0);
        udhar = bill(baldev, "PUR-002", 1000.0, 0.0);
        zero = bill(mehta, "", 0.0, 0.0);
        // Has another type than the bills, so it must stay out of the register and out of the
        // counts of purchases.
        sale = env.insert("transactions", {{"type", "Sale"}, {"invoice_no", "INV-9"}, {"total_amount", 10.0}});
        // 5 x 200 gives the 1000 of the bill's total. Deleting the bill takes these 5 out of the
        // 50 in stock.
        env.insert("transaction_items", {{"transaction_id", udhar}, {"product_id", paddy}, {"quantity", 5.0}, {"rate", 200.0}});
        // WB-7 is tied to PUR-002, while WB-8 below has no transaction and can still be linked to
        // a new bill.
        slip = env.insert("weighbridge_slips", {{"slip_no", "WB-7"}, {"vehicle_no", "PB 10 AX 1"}, {"net_weight", 12.5},
                                                {"transaction_id", udhar}});
        env.insert("weighbridge_slips", {{"slip_no", "WB-8"}, {"vehicle_no", "HR 26 K 1"}, {"net_weight", 32.5}});
    }
};

// QTRY_VERIFY leaves its function with a plain return when it fails, which would not compile in a
// function that returns a pointer, so it sits in a void lambda. After a timeout the failure is
// recorded, but the screen is still returned and the test runs on.
PurchasesScreen* openRegister(ScreenStage& stage)
{
    auto* screen = stage.push<PurchasesScreen>();
    [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
    return screen;
}

// Without an id the form starts a new bill, with one it opens the stored bill. The lambda is there
// for the same reason as in openRegister.
PurchaseFormScreen* openForm(ScreenStage& stage, std::optional<qint64> id = std::nullopt)
{
    auto* form = stage.push<PurchaseFormScreen>(id);
    [&] { QTRY_VERIFY(!form->state().isLoading); }();
    return form;
}

// Finds the box by object name and hands over to the pick that takes a PickBox pointer. The second
// argument's type selects that overload, so this does not call itself.
bool pick(QWidget* form, const char* boxName, const QString& title, const QString& name)
{
    return pick(form, form->findChild<PickBox*>(QString::fromLatin1(boxName)), title, name);
}

} // namespace

class TestPurchasesScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. Without the reset, a notice
    // left by an earlier test could satisfy a comparison. The fixed date also decides the interest
    // expected in formOffersAdvanceAndSaves.
    void init()
    {
        Notice::resetLast();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void listsBillsNewestFirstWithStatus()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchasesScreen* screen = openRegister(stage);
        QCOMPARE(screen->findChild<CustomAppBar*>()->title(), QStringLiteral("Purchases (Kharid)"));
        const Rows& shown = screen->frame()->rows().shown();
        QCOMPARE(shown.size(), 3); // the sale is not a purchase
        // The last of the three bills inserted comes first, although all three have the same date.
        QCOMPARE(shown.first().value("id").toLongLong(), fx.zero);
        // 500 paid of 500 is PAID, and nothing paid of 1000 is UDHAR.
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.paid), 3), QStringLiteral("PAID"));
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.udhar), 3), QStringLiteral("UDHAR"));
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.zero), 0), QStringLiteral("INV-XXXX|2026-01-05"));
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.udhar), 1), QStringLiteral("Baldev Singh"));
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.udhar), 4),
                 (QStringList{"Record Payment", "Print Bill", "Edit Bill", "Delete Bill"}));
        // With a total of 0 nothing is due, so this row offers no Record Payment.
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.zero), 4),
                 (QStringList{"Print Bill", "Edit Bill", "Delete Bill"}));
        // Slot 0 belongs to Record Payment. Slots 1 to 3 must start at the same x in a row with
        // that action and in one without it, so the buttons stay lined up down the column.
        for (int a = 1; a <= 3; ++a)
            QCOMPARE(screen->frame()->actionRect(rowOf(screen, fx.zero), 4, a).left(),
                     screen->frame()->actionRect(rowOf(screen, fx.udhar), 4, a).left());
        // Each status badge is bordered in its colour.
        QVERIFY(screen->frame()->model()->cell(rowOf(screen, fx.paid), 3).chipBorder);
        QVERIFY(screen->frame()->model()->cell(rowOf(screen, fx.udhar), 3).chipBorder);

        // Lower case finds PUR-001 and PUR-002, so the search ignores case. The next search finds
        // a bill by its supplier's name.
        screen->frame()->searchField()->setText("pur-");
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 2);
        screen->frame()->searchField()->setText("BALDEV");
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 1);
    }

    void paymentTurnsUdharIntoPartialThenPaid()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchasesScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.udhar), "recordPayment"));
        auto* dialog = visibleIn<SupplierPaymentDialog>(screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("supplierName")->text(), QStringLiteral("Supplier: Baldev Singh"));
        QCOMPARE(dialog->findChild<QLabel*>("pendingAmount")->text(), QStringLiteral("Pending Amount: ₹1000.00"));
        dialog->amountEdit()->setText("400");
        dialog->findChild<QPushButton*>("payNow")->click();
        // The fixture seeds no cash account, so the first payment has to create one, and the
        // notice says so.
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Payment Successful! The account Cash-in-Hand was made to hold this money."));
        QTRY_VERIFY(!screen->frame()->isLoading());
        // 400 of 1000 is paid, so the bill is PARTIAL and the supplier's balance falls to 600.
        QTRY_COMPARE(cellText(screen->frame(), rowOf(screen, fx.udhar), 3), QStringLiteral("PARTIAL"));
        QCOMPARE(value(env, "SELECT current_balance FROM accounts WHERE id = ?", fx.baldev), 600.0);

        // The row is read again from the reloaded register, because the dialog takes the pending
        // amount from it: 1000 - 400 is offered as 600.00, and paying that unchanged settles the
        // bill.
        dialog = screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, fx.udhar)));
        QCOMPARE(dialog->amountEdit()->text(), QStringLiteral("600.00"));
        dialog->findChild<QPushButton*>("payNow")->click();
        QTRY_COMPARE(cellText(screen->frame(), rowOf(screen, fx.udhar), 3), QStringLiteral("PAID"));
        QVERIFY(!actionsOf(screen->frame(), rowOf(screen, fx.udhar), 4).contains("Record Payment"));
        const Rows entries = env.query("SELECT e.type, e.amount, v.posted_from FROM voucher_entries e "
                                       "JOIN vouchers v ON v.id = e.voucher_id WHERE v.type = 'Payment'");
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first().value("type").toString(), QStringLiteral("Dr"));
        QCOMPARE(entries.first().value("posted_from").toString(), QStringLiteral("Purchase Bill"));
    }

    // Deleting a bill must undo its effects: stock goes from 50 to 45, the supplier's balance from
    // 1000 to 0, and slip WB-7 loses its link.
    void deleteReversesAndFreesTheSlip()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchasesScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.udhar), "deleteBill"));
        auto* confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Bill deleted successfully"));
        // rowOf gives -1 once the id is no longer among the shown rows.
        QTRY_COMPARE(rowOf(screen, fx.udhar), -1);
        QCOMPARE(value(env, "SELECT quantity FROM inventory WHERE product_id = ?", fx.paddy), 45.0);
        QCOMPARE(value(env, "SELECT current_balance FROM accounts WHERE id = ?", fx.baldev), 0.0);
        // Read without value(), which would turn the expected NULL into 0.0.
        QVERIFY(env.query("SELECT transaction_id FROM weighbridge_slips WHERE id = ?", {fx.slip}).first().first().isNull());
    }

    void printAndEditOpenTheirScreens()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchasesScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.udhar), "printBill"));
        QTRY_VERIFY(qobject_cast<PrintDocumentScreen*>(stage.nav->top()));
        stage.nav->pop();
        // The register has to be on top again before its next action is clicked.
        QTRY_VERIFY(stage.nav->top() == screen);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.udhar), "editBill"));
        PurchaseFormScreen* form = nullptr;
        // The assignment sits inside the macro so that each retry looks at the current top screen;
        // the cast gives null until the form is there.
        QTRY_VERIFY((form = qobject_cast<PurchaseFormScreen*>(stage.nav->top())));
        QCOMPARE(form->purchaseId(), std::optional<qint64>(fx.udhar));
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->state().slipText(), QStringLiteral("WB-7 - PB 10 AX 1"));
    }

    void formLinksSlipWithTwoSecondNotice()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchaseFormScreen* form = openForm(stage);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("New Purchase Bill"));
        QVERIFY(pick(form, "selectProduct", "Select Product", "Paddy"));
        // WB-8 weighs 32.5, and that figure must land in the quantity field as well as in the
        // notice.
        QVERIFY(pick(form, "selectedSlipId", "Link Weighbridge Slip", "WB-8"));
        QCOMPARE(Notice::last().text, QStringLiteral("Net Weight (32.5) auto-filled."));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        QCOMPARE(Notice::last().ms, 2000);
        QCOMPARE(form->findChild<QLineEdit*>("qtyCtrl")->text(), QStringLiteral("32.5"));
        QCOMPARE(form->findChild<PickBox*>("selectedSlipId")->shownText(), QStringLiteral("WB-8 - HR 26 K 1"));
    }

    void formOffersAdvanceAndSaves()
    {
        TestEnv env;
        Fixture fx(env);
        // The interest runs from 19 January to the fixed 5 March, 45 days or 1.5 months of 30
        // days: 10000 x 2% x 1.5 = 300.
        env.insert("farmer_advances", {{"account_id", fx.baldev}, {"advance_date", "2026-01-19"}, {"principal_amount", 10000.0},
                                       {"interest_rate_monthly", 2.0}, {"status", "Active"}});
        ScreenStage stage;
        auto* screen = openRegister(stage);
        screen->findChild<QPushButton*>("newBill")->click();
        PurchaseFormScreen* form = nullptr;
        QTRY_VERIFY((form = qobject_cast<PurchaseFormScreen*>(stage.nav->top())));
        QTRY_VERIFY(!form->state().isLoading);
        QVERIFY(pick(form, "selectProduct", "Select Product", "Paddy"));
        form->findChild<QLineEdit*>("qtyCtrl")->setText("10");
        // setText does not raise QLineEdit's textEdited signal, so the editor's own signal for row
        // 0 is sent by hand to carry the quantity into the state.
        emit form->findChild<ItemRowsEditor*>()->qtyEdited(0, "10");
        // Must exist before the supplier is picked, or it could miss the signal that the pick
        // leads to.
        QSignalSpy checked(form, &PurchaseFormScreen::advancesChecked);
        QVERIFY(pick(form, "selectedAccountId", "Select Supplier", "Baldev Singh"));
        QTRY_COMPARE(checked.size(), 1);
        QDialog* offer = nullptr;
        QTRY_VERIFY((offer = visibleIn<QDialog>(form, "advanceOfferDialog")));
        QCOMPARE(offer->findChild<QLabel*>("dialogText")->text(),
                 QStringLiteral("This farmer owes ₹10000.00 in principal and ₹300.00 in interest.\n\n"
                                "Auto-deduct this from their final payout?"));
        offer->findChild<QPushButton*>("yesDeduct")->click();
        QTRY_COMPARE(form->state().charges.size(), 2);
        // 10 x 2000 from the product's purchase price, less 10000 principal and 300 interest,
        // leaves 9700. The two deductions are separate charges.
        QCOMPARE(form->state().totals.grandTotal.rupees(), 20000.0 - 10300.0);
        auto* editor = form->findChild<ChargesEditor*>();
        QVERIFY(editor->amountEdit(0)->isReadOnly());
        QVERIFY(!editor->chargeTile(0)->isEnabled());

        form->findChild<QPushButton*>("saveBill")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Purchase Bill Saved!"));
        QTRY_VERIFY(stage.nav->top() == screen);
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 4);
        // The supplier is owed the net 9700 on top of the seeded 1000.
        QCOMPARE(value(env, "SELECT current_balance FROM accounts WHERE id = ?", fx.baldev), 1000.0 + 9700.0);
        QCOMPARE(env.query("SELECT id FROM transaction_charges WHERE charge_name LIKE 'Advance%'").size(), 2);
        // The advance itself stays open: clearing it is the advances register's business.
        QCOMPARE(env.query("SELECT status FROM farmer_advances").first().first().toString(), QStringLiteral("Active"));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("no supplier") << false << "Please select a Supplier/Party" << int(NoticeKind::Info);
        QTest::newRow("grand total 0") << true << "Grand total must be > 0." << int(NoticeKind::Error);
    }
    // Both rows set the rate to 0, so the first one also shows that a lacking supplier is reported
    // ahead of the zero total.
    void saveRefusals()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, message);
        QFETCH(int, kind);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        PurchaseFormScreen* form = openForm(stage);
        if (supplier)
            QVERIFY(pick(form, "selectedAccountId", "Select Supplier", "Mehta Agro"));
        QVERIFY(pick(form, "selectProduct", "Select Product", "Paddy"));
        form->findChild<QLineEdit*>("rateCtrl")->setText("0");
        emit form->findChild<ItemRowsEditor*>()->rateEdited(0, "0");
        form->findChild<QPushButton*>("saveBill")->click();
        QCOMPARE(Notice::last().text, message);
        QCOMPARE(int(Notice::last().kind), kind);
        settle();
        // Just the fixture's three purchases may be there, so a refused save has stored nothing.
        QCOMPARE(env.query("SELECT id FROM transactions WHERE type = 'Purchase'").size(), 3);
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestPurchasesScreen)
#include "tst_purchases_screen.moc"
