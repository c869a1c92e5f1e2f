/*
 * Qt tests that drive the returns register, the return note form and the form's state object
 * against a seeded database. A widget test builds a TestEnv, fills it through Fixture, and only
 * then pushes a screen on a ScreenStage, because the screen loads its rows from that data. Loading
 * is asynchronous, so openRegister and openForm wait for it before a test touches any widget.
 * Results are then checked on three levels: cell and label text, the screen's state, and the rows
 * left in the database.
 */
#include "support/pick_list.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/return_form_screen.h"
#include "views/sales/returns_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Seeds three return notes and one plain sale, so a register that lists three rows has left INV-9
// out. The credit note's total agrees with its lines: 2 x 500 = 1000, plus 18% tax of 180, gives
// 1180, and the line of the inactive product has rate 0 and adds nothing. The rows are inserted
// directly, so the balances of 5000 and the stock of 10 are plain starting figures which the notes
// have not moved.
struct Fixture {
    qint64 customer, supplier, rice, retired, credit, debit, orphan;
    explicit Fixture(TestEnv& env)
    {
        customer = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        supplier = env.insert("accounts", {{"name", "Kisan Mills"}, {"type", "Supplier"}, {"current_balance", 5000.0}});
        rice = env.insert("products", {{"name", "Rice"}, {"is_active", 1}, {"default_gst_rate", 18.0}, {"sale_price", 95.0}});
        retired = env.insert("products", {{"name", "Old Dal"}, {"is_active", 0}});
        env.insert("inventory", {{"product_id", rice}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 10.0}});
        // The notes share one date, so the date cannot decide their order; the register test
        // expects the last one inserted at row 0.
        auto note = [&env](const QVariant& account, const char* type, const char* no, double total) {
            return env.insert("transactions", {{"type", type}, {"account_id", account}, {"invoice_no", no},
                                               {"date", "2026-03-05"}, {"total_amount", total}, {"is_gst_bill", 1}});
        };
        credit = note(customer, "Sale_Return", "CRN-1", 1180.0);
        debit = note(supplier, "Purchase_Return", "DBN-2", 590.5);
        // No account has id 9999 and the number is empty, which makes this the row for both
        // fallback texts, "Unknown Party" and "DOC-XXXX".
        orphan = note(9999, "Sale_Return", "", 10.0);
        env.insert("transactions", {{"type", "Sale"}, {"account_id", customer}, {"invoice_no", "INV-9"}});
        env.insert("transaction_items", {{"transaction_id", credit}, {"product_id", rice}, {"quantity", 2.0}, {"rate", 500.0},
                                         {"gst_rate", 18.0}});
        env.insert("transaction_items", {{"transaction_id", credit}, {"product_id", retired}, {"quantity", 1.0}, {"rate", 0.0}});
    }
};

// QTRY_VERIFY leaves its function with a bare return on failure, which does not compile where a
// value is returned, so it sits in a void lambda called on the spot. After a timeout the failure
// is recorded, but the screen is still returned and the caller runs on.
ReturnsScreen* openRegister(ScreenStage& stage)
{
    auto* screen = stage.push<ReturnsScreen>();
    [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
    return screen;
}

// The spy is attached after the push, so it counts only a ready signal emitted later, from the
// event loop. Without an id the form opens as a new note; with an id and a kind it loads a stored
// one.
ReturnFormScreen* openForm(ScreenStage& stage, std::optional<qint64> id = std::nullopt,
                           std::optional<QString> kind = std::nullopt)
{
    auto* form = stage.push<ReturnFormScreen>(id, kind);
    QSignalSpy ready(form, &ReturnFormScreen::ready);
    [&] { QTRY_COMPARE(ready.size(), 1); }();
    return form;
}

// Takes the first row without a check, so the id must belong to an existing account.
double balance(TestEnv& env, qint64 id)
{
    return env.query("SELECT current_balance FROM accounts WHERE id = ?", {id}).first().value("current_balance").toDouble();
}

} // namespace

class TestReturnScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The last notice is shared by the whole process, and
    // a message left by an earlier test could otherwise satisfy a check here.
    void init() { Notice::resetLast(); }

    void registerListsNotesWithChips()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnsScreen* screen = openRegister(stage);
        QCOMPARE(screen->findChild<CustomAppBar*>()->title(), QStringLiteral("Returns (Dr/Cr Notes)"));
        QCOMPARE(screen->frame()->rows().shown().size(), 3);
        // Rows are looked up by note id, and rowOf gives -1 when the note is not listed.
        QCOMPARE(rowOf(screen, fx.orphan), 0);
        const int credit = rowOf(screen, fx.credit);
        QCOMPARE(cellText(screen->frame(), credit, 0), QStringLiteral("CRN-1|2026-03-05"));
        QCOMPARE(cellText(screen->frame(), credit, 1), QStringLiteral("Ramesh Traders"));
        QCOMPARE(cellText(screen->frame(), credit, 2), QStringLiteral("₹1180.0"));
        QCOMPARE(cellText(screen->frame(), credit, 3), QStringLiteral("CREDIT NOTE (CN)"));
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.debit), 3), QStringLiteral("DEBIT NOTE (DN)"));
        QCOMPARE(cellText(screen->frame(), rowOf(screen, fx.debit), 2), QStringLiteral("₹590.5"));
        QCOMPARE(cellText(screen->frame(), 0, 0), QStringLiteral("DOC-XXXX|2026-03-05"));
        QCOMPARE(cellText(screen->frame(), 0, 1), QStringLiteral("Unknown Party"));
    }

    // The search covers the stored type, the number and the party name, ignoring case. "return" is
    // part of both Sale_Return and Purchase_Return, so it finds all three notes, while "credit"
    // appears only in the chip text, which is not searched.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("return finds every note") << "return" << 3;
        QTest::newRow("purchase finds debit notes") << "purchase" << 1;
        QTest::newRow("credit finds none by chip") << "credit" << 0;
        QTest::newRow("number") << "dbn" << 1;
        QTest::newRow("party") << "RAMESH" << 1;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnsScreen* screen = openRegister(stage);
        screen->frame()->searchField()->setText(text);
        screen->frame()->applySearch();
        QTRY_COMPARE(screen->frame()->rows().shown().size(), count);
    }

    void printHandsTheNoteKind_data()
    {
        QTest::addColumn<bool>("debit");
        QTest::addColumn<QString>("kind");
        QTest::newRow("credit") << false << "sale_return";
        QTest::newRow("debit") << true << "purchase_return";
    }
    // The print screen must receive the type in lower case, although the table stores it as
    // Sale_Return or Purchase_Return.
    void printHandsTheNoteKind()
    {
        QFETCH(bool, debit);
        QFETCH(QString, kind);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnsScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, debit ? fx.debit : fx.credit), "printNote"));
        // The cast gives null if another screen is on top, so the check below also proves that the
        // push happened within the click.
        auto* print = qobject_cast<PrintDocumentScreen*>(stage.nav->top());
        QVERIFY(print);
        QCOMPARE(print->state().docType, kind);
        QCOMPARE(print->state().docId, debit ? fx.debit : fx.credit);
    }

    // Deleting a note has to undo what the note did to the account and the stock, and remove its
    // lines as well. The cancel path comes first, since it must leave the note in place for the
    // second attempt.
    void deleteAsksThenRestores()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnsScreen* screen = openRegister(stage);
        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.credit), "deleteNote"));
        auto* confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>("cancel")->click();
        settle();
        QCOMPARE(env.query("SELECT id FROM transactions WHERE id = ?", {fx.credit}).size(), 1);

        QVERIFY(clickAction(screen->frame(), rowOf(screen, fx.credit), "deleteNote"));
        // The dialog is looked up again because the second click opens a new one; the earlier
        // pointer belongs to the cancelled dialog.
        confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm->findChild<QLabel*>() != nullptr);
        confirm->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Note deleted successfully"));
        QTRY_COMPARE(rowOf(screen, fx.credit), -1);
        // A credit note lowers what the customer owes and brings goods back, so its removal goes
        // the other way: 5000 + 1180 = 6180, and 10 - 2 = 8 in stock.
        QCOMPARE(balance(env, fx.customer), 6180.0);
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.rice}).first().value("quantity").toDouble(), 8.0);
        QCOMPARE(env.query("SELECT id FROM transaction_items WHERE transaction_id = ?", {fx.credit}).size(), 0);
    }

    void newFormStartsWithOneEmptyRow()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnFormScreen* form = openForm(stage);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("New Dr/Cr Note"));
        const ReturnFormScreenState& s = form->state();
        // The starting row has quantity 1 but rate 0, so the total is zero until a rate is typed.
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items.first().qty, QStringLiteral("1"));
        QCOMPARE(s.items.first().rate, QStringLiteral("0"));
        QCOMPARE(s.totals.grandTotal.rupees(), 0.0);
        QCOMPARE(s.returnType, QStringLiteral("Sale_Return"));
        QCOMPARE(s.products.size(), 1); // active products only
        auto* type = form->findChild<QComboBox*>("returnType");
        QCOMPARE(type->itemText(0), QStringLiteral("Sales Return (Credit Note)"));
        QCOMPARE(type->itemText(1), QStringLiteral("Purchase Return (Debit Note)"));
        QCOMPARE(form->findChild<TotalsFooter*>()->saveButton()->text(), QStringLiteral("SAVE NOTE"));
    }

    // Works on the state object alone, without widgets or a database, so each call recalculates
    // the totals at once and nothing has to be waited for.
    void gstSwitchAndProductChoice()
    {
        ReturnFormScreenState s;
        ReturnFormScreenState::Loaded l;
        l.products = {Row{{"id", 7}, {"name", "Rice"}, {"default_gst_rate", 18.0}, {"sale_price", 95.0}}};
        s.apply(l, false);
        s.chooseProduct(0, 7, "Rice", l.products.first());
        QCOMPARE(s.items.first().gstRate, 18.0);
        QCOMPARE(s.items.first().rate, QStringLiteral("0")); // the rate is never filled
        s.typeQty(0, "2");
        s.typeRate(0, "500");
        // 2 x 500 = 1000 while the note is not a GST note; the product's 18% is already held by
        // the line but not charged. Switching GST on adds 180, and switching it off again drops
        // the tax while the line keeps its rate.
        QCOMPARE(s.totals.grandTotal.rupees(), 1000.0);
        s.setGstNote(true);
        QCOMPARE(s.totals.taxAmount.rupees(), 180.0);
        QCOMPARE(s.totals.grandTotal.rupees(), 1180.0);
        s.setReturnType("Purchase_Return");
        QCOMPARE(s.totals.grandTotal.rupees(), 1180.0);
        s.setGstNote(false);
        QCOMPARE(s.totals.grandTotal.rupees(), 1000.0);
        QCOMPARE(s.items.first().gstRate, 18.0);
        // Text that is not a number counts as zero in the total.
        s.typeQty(0, "abc");
        QCOMPARE(s.totals.grandTotal.rupees(), 0.0);
        // Removing the only row leaves the list empty. The party is checked before the products,
        // so the product message appears only after chooseParty.
        s.removeItemRow(0);
        QCOMPARE(s.validationMessage(), QStringLiteral("Please select a Party"));
        s.chooseParty(3, "Ramesh");
        QCOMPARE(s.validationMessage(), QStringLiteral("Please add at least one product"));
    }

    void savingACreditNoteFromTheForm()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnFormScreen* form = openForm(stage);
        auto* footer = form->findChild<TotalsFooter*>();
        footer->saveButton()->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Please select a Party"));

        QVERIFY(pick(form, form->findChild<PickBox*>("selectedAccountId"), "Select Party", "Ramesh Traders"));
        QVERIFY(pick(form, form->findChild<PickBox*>("selectProduct"), "Select Product", "Rice"));
        QCOMPARE(form->state().items.first().gstRate, 18.0);
        QLineEdit* qty = form->findChild<ItemRowsEditor*>()->qtyEdit(0);
        QLineEdit* rate = form->findChild<ItemRowsEditor*>()->rateEdit(0);
        // Selecting everything first makes the typed digits replace the default "1" instead of
        // being added to it.
        qty->selectAll();
        QTest::keyClicks(qty, "2");
        rate->selectAll();
        QTest::keyClicks(rate, "500");
        // GST is switched on after the figures are typed, so this also checks that the switch
        // itself refreshes the footer: 1000 + 180 = 1180.
        form->findChild<QCheckBox*>("isGstNote")->setChecked(true);
        QCOMPARE(footer->grandTotalLabel()->text(), QStringLiteral("₹1180.00"));
        QVERIFY(footer->taxLabel()->isVisibleTo(footer));
        footer->saveButton()->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QStringLiteral("Return Note Saved!"));
        // Saving moves the figures opposite to a delete: 5000 - 1180 = 3820 owed, and 10 + 2 = 12
        // in stock.
        QCOMPARE(balance(env, fx.customer), 3820.0);
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.rice}).first().value("quantity").toDouble(), 12.0);
    }

    void editLoadsTheStoredNote()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        ReturnFormScreen* form = openForm(stage, fx.credit, QStringLiteral("sale_return"));
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QStringLiteral("Edit Dr/Cr Note"));
        const ReturnFormScreenState& s = form->state();
        QCOMPARE(s.selectedAccountName.value_or(""), QStringLiteral("Ramesh Traders"));
        QCOMPARE(s.docNo, QStringLiteral("CRN-1"));
        QCOMPARE(s.items.size(), 2);
        // The second line's product is inactive and so absent from the loaded products. Its name
        // falls back to a placeholder, but its id must survive, or saving the edited note would
        // lose the link.
        QCOMPARE(s.items.at(1).productName.value_or(""), QStringLiteral("Unknown Product"));
        QCOMPARE(s.items.at(1).productId.value_or(0), fx.retired);
        QCOMPARE(form->findChild<QLineEdit*>("docNoController")->text(), QStringLiteral("CRN-1"));
        QCOMPARE(form->findChild<DateField*>()->date(), QDate(2026, 3, 5));
        QVERIFY(form->findChild<QCheckBox*>("isGstNote")->isChecked());
        QCOMPARE(s.totals.grandTotal.rupees(), 1180.0);
    }

    void editOfAGonePartyKeepsItsId()
    {
        TestEnv env;
        Fixture fx(env);
        // The fixture gives this note no lines, so one is added before the form loads it.
        env.insert("transaction_items", {{"transaction_id", fx.orphan}, {"product_id", fx.rice}, {"quantity", 1.0}, {"rate", 10.0}});
        ScreenStage stage;
        ReturnFormScreen* form = openForm(stage, fx.orphan, QStringLiteral("sale_return"));
        QCOMPARE(form->findChild<PickBox*>("selectedAccountId")->shownText(), QStringLiteral("Select Party *"));
        // The picker shows its empty prompt because no name can be found, yet the entry built for
        // saving still carries 9999.
        QCOMPARE(form->state().entry(fx.orphan).accountId.toLongLong(), 9999);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for the
// slots to be found and run.
QTEST_MAIN(TestReturnScreens)
#include "tst_return_screens.moc"
