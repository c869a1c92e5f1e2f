/*
 * These tests run the quotation register and the quotation form against a small database, covering
 * search, conversion to a sale, deletion, totals and saving. Tests that open a screen build a
 * TestEnv, then the Fixture rows, then a ScreenStage; C++ destroys them in reverse, so the screens
 * are gone before the database. Loads and saves finish through the event loop, which is why
 * results are polled with QTRY macros, while form validation is checked straight after the click.
 * One test works on the form's state object alone, with no database or widgets.
 */
#include "ui/theme.h"
#include "services/clock.h"
#include "support/pick_list.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/quotation_form_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Seeds one customer, two products and three quotations, and keeps the ids the tests look up. The
// TestEnv must exist first, and the rows go in parents first because later rows use the returned
// ids.
struct Fixture {
    qint64 customer, pens, pending, converted, orphan;
    explicit Fixture(TestEnv& env)
    {
        customer = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        pens = env.insert("products", {{"name", "Pens"}, {"unit", "Box"}, {"is_active", 1}, {"default_gst_rate", 18.0},
                                       {"sale_price", 250.0}});
        env.insert("products", {{"name", "Free Sample"}, {"is_active", 1}, {"sale_price", 0.0}});
        // Each header gets the same figures: 1000 less 10 percent is 900, plus 180 tax makes 1080.
        // They match the two lines of the pending quotation, 200 + 800 before tax and 36 + 144
        // tax.
        auto quote = [&env](const QVariant& account, const char* no, const char* status) {
            return env.insert("quotations", {{"account_id", account}, {"quotation_no", no}, {"date", "2026-01-05"},
                                             {"sub_total", 1000.0}, {"discount_type", "Percentage"}, {"discount_value", 10.0},
                                             {"discount_amount", 100.0}, {"tax_amount", 180.0}, {"total_amount", 1080.0},
                                             {"status", status}});
        };
        pending = quote(customer, "QT-001", "Draft");
        converted = quote(customer, "QT-002", "Converted");
        // Account 9999 has no row, which tests the fallback customer name, and the lower-case
        // number tests that search ignores case.
        orphan = quote(9999, "qt-003", "Draft");
        env.insert("quotation_items", {{"quotation_id", pending}, {"product_id", pens}, {"qty", 2.0}, {"price", 100.0},
                                       {"tax_rate", 18.0}, {"tax_amount", 36.0}, {"total", 236.0}});
        // Product 4242 has no row, so this line stands for one whose product is gone. It must
        // still load, count in the totals and survive an edit.
        env.insert("quotation_items", {{"quotation_id", pending}, {"product_id", 4242}, {"qty", 8.0}, {"price", 100.0},
                                       {"tax_rate", 18.0}, {"tax_amount", 144.0}, {"total", 944.0}});
    }
};

// The QTRY macros contain a bare return on failure, which a function returning a pointer cannot
// hold, so the wait sits in a void lambda. A timeout therefore fails the test but still returns
// the screen.
QuotationsListScreen* openRegister(ScreenStage& stage)
{
    auto* screen = stage.push<QuotationsListScreen>();
    [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
    return screen;
}

// Opens a new quotation when no id is given, or the stored one to edit. The spy is attached after
// the push, so this relies on ready being emitted later from the event loop, and exactly once.
QuotationFormScreen* openForm(ScreenStage& stage, std::optional<qint64> id = std::nullopt)
{
    auto* form = stage.push<QuotationFormScreen>(id);
    QSignalSpy ready(form, &QuotationFormScreen::ready);
    [&] { QTRY_COMPARE(ready.size(), 1); }();
    return form;
}

// Acts like a user's choice. setCurrentIndex does not emit activated, which Qt keeps for user
// interaction, so the signal is sent by hand.
void chooseDiscount(QWidget* form, const QString& type)
{
    auto* c = form->findChild<QComboBox*>("discountType");
    const int i = c->findText(type);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace

class TestQuotationScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }
    // The fixed clock is shared by the whole program, so it is reset here even when a test stops
    // early.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void registerRowsAndActions()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        QuotationsListScreen* screen = openRegister(stage);
        QCOMPARE(screen->findChild<CustomAppBar*>()->title(), QStringLiteral("Quotations (Estimates)"));
        QCOMPARE(rowOf(screen, fx.orphan), 0);
        const int pending = rowOf(screen, fx.pending);
        // cellText joins the two lines of a cell with "|", here the number and the date.
        QCOMPARE(cellText(screen->frame(), pending, 0), QStringLiteral("QT-001|05 Jan 2026"));
        QCOMPARE(cellText(screen->frame(), pending, 2), QStringLiteral("₹1080.00"));
        // The stored status "Draft" is shown as PENDING; the register does not print the stored
        // word.
        QCOMPARE(cellText(screen->frame(), pending, 3), QStringLiteral("PENDING"));
        QCOMPARE(actionsOf(screen->frame(), pending, 4),
                 QStringList({"Edit Quotation", "Print Quotation", "Convert", "Delete Quotation"}));
        // "Convert" is a green filled button with its words; the chips carry their icons.
        const RegisterAction convert = screen->frame()->model()->cell(pending, 4).actions.at(2);
        QCOMPARE(convert.label, QStringLiteral("Convert"));
        QVERIFY(convert.filled);
        QCOMPARE(convert.color, QColor(Brand::green));
        QCOMPARE(screen->frame()->model()->cell(pending, 3).chipIcon, QStringLiteral("pending_actions"));
        const int converted = rowOf(screen, fx.converted);
        QCOMPARE(cellText(screen->frame(), converted, 3), QStringLiteral("CONVERTED"));
        QCOMPARE(screen->frame()->model()->cell(converted, 3).chipIcon, QStringLiteral("check_circle"));
        // A converted quotation can only be printed: edit, convert and delete are no longer
        // offered.
        QCOMPARE(actionsOf(screen->frame(), converted, 4), QStringList({"Print Quotation"}));
        QCOMPARE(cellText(screen->frame(), 0, 1), QStringLiteral("Unknown Customer"));

        // Typing alone is not relied on; applySearch runs the filter at once. "QT-003" finds the
        // stored "qt-003", and "ramesh" matches the customer name of the other two quotations.
        screen->frame()->searchField()->setText("QT-003");
        screen->frame()->applySearch();
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 1);
        screen->frame()->searchField()->setText("ramesh");
        screen->frame()->applySearch();
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 2);

        // The row is looked up again because filtering moves rows, so the index taken earlier may
        // be stale.
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.pending), "printQuotation"));
        auto* print = qobject_cast<PrintDocumentScreen*>(stage.nav->top());
        QVERIFY(print);
        QCOMPARE(print->state().docType, QStringLiteral("quotation"));
    }

    void conversionThroughTheRegister()
    {
        TestEnv env;
        Fixture fx(env);
        // Leaves only the line whose product exists. The header keeps its total of 1080, which is
        // the amount the balance check at the end expects.
        env.exec(QStringLiteral("DELETE FROM quotation_items WHERE product_id = 4242"));
        ScreenStage stage;
        QuotationsListScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.pending), "convert"));
        auto* confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>("cancel")->click();
        // Lets queued work run, so a conversion wrongly started by Cancel would show up in the two
        // checks below.
        settle();
        QVERIFY(!screen->progressDialog());
        QCOMPARE(env.query("SELECT id FROM transactions").size(), 0);

        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.pending), "convert"));
        // Each click on the action opens a new dialog, so the pointer to the cancelled one must
        // not be used again.
        confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm->findChild<QPushButton*>("convertNow"));
        QCOMPARE(confirm->findChild<QLabel*>("dialogIcon")->property("icon").toString(), QStringLiteral("auto_awesome"));
        confirm->findChild<QPushButton*>("convertNow")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Converted to Sale successfully!"));
        QVERIFY(!screen->progressDialog());
        QTRY_COMPARE(cellText(screen->frame(), rowOf(screen, fx.pending), 3), QStringLiteral("CONVERTED"));
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.pending), 4), QStringList({"Print Quotation"}));
        // The sale raises the customer's balance by the stored quotation total: 5000 + 1080 =
        // 6080. The remaining line alone comes to 236, so the header figure is what gets posted.
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {fx.customer}).first().value("current_balance").toDouble(),
                 6080.0);
    }

    void secondConversionShowsTheRefusal()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        QuotationsListScreen* screen = openRegister(stage);
        // Another window converted it after this register loaded.
        env.exec(QStringLiteral("UPDATE quotations SET status = 'Converted' WHERE id = %1").arg(fx.pending));
        // The register still holds the old status, so the action is still offered; the refusal
        // comes from the check against the stored row at conversion time.
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.pending), "convert"));
        visibleIn<QDialog>(screen)->findChild<QPushButton*>("convertNow")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Error: Exception: Quotation already converted"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QCOMPARE(env.query("SELECT id FROM transactions").size(), 0);
    }

    void deleteRemovesTheQuotation()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        QuotationsListScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.pending), "deleteQuotation"));
        visibleIn<QDialog>(screen)->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Quotation deleted."));
        QTRY_COMPARE(rowOf(screen, fx.pending), -1);
        // Both seeded lines belong to the deleted quotation, so an empty table shows that its
        // lines went with it.
        QCOMPARE(env.query("SELECT id FROM quotation_items").size(), 0);
    }

    void formTotalsAndSave()
    {
        // Must come before the form opens, since the form takes its default date from the clock.
        // The same date later picks out the saved row.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        QuotationFormScreen* form = openForm(stage);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("New Quotation"));
        auto* footer = form->findChild<TotalsFooter*>();
        QCOMPARE(footer->saveButton()->text(), QStringLiteral("SAVE QUOTATION"));
        // The footer reads Subtotal, Discount, Tax Amount.
        const auto lineOf = [footer](const char* figure) {
            // Finds the row holding a figure by its place in the footer's layout, so order can be
            // compared without relying on pixel positions.
            return footer->layout()->indexOf(footer->findChild<QLabel*>(figure)->parentWidget());
        };
        QVERIFY(lineOf("subtotal") < lineOf("chargesTotal"));
        QVERIFY(lineOf("chargesTotal") < lineOf("taxAmount"));
        QCOMPARE(form->findChild<DateField*>("validUntil")->shownValue(), QStringLiteral("Select Expiry Date"));
        QCOMPARE(form->findChild<DateField*>("selectedDate")->shownValue(), QStringLiteral("01/03/2026"));

        footer->saveButton()->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Please select a Customer"));
        QVERIFY(pick(form, form->findChild<PickBox*>("selectedAccountId"), "Select Customer", "Ramesh Traders"));
        QVERIFY(pick(form, form->findChild<PickBox*>("selectProduct"), "Select Product", "Pens"));
        QLineEdit* rate = form->findChild<ItemRowsEditor*>()->rateEdit(0);
        // Choosing the product fills the rate from its sale price of 250. The test then overwrites
        // it, and selectAll makes the typed digits replace the old text.
        QCOMPARE(rate->text(), QStringLiteral("250.00"));
        QCOMPARE(form->findChild<PickBox*>("selectProduct")->shownText(), QStringLiteral("Pens (Box)"));
        rate->selectAll();
        QTest::keyClicks(rate, "100");
        QLineEdit* qty = form->findChild<ItemRowsEditor*>()->qtyEdit(0);
        qty->selectAll();
        QTest::keyClicks(qty, "10");
        // 10 x 100 = 1000, plus 18 percent tax of 180, gives 1180.
        QCOMPARE(footer->grandTotalLabel()->text(), QStringLiteral("₹1180.00"));
        // isVisibleTo asks whether the label would show if the footer did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(!footer->chargesLabel()->isVisibleTo(footer));

        auto* value = form->findChild<QLineEdit*>("discountValueController");
        QVERIFY(value->isReadOnly());
        chooseDiscount(form, "Percentage");
        QVERIFY(!value->isReadOnly());
        value->selectAll();
        QTest::keyClicks(value, "150");
        // A discount of 150 percent is not capped: 1000 - 1500 + 180 = -320. Saving is what
        // refuses a total that is not above zero.
        QCOMPARE(form->state().totals.grandTotal.rupees(), -320.0);
        footer->saveButton()->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Grand total must be greater than zero."));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);

        value->selectAll();
        QTest::keyClicks(value, "10");
        QCOMPARE(footer->chargesLabel()->text(), QStringLiteral("- ₹100.00"));
        QVERIFY(footer->chargesLabel()->isVisibleTo(footer));
        // The tax stays at 180, worked out before the discount: 1000 - 100 + 180 = 1080. Taxing
        // the discounted 900 would give 1062.
        QCOMPARE(footer->grandTotalLabel()->text(), QStringLiteral("₹1080.00"));
        footer->saveButton()->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Quotation Saved Successfully!"));
        // The seeded quotations are dated 2026-01-05, so the date leaves only the new row, and the
        // LIKE checks that it was given a number starting with "QT-".
        const Rows saved = env.query("SELECT * FROM quotations WHERE quotation_no LIKE 'QT-%' AND date = '2026-03-01'");
        QCOMPARE(saved.size(), 1);
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), saved.first().value("id").toLongLong());
        QCOMPARE(saved.first().value("total_amount").toDouble(), 1080.0);
        // An expiry date that was never picked is stored as NULL, not as an empty string or
        // today's date.
        QVERIFY(saved.first().value("valid_until").isNull());
    }

    void discountNoneResetsTheValue()
    {
        QuotationFormScreenState s;
        // Applying empty data still leaves a first item line, which the next statement depends on.
        s.apply({}, false);
        s.items.first().productId = 1;
        s.typeQty(0, "10");
        s.typeRate(0, "100");
        s.setDiscountType("Fixed");
        s.typeDiscountValue("50");
        // No tax rate is set on the line, so the total is just 1000 - 50 = 950.
        QCOMPARE(s.totals.grandTotal.rupees(), 950.0);
        // Switching between Fixed and Percentage keeps the typed 50 and reads it anew, as 50
        // percent of 1000 = 500. Only "None" resets the value to 0.
        s.setDiscountType("Percentage");
        QCOMPARE(s.totals.discount.rupees(), 500.0);
        s.setDiscountType("None");
        QCOMPARE(s.discountValue, QStringLiteral("0"));
        QCOMPARE(s.totals.discount.rupees(), 0.0);
        // With type "None" a typed value has no effect, so even a negative one must not reach the
        // footer as a charge.
        s.typeDiscountValue("-50");
        QCOMPARE(s.footerTotals().chargesTotal.rupees(), 0.0);
    }

    void editLoadsTheStoredQuotation()
    {
        TestEnv env;
        Fixture fx(env);
        env.exec(QStringLiteral("UPDATE quotations SET valid_until = '2026-01-12', notes = 'Net 7' WHERE id = %1").arg(fx.pending));
        ScreenStage stage;
        QuotationFormScreen* form = openForm(stage, fx.pending);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("Edit Quotation"));
        const QuotationFormScreenState& s = form->state();
        QCOMPARE(s.quotationNo, QStringLiteral("QT-001"));
        QCOMPARE(s.selectedAccountName.value_or(""), QStringLiteral("Ramesh Traders"));
        QCOMPARE(s.discountType, QStringLiteral("Percentage"));
        QCOMPARE(s.items.size(), 2);
        QCOMPARE(s.items.at(1).productName.value_or(""), QStringLiteral("Unknown Product"));
        // The product row is missing, so the rate of 18 has to come from the stored line.
        QCOMPARE(s.items.at(1).gstRate, 18.0);
        QCOMPARE(s.totals.grandTotal.rupees(), 1080.0);
        QCOMPARE(form->findChild<DateField*>("validUntil")->shownValue(), QStringLiteral("12/01/2026"));
        QCOMPARE(form->findChild<QLineEdit*>("quoteNoController")->text(), QStringLiteral("QT-001"));
        form->findChild<TotalsFooter*>()->saveButton()->click();
        QTRY_VERIFY(stage.returned);
        // Saving without changes must write the line with the unknown product back exactly once,
        // neither dropped nor doubled.
        QCOMPARE(env.query("SELECT product_id FROM quotation_items WHERE product_id = 4242").size(), 1);
    }

    void registerReloadsOnlyAfterASave()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        QuotationsListScreen* screen = openRegister(stage);
        // Attached after the first load has finished, so it counts only later reloads.
        QSignalSpy loads(screen->frame(), &RegisterFrame::loadFinished);
        screen->findChild<QPushButton*>("newQuote")->click();
        auto* form = qobject_cast<QuotationFormScreen*>(stage.nav->top());
        QVERIFY(form);
        QSignalSpy ready(form, &QuotationFormScreen::ready);
        QTRY_COMPARE(ready.size(), 1);
        // Leaves the form without saving. settle then gives a reload the chance to run, so the
        // count of 0 means none was started.
        stage.nav->pop();
        settle();
        QCOMPARE(loads.size(), 0);
    }
};

QTEST_MAIN(TestQuotationScreens)
#include "tst_quotation_screens.moc"
