/*
 * Qt tests that work the sales invoice form as a user would, through pickers, typed keys and
 * button clicks, and then compare the footer, the notices and the database. Each test seeds a
 * TestEnv through Fixture, pushes the form on a ScreenStage and waits until isLoading is false,
 * since widgets and products are ready only then. A successful save closes the form and sets
 * stage.returned; a refused or failed one leaves it open with a notice. The tests cover new and
 * edited sales, the coupling of payment method and amount received, and input that must not reach
 * the database.
 */
#include "services/clock.h"
#include "support/pick_list.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/sale_form_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Finds the first child with this type and object name, or null if there is none; most callers use
// the result unchecked. Names such as qtyCtrl repeat on each item row, so tests with several rows
// use findChildren and an index instead.
template <typename T>
T* field(QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// The method is found by its stored value, not its label: "Credit" is shown as "Credit (Udhar)".
// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
// signal is sent by hand.
void chooseMethod(QWidget* form, const QString& method)
{
    auto* c = field<QComboBox>(form, "paymentMethod");
    const int i = c->findData(method);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Replaces the whole text by key events. Unlike setText, these also raise textEdited, so the form
// sees them as typing.
void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Gives an empty string both for a missing label and for a hidden one, so comparing with QString()
// asserts that the line is not shown. isVisibleTo asks about visibility relative to the form,
// whether or not the form itself is on screen.
QString footer(QWidget* form, const char* name)
{
    auto* l = field<QLabel>(form, name);
    return l && l->isVisibleTo(form) ? l->text() : QString();
}

// The two products differ in GST rate, 5% and 12%, so a tax figure shows whether each line uses
// its own rate. Urea gets no inventory row on purpose of the stock checks: selling it starts from
// nothing. The customer has no opening balance, and the tests expect it to read as 0 when nothing
// is owed.
struct Fixture {
    qint64 customer, broker, rice, urea;
    explicit Fixture(TestEnv& env)
    {
        customer = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"phone", "98100"}});
        broker = env.insert("accounts", {{"name", "Lal Broker"}, {"type", "Other"}});
        rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"default_gst_rate", 5.0}, {"sale_price", 50.0},
                                       {"wholesale_price", 45.0}, {"is_active", 1}, {"product_type", "General"}, {"tenant_id", 1}});
        urea = env.insert("products", {{"name", "Urea"}, {"unit", "Bag"}, {"default_gst_rate", 12.0}, {"sale_price", 100.0},
                                       {"is_active", 1}, {"product_type", "General"}, {"tenant_id", 1}});
        env.insert("inventory", {{"product_id", rice}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 100.0}, {"avg_cost", 40.0}});
        env.insert("charges", {{"name", "Hamali"}, {"type", "Addition"}, {"value_type", "Fixed_Amount"}, {"default_value", 20.0},
                               {"is_active", 1}});
    }
};

} // namespace

class TestSaleFormScreen : public QObject {
    Q_OBJECT
private slots:
    // Clears the shared last notice, so a message read later must come from the test that is
    // running.
    void init() { Notice::resetLast(); }

    void newInvoiceOpensEmpty()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("New Sales Invoice"));
        QCOMPARE(form->findChildren<QLineEdit*>("qtyCtrl").size(), 1);
        QCOMPARE(field<PickBox>(form, "selectProduct")->shownText(), QStringLiteral("Tap to Select Product *"));
        QCOMPARE(field<PickBox>(form, "selectedAccountId")->shownText(), QStringLiteral("Select Customer *"));
        QCOMPARE(field<PickBox>(form, "selectedCommissionId")->shownText(), QStringLiteral(".. No Commission .."));
        QCOMPARE(field<QComboBox>(form, "priceTier")->currentText(), QStringLiteral("Retail Price"));
        QCOMPARE(field<QComboBox>(form, "paymentMethod")->currentText(), QStringLiteral("Credit (Udhar)"));
        // A credit sale takes no money now, so the amount field stays hidden until another method
        // is chosen.
        QVERIFY(!field<QLineEdit>(form, "amountReceivedController")->isVisibleTo(form));
        QVERIFY(!field<QCheckBox>(form, "isGstBill")->isChecked());
        QCOMPARE(field<QCheckBox>(form, "isGstBill")->property("role").toString(), QString("switch"));
        QCOMPARE(footer(form, "subtotal"), QStringLiteral("₹0.00"));
        QCOMPARE(footer(form, "grandTotal"), QStringLiteral("₹0.00"));
        // Without GST or charges these footer lines are hidden, not shown as zero.
        QCOMPARE(footer(form, "taxAmount"), QString());
        QCOMPARE(footer(form, "chargesTotal"), QString());
        // The expected text has no leading zeros, so 5 March 2025 reads "5/3/2025".
        const QDate today = Clock::now().date();
        QCOMPARE(field<DateField>(form, "selectedDate")->accessibleName(),
                 QStringLiteral("%1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year()));
    }

    // The customer is checked before the products, and one notice is given at a time. The form
    // opens with one item row, but a row without a chosen product does not count as a product.
    void checksComeBeforeAnyWrite()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        field<QPushButton>(form, "saveInvoice")->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Please select a Customer"));
        QCOMPARE(Notice::last().kind, NoticeKind::Info);
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Customer", "Ramesh Traders"));
        field<QPushButton>(form, "saveInvoice")->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Please add at least one product"));
        // Pending events are run first, so that a save started by mistake would have a chance to
        // show before the checks below.
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM transactions").size(), 0);
    }

    // The whole road of a new invoice: customer, broker, two lines, a charge, cash.
    void newInvoiceIsSaved()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Customer", "Ramesh Traders"));
        QCOMPARE(field<PickBox>(form, "selectedAccountId")->shownText(), QStringLiteral("Ramesh Traders"));
        QVERIFY(pick(form, field<PickBox>(form, "selectedCommissionId"), "Select Broker/Commission", "Lal Broker"));
        QVERIFY(pick(form, form->findChildren<PickBox*>("selectProduct").at(0), "Select Product", "Basmati"));
        // Choosing a product fills the rate from its sale price, as the price tier starts at
        // retail; the wholesale price of 45 would show the wrong tier.
        QCOMPARE(form->findChildren<QLineEdit*>("rateCtrl").at(0)->text(), QStringLiteral("50.00"));
        type(form->findChildren<QLineEdit*>("qtyCtrl").at(0), "10");
        field<QPushButton>(form, "addItem")->click();
        // The new row's editors may appear only after the event loop has run, so their number is
        // polled before index 1 is used.
        QTRY_COMPARE(form->findChildren<QLineEdit*>("qtyCtrl").size(), 2);
        QVERIFY(pick(form, form->findChildren<PickBox*>("selectProduct").at(1), "Select Product", "Urea"));
        type(form->findChildren<QLineEdit*>("qtyCtrl").at(1), "2");
        field<QCheckBox>(form, "isGstBill")->setChecked(true);
        field<QPushButton>(form, "addCharge")->click();
        QVERIFY(pick(form, field<PickBox>(form, "selectCharge"), "Select Charge", "Hamali"));
        QCOMPARE(field<QLineEdit>(form, "amountCtrl")->text(), QStringLiteral("20.0"));
        // The lines give 10 x 50 = 500 and 2 x 100 = 200, together 700. Tax is worked out per
        // line, 5% of 500 = 25 and 12% of 200 = 24, so 49. The charge of 20 is added untaxed, and
        // 700 + 49 + 20 = 769.
        QCOMPARE(footer(form, "subtotal"), QStringLiteral("₹700.00"));
        QCOMPARE(footer(form, "taxAmount"), QStringLiteral("+ ₹49.00"));
        QCOMPARE(footer(form, "chargesTotal"), QStringLiteral("+ ₹20.00"));
        QCOMPARE(footer(form, "grandTotal"), QStringLiteral("₹769.00"));
        // Chosen last, because picking a method copies the current grand total into the amount
        // field.
        chooseMethod(form, "Cash");
        QCOMPARE(field<QLineEdit>(form, "amountReceivedController")->text(), QStringLiteral("769.00"));
        QVERIFY(field<QLineEdit>(form, "amountReceivedController")->isVisibleTo(form));
        field<QPushButton>(form, "saveInvoice")->click();
        QTRY_VERIFY(stage.returned);
        // The cash received made the cash account; the notice says so.
        QCOMPARE(Notice::last().text, QStringLiteral("Sales Invoice Saved! The account Cash-in-Hand was made to hold this money."));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);

        const Rows sales = env.query("SELECT * FROM transactions");
        QCOMPARE(sales.size(), 1);
        const Row s = sales.first();
        // The form hands the id of the saved sale back to the screen below it, and it must be that
        // of the one row written.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), s.value("id").toLongLong());
        QCOMPARE(s.value("account_id").toLongLong(), fx.customer);
        QCOMPARE(s.value("commission_account_id").toLongLong(), fx.broker);
        QCOMPARE(s.value("total_amount").toDouble(), 769.0);
        QCOMPARE(s.value("amount_paid").toDouble(), 769.0);
        // Central GST is half of the whole tax: 49 / 2 = 24.5.
        QCOMPARE(s.value("cgst_amount").toDouble(), 24.5);
        QCOMPARE(s.value("payment_method").toString(), QStringLiteral("Cash"));
        QVERIFY(s.value("invoice_no").toString().startsWith("INV-"));
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.rice}).first().value("quantity").toDouble(), 90.0);
        // Stock may go below zero: Urea had no inventory row, so selling 2 leaves -2, while the
        // rice goes from 100 to 90.
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.urea}).first().value("quantity").toDouble(), -2.0);
        // The invoice adds 769 to what the customer owes and the cash takes the same amount off
        // again.
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {fx.customer}).first().value("current_balance").toDouble(),
                 0.0);
    }

    void typedAmountStaysUntilAMethodIsChosen()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        QVERIFY(pick(form, form->findChildren<PickBox*>("selectProduct").at(0), "Select Product", "Urea"));
        chooseMethod(form, "UPI");
        auto* amount = field<QLineEdit>(form, "amountReceivedController");
        QCOMPARE(amount->text(), QStringLiteral("100.00"));
        // From here the amount counts as typed by the user. Raising the quantity to 3 makes the
        // total 300, but the 40 must stay, since a part payment should not be overwritten.
        type(amount, "40");
        type(form->findChildren<QLineEdit*>("qtyCtrl").at(0), "3");
        QCOMPARE(footer(form, "grandTotal"), QStringLiteral("₹300.00"));
        QCOMPARE(amount->text(), QStringLiteral("40"));
        // Choosing a method again drops the typed amount and takes the total, 300. Going back to
        // credit hides the field and sets the held amount to "0", so no hidden payment is left
        // behind.
        chooseMethod(form, "Bank");
        QCOMPARE(amount->text(), QStringLiteral("300.00"));
        chooseMethod(form, "Credit");
        QVERIFY(!amount->isVisibleTo(form));
        QCOMPARE(form->state().payment.amount, QStringLiteral("0"));
    }

    void editShowsTheStoredSale()
    {
        TestEnv env;
        Fixture fx(env);
        // The stored sale is half paid, 500 of 1000, so the amount field shows whether it was
        // loaded from amount_paid or filled from the total.
        const qint64 sale = env.insert("transactions", {{"type", "Sale"}, {"is_pos", 0}, {"account_id", fx.customer},
                                                        {"invoice_no", "INV-7"}, {"date", "2025-03-05"}, {"total_amount", 1000.0},
                                                        {"amount_paid", 500.0}, {"payment_method", "Cash"}, {"subtotal", 1000.0}});
        env.insert("transaction_items", {{"transaction_id", sale}, {"product_id", fx.urea}, {"quantity", 10.0}, {"rate", 100.0}});
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>(sale);
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("Edit Sales Invoice"));
        QCOMPARE(field<QLineEdit>(form, "invoiceNoController")->text(), QStringLiteral("INV-7"));
        QCOMPARE(field<DateField>(form, "selectedDate")->accessibleName(), QStringLiteral("5/3/2025"));
        QCOMPARE(field<PickBox>(form, "selectProduct")->shownText(), QStringLiteral("Urea (Bag)"));
        QCOMPARE(form->findChildren<QLineEdit*>("qtyCtrl").at(0)->placeholderText(), QStringLiteral("Qty (Bag)"));
        QCOMPARE(field<QLineEdit>(form, "amountReceivedController")->text(), QStringLiteral("500.0"));
        type(form->findChildren<QLineEdit*>("qtyCtrl").at(0), "11");
        // A loaded amount is not a typed one, so it follows the total: 11 x 100 = 1100 replaces
        // the stored 500.
        QCOMPARE(field<QLineEdit>(form, "amountReceivedController")->text(), QStringLiteral("1100.00"));
        field<QPushButton>(form, "saveInvoice")->click();
        QTRY_VERIFY(stage.returned);
        const Row s = env.query("SELECT * FROM transactions WHERE id = ?", {sale}).first();
        QCOMPARE(s.value("total_amount").toDouble(), 1100.0);
        QCOMPARE(s.value("invoice_no").toString(), QStringLiteral("INV-7"));
        // Saving an edit must replace the old line; adding to it would leave two.
        QCOMPARE(env.query("SELECT id FROM transaction_items WHERE transaction_id = ?", {sale}).size(), 1);
    }

    void editOfADeletedSaleFailsAndStaysOpen()
    {
        TestEnv env;
        Fixture fx(env);
        const qint64 sale = env.insert("transactions", {{"type", "Sale"}, {"account_id", fx.customer}, {"total_amount", 100.0}});
        env.insert("transaction_items", {{"transaction_id", sale}, {"product_id", fx.urea}, {"quantity", 1.0}, {"rate", 100.0}});
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>(sale);
        QTRY_VERIFY(!form->state().isLoading);
        // The sale is removed behind the open form, after loading, so the form still holds its
        // data and the failure comes from the save itself.
        env.exec(QStringLiteral("DELETE FROM transactions WHERE id = %1").arg(sale));
        field<QPushButton>(form, "saveInvoice")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Error: Exception: Document not found"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QVERIFY(!stage.returned);
        // The button must be usable again after the error, and the failed edit must not have
        // inserted the sale as a new one.
        QVERIFY(field<QPushButton>(form, "saveInvoice")->isEnabled());
        QCOMPARE(env.query("SELECT id FROM transactions").size(), 0);
    }

    void removingTheOnlyLineLeavesNone()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        field<QToolButton>(form, "removeItem")->click();
        // The row's widgets may go only after the event loop has run, so the count is polled. No
        // blank row takes the place of the removed one.
        QTRY_COMPARE(form->findChildren<QLineEdit*>("qtyCtrl").size(), 0);
        QVERIFY(form->state().items.isEmpty());
    }

    // Typing a number that is not finite or beyond its bound in the quantity
    // or the rate: the save is refused with the field's text and nothing is
    // written; the total shows the error instead of a figure.
    void outOfBoundTypingIsRefused_data()
    {
        QTest::addColumn<QString>("ctrl");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("qty 1e308") << "qtyCtrl" << "1e308" << "Enter a valid quantity";
        QTest::newRow("qty inf") << "qtyCtrl" << "inf" << "Enter a valid quantity";
        QTest::newRow("qty nan") << "qtyCtrl" << "nan" << "Enter a valid quantity";
        QTest::newRow("rate 1e308") << "rateCtrl" << "1e308" << "Enter a valid rate";
        QTest::newRow("rate inf") << "rateCtrl" << "inf" << "Enter a valid rate";
        QTest::newRow("rate nan") << "rateCtrl" << "nan" << "Enter a valid rate";
    }
    void outOfBoundTypingIsRefused()
    {
        QFETCH(QString, ctrl);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        auto* form = stage.push<SaleFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        // Customer and product are both chosen first, so the earlier checks pass and the refusal
        // can only concern the typed number.
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Customer", "Ramesh Traders"));
        QVERIFY(pick(form, form->findChildren<PickBox*>("selectProduct").at(0), "Select Product", "Basmati"));
        type(form->findChildren<QLineEdit*>(ctrl).at(0), typed);
        QCOMPARE(footer(form, "grandTotal"), QStringLiteral("Invalid amount"));
        field<QPushButton>(form, "saveInvoice")->click();
        QTRY_COMPARE(Notice::last().text, message);
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM transactions").size(), 0);
        // Stock and balance are read as well as the sale, since a save that broke off halfway
        // could have moved them without leaving a transaction.
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.rice}).first().value("quantity").toDouble(),
                 100.0);
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {fx.customer}).first().value("current_balance").toDouble(),
                 0.0);
    }
};

// Supplies main() and runs the private slots in the order of their declaration; the _data slots
// only feed the tests they are named after.
QTEST_MAIN(TestSaleFormScreen)
#include "tst_sale_form_screen.moc"
