/*
 * Tests the order and delivery challan forms and their registers, partly on the bare state objects
 * and partly through the widgets on a ScreenStage. The state tests need no database and cover line
 * totals, rates and status colours. The screen tests seed a TestEnv through Fixture before pushing
 * a screen, wait until loading ends, then type, click and compare notices, widgets and tables.
 * Several of them take a snapshot of stock and balances first and compare it at the end, since
 * orders and challans must move neither goods nor money.
 */
#include "ui/theme.h"
#include "services/clock.h"
#include "support/pick_list.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/challan_form_screen.h"
#include "views/sales/challans_screen.h"
#include "views/sales/order_form_screen.h"
#include "views/sales/orders_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Gives the first child with that object name, or null when there is none, and callers use the
// result unchecked. Item rows repeat their names, so a given row is reached through findChildren
// and an index instead.
template <typename T>
T* field(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Replaces the whole text with real key presses. Unlike setText, these raise textEdited, so the
// form reacts as it does to a user.
void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Needs the confirmation dialog to be open already. If it isn't, QVERIFY records the failure and
// leaves just this helper, and the calling test goes on.
void confirmDelete(QWidget* screen)
{
    auto* confirm = visibleIn<QDialog>(screen);
    QVERIFY(confirm);
    confirm->findChild<QPushButton*>("delete")->click();
}

// Seeds a customer, a supplier, an active product with stock and an inactive one without. The two
// balances differ, so a change to either shows up in untouched().
struct Fixture {
    qint64 ramesh, mills, rice, urea;
    explicit Fixture(TestEnv& env)
    {
        ramesh = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        mills = env.insert("accounts", {{"name", "Kisan Mills"}, {"type", "Supplier"}, {"current_balance", 200.0}});
        rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"sale_price", 120.0}, {"purchase_price", 90.0},
                                       {"is_active", 1}});
        // Carries a text where a price is expected and is inactive, which makes it the awkward
        // case for a product pick.
        urea = env.insert("products", {{"name", "Urea"}, {"unit", "Bag"}, {"sale_price", "on request"}, {"is_active", 0}});
        env.insert("inventory", {{"product_id", rice}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 100.0}});
    }
    // Joins stock quantities and then account balances into one string, sorted by id so that two
    // calls can be compared. Call it once before the action and once after; equal strings mean
    // that none of these figures moved.
    QString untouched(TestEnv& env)
    {
        QStringList parts;
        for (const Row& r : env.query("SELECT quantity FROM inventory ORDER BY id"))
            parts << r.value("quantity").toString();
        for (const Row& r : env.query("SELECT current_balance FROM accounts ORDER BY id"))
            parts << r.value("current_balance").toString();
        return parts.join(',');
    }
};

// Lines typed into an order or challan state: the total is the one the save
// stores (each line to the paisa), and a blank later row is refused.
template <typename State>
void checkTypedLines()
{
    // Runs the same steps on whichever state type is given, so both must offer the same methods
    // and messages.
    State s;
    s.addItemRow();
    s.chooseParty(7, "Kisan Mills");
    // The product row holds no price, so the rate has to come from typeRate below.
    s.chooseProduct(0, 5, "Basmati", Row{{"name", "Basmati"}});
    s.typeQty(0, "2.5");
    s.typeRate(0, "33.33");
    QCOMPARE(s.totals.grandTotal.rupees(), 83.33); // 83.325 to the paisa
    QVERIFY(s.validationMessage().isEmpty());
    // A second row with a quantity but no product makes the state invalid. Removing it must bring
    // back both the valid state and the earlier total.
    s.addItemRow();
    s.typeQty(1, "1");
    QCOMPARE(s.validationMessage(), QString("Please select a product on every item row."));
    s.removeItemRow(1);
    QVERIFY(s.validationMessage().isEmpty());
    QCOMPARE(s.totals.grandTotal.rupees(), 83.33);
}
} // namespace

class TestOrderChallanScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a notice from an earlier one can't satisfy a
    // comparison.
    void init() { Notice::resetLast(); }

    void typedLines_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("order") << true;
        QTest::newRow("challan") << false;
    }
    void typedLines()
    {
        QFETCH(bool, order);
        // A template argument has to be known at compile time, so the data row can only choose
        // between two ready instances.
        if (order)
            checkTypedLines<OrderFormScreenState>();
        else
            checkTypedLines<ChallanFormScreenState>();
    }

    // The rate a product pick puts on an order line, by the product's price.
    void orderPickRate_data()
    {
        // The type decides whether the price is stored as sale_price or purchase_price. A positive
        // number becomes a rate with two decimals, and other values follow the cases below.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("rate");
        QTest::newRow("sale price") << "Sale" << QVariant(120.0) << "120.00";
        QTest::newRow("purchase price") << "Purchase" << QVariant(95.5) << "95.50";
        // A zero is not given two decimals: it stays 0.0, not 0.00.
        QTest::newRow("zero as stored") << "Sale" << QVariant(0.0) << "0.0";
        // Text is taken over as the rate with its outer spaces removed, even though it is no
        // number.
        QTest::newRow("text as stored") << "Sale" << QVariant(" on request ") << "on request";
        QTest::newRow("blank keeps rate") << "Sale" << QVariant("  ") << "7";
        // An invalid QVariant means that the price key is left out of the product row altogether.
        QTest::newRow("absent keeps rate") << "Sale" << QVariant() << "7";
    }
    void orderPickRate()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, price);
        QFETCH(QString, rate);
        OrderFormScreenState s;
        s.orderType = type;
        s.addItemRow();
        // Puts a known rate in place first, so that a pick which keeps the rate can be told from
        // one which clears it.
        s.typeRate(0, "7");
        Row product{{"name", "Basmati"}, {"unit", "Kg"}};
        if (price.isValid())
            product.insert(type == "Sale" ? "sale_price" : "purchase_price", price);
        s.chooseProduct(0, 5, "Basmati", product);
        QCOMPARE(s.items.first().rate, rate);
        QCOMPARE(s.items.first().productText(), QString("Basmati (Kg)"));
        // The total equals the bare rate because no quantity was typed and a new order line counts
        // as 1.
        QCOMPARE(s.totals.grandTotal.rupees(), s.items.first().rateValue());
    }

    // Walks through the refusals in the order the form reports them, party, products, rate, then
    // product on each row, before one save succeeds.
    void orderFormSavesThroughTheScreen()
    {
        TestEnv env;
        Fixture fx(env);
        const QString before = fx.untouched(env);
        ScreenStage stage;
        auto* form = stage.push<OrderFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QString("New Order"));
        QCOMPARE(field<QPushButton>(form, "saveOrder")->text(), QString("SAVE ORDER"));
        field<QPushButton>(form, "saveOrder")->click();
        QCOMPARE(Notice::last().text, QString("Please select a Party"));
        // The pick-lists' search hint.
        field<PickBox>(form, "selectedAccountId")->click();
        auto* parties = visibleIn<SearchableListModal>(form);
        QVERIFY(parties);
        QCOMPARE(parties->options().searchHint, QString("Search..."));
        // The list may sit inside a dialog or be one itself, so the search starts at the list and
        // climbs through its parents. Rejecting the dialog closes it without a choice.
        for (QWidget* w = parties; w; w = w->parentWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
                break;
            }
        }
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Party", "Kisan Mills"));
        // A party is chosen by now, but the form's row still has no product.
        field<QPushButton>(form, "saveOrder")->click();
        QCOMPARE(Notice::last().text, QString("Please add at least one product"));

        auto* typeBox = field<QComboBox>(form, "orderType");
        // setCurrentIndex does not raise activated, which Qt keeps for choices by the user, so the
        // signal is sent by hand. The type must change before the product is picked, as it decides
        // the price: 90 for a purchase, 120 for a sale.
        typeBox->setCurrentIndex(typeBox->findData("Purchase"));
        emit typeBox->activated(typeBox->currentIndex());
        QVERIFY(pick(form, field<PickBox>(form, "selectProduct"), "Select Product", "Basmati"));
        QCOMPARE(form->findChild<QLineEdit*>("rateCtrl")->text(), QString("90.00"));
        type(form->findChild<QLineEdit*>("qtyCtrl"), "3");
        // 3 x 90 is 270. The second row added next has the rate abc and must add nothing to that.
        QCOMPARE(field<QLabel>(form, "grandTotal")->text(), QString("₹270.00"));
        field<QPushButton>(form, "addItem")->click();
        type(form->findChildren<QLineEdit*>("qtyCtrl").at(1), "2");
        type(form->findChildren<QLineEdit*>("rateCtrl").at(1), "abc");
        QCOMPARE(field<QLabel>(form, "grandTotal")->text(), QString("₹270.00"));
        // Letters are no rate: refused first.
        field<QPushButton>(form, "saveOrder")->click();
        QTRY_COMPARE(Notice::last().text, QString("Enter a valid rate"));
        QLineEdit* badRate = form->findChildren<QLineEdit*>("rateCtrl").at(1);
        // Emptying the field gets past the rate check, so the next refusal is about the lacking
        // product.
        badRate->selectAll();
        QTest::keyClick(badRate, Qt::Key_Backspace);
        // A row without a product is refused, never stored as a blank line.
        field<QPushButton>(form, "saveOrder")->click();
        QTRY_COMPARE(Notice::last().text, QString("Please select a product on every item row."));
        QVERIFY(!stage.returned);
        // None of the refused saves may have left an order behind.
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM orders").first().value("n").toInt(), 0);
        // Index 1 is the row without a product; the Basmati row at index 0 stays and can be saved.
        form->findChildren<QToolButton*>("removeItem").at(1)->click();
        field<QPushButton>(form, "saveOrder")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Order Saved Successfully!"));
        const Rows orders = env.query("SELECT * FROM orders");
        QCOMPARE(orders.size(), 1);
        // The form hands the new id back to the screen below. If there is none, value_or gives 0
        // and the comparison fails.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), orders.first().value("id").toLongLong());
        QCOMPARE(orders.first().value("type").toString(), QString("Purchase"));
        QCOMPARE(orders.first().value("account_id").toLongLong(), fx.mills);
        QCOMPARE(orders.first().value("total_amount").toDouble(), 270.0);
        const Rows lines = env.query("SELECT * FROM order_items ORDER BY id");
        QCOMPARE(lines.size(), 1);
        // Even a purchase order leaves stock and the supplier's balance alone.
        QCOMPARE(fx.untouched(env), before);
    }

    void orderFormOpensStoredOrder()
    {
        TestEnv env;
        Fixture fx(env);
        // No account has the id 999, so the order points at a party that can't be found.
        const qint64 id = env.insert("orders", {{"account_id", 999}, {"type", "Sale"}, {"status", "Completed"},
                                                {"order_no", "SO-1"}, {"date", "2026-03-05"}, {"total_amount", 10.0}});
        env.insert("order_items", {{"order_id", id}, {"product_id", fx.rice}, {"quantity", 2.0}, {"rate", 5.0}});
        // A stored line without a product must still open, shown as Unknown Product. Its rate of 0
        // adds nothing, so the total stays at 2 x 5 = 10.
        env.insert("order_items", {{"order_id", id}, {"product_id", QVariant()}, {"quantity", 1.0}, {"rate", 0.0}});
        ScreenStage stage;
        auto* form = stage.push<OrderFormScreen>(id);
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QString("Edit Order"));
        // The party is gone: the placeholder shows while its id stays set.
        QCOMPARE(field<PickBox>(form, "selectedAccountId")->shownText(), QString("Select Party *"));
        QCOMPARE(form->state().selectedAccountId, std::optional<qint64>(999));
        QCOMPARE(field<QComboBox>(form, "status")->currentText(), QString("Completed"));
        QCOMPARE(field<DateField>(form, "selectedDate")->date(), QDate(2026, 3, 5));
        const auto tiles = form->findChildren<PickBox*>("selectProduct");
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0)->shownText(), QString("Basmati (Kg)"));
        QCOMPARE(tiles.at(1)->shownText(), QString("Unknown Product"));
        QCOMPARE(form->findChildren<QLineEdit*>("qtyCtrl").at(0)->text(), QString("2.0"));
        QCOMPARE(field<QLabel>(form, "grandTotal")->text(), QString("₹10.00"));
    }

    void ordersRegisterShowsAndDeletes()
    {
        TestEnv env;
        Fixture fx(env);
        const qint64 so = env.insert("orders", {{"account_id", fx.ramesh}, {"type", "Sale"}, {"status", "Pending"},
                                                {"order_no", "ORD-1"}, {"date", "2026-03-05"}, {"total_amount", 1500.0}});
        // Has no date and an unknown party, so the register must show its fallback texts. Being
        // inserted last, it is expected in row 0, with the sales order in row 1.
        const qint64 po = env.insert("orders", {{"account_id", 999}, {"type", "Purchase"}, {"status", "Completed"},
                                                {"order_no", "ORD-2"}, {"total_amount", 1180.0}});
        env.insert("order_items", {{"order_id", so}, {"product_id", fx.rice}, {"quantity", 1.0}});
        const QString before = fx.untouched(env);
        ScreenStage stage;
        auto* screen = stage.push<OrdersScreen>();
        QTRY_VERIFY(!screen->frame()->isLoading());
        RegisterFrame* f = screen->frame();
        QCOMPARE(f->rows().shown().size(), 2);
        QCOMPARE(f->rows().shown().first().value("id").toLongLong(), po);
        QCOMPARE(cellText(f, 0, 0), QString("PO: ORD-2|Unknown Date"));
        QCOMPARE(cellText(f, 0, 1), QString("Unknown Party"));
        QCOMPARE(cellText(f, 0, 2), QString("₹1180.0"));
        QCOMPARE(cellText(f, 0, 3), QString("COMPLETED"));
        QCOMPARE(f->model()->cell(0, 3).chipColor, Brand::emerald);
        QCOMPARE(cellText(f, 1, 0), QString("SO: ORD-1|2026-03-05"));
        QCOMPARE(cellText(f, 1, 2), QString("₹1500.0"));
        QCOMPARE(f->model()->cell(1, 3).chipColor, Brand::orange);

        // The search matches the stored type Sale. SO finds nothing, because that prefix is put
        // before the number for display and is not searched.
        f->searchField()->setText("sale");
        QTRY_COMPARE(f->rows().shown().size(), 1);
        f->searchField()->setText("SO");
        QTRY_COMPARE(f->rows().shown().size(), 0);
        f->searchField()->clear();
        // Both rows must be back before row 1 is clicked below.
        QTRY_COMPARE(f->rows().shown().size(), 2);

        QVERIFY(clickAction(f, 1, "deleteOrder"));
        confirmDelete(screen);
        QTRY_COMPARE(Notice::last().text, QString("Order deleted successfully"));
        QTRY_COMPARE(f->rows().shown().size(), 1);
        // The deleted order was the only one with an item, so no item may remain.
        QCOMPARE(env.query("SELECT id FROM order_items").size(), 0);
        QCOMPARE(fx.untouched(env), before);
    }

    // The words are matched regardless of case. Completed is green just for orders and Delivered
    // just for challans; an unknown status gets the same orange as Pending.
    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("order");
        QTest::addColumn<QColor>("challan");
        QTest::newRow("pending") << "Pending" << Brand::orange << Brand::orange;
        QTest::newRow("completed") << "COMPLETED" << Brand::emerald << Brand::orange;
        QTest::newRow("delivered") << "delivered" << Brand::orange << Brand::emerald;
        QTest::newRow("cancelled") << "Cancelled" << Brand::red << Brand::red;
        QTest::newRow("other") << "On hold" << Brand::orange << Brand::orange;
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(QColor, order);
        QFETCH(QColor, challan);
        QCOMPARE(OrdersScreenState::getStatusColor(status), order);
        QCOMPARE(ChallansScreenState::getStatusColor(status), challan);
    }

    // Follows one challan from an empty form to its stored rows, checking layout and amounts on
    // the way. The values typed in between are set back to 4 x 250 before saving.
    void challanFormSavesThroughTheScreen()
    {
        TestEnv env;
        Fixture fx(env);
        const QString before = fx.untouched(env);
        ScreenStage stage;
        auto* form = stage.push<ChallanFormScreen>();
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QString("New Delivery Challan"));
        // SAVE CHALLAN in the dark green.
        auto* save = field<QPushButton>(form, "saveChallan");
        // The button has to be on screen before its picture is taken.
        QTRY_VERIFY(save->isVisible());
        const QImage button = save->grab().toImage();
        // Samples a point 12 pixels from the left edge at half height, to meet the button's
        // background and not its label.
        QCOMPARE(button.pixelColor(12, button.height() / 2).rgb(), QColor(Brand::greenDark).rgb());
        // No heading over no lines.
        form->findChildren<QToolButton*>("removeItem").at(0)->click();
        // A new form starts with one row, so removing it leaves none. The row added next is the
        // one the rest of the test works with.
        QTRY_COMPARE(form->findChildren<PickBox*>("selectProduct").size(), 0);
        QVERIFY(!field<QWidget>(form, "itemLinesHeading")->isVisible());
        field<QPushButton>(form, "addItem")->click();
        QTRY_COMPARE(form->findChildren<PickBox*>("selectProduct").size(), 1);
        field<QPushButton>(form, "saveChallan")->click();
        QCOMPARE(Notice::last().text, QString("Please select a Party"));
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Party", "Ramesh Traders"));
        // Inactive products are offered too, and a pick leaves the rate as typed.
        QVERIFY(pick(form, field<PickBox>(form, "selectProduct"), "Select Product", "Urea"));
        QCOMPARE(form->findChild<QLineEdit*>("rateCtrl")->text(), QString("0"));
        // One line per item under the heading line; the amount follows the typing and is read-only.
        auto* heading = field<QWidget>(form, "itemLinesHeading");
        QVERIFY(heading->isVisible());
        QStringList words;
        for (QLabel* word : heading->findChildren<QLabel*>())
            words << word->text();
        QCOMPARE(words, QStringList({"Product", "Qty", "Rate (₹)", "Amount (₹)"}));
        auto* amount = field<QLabel>(form, "lineAmount");
        QCOMPARE(amount->text(), QString("0.00"));
        type(form->findChild<QLineEdit*>("qtyCtrl"), "4");
        // The rate is still 0, so 4 pieces amount to nothing yet.
        QCOMPARE(amount->text(), QString("0.00"));
        type(form->findChild<QLineEdit*>("rateCtrl"), "250");
        QCOMPARE(amount->text(), QString("1000.00"));
        QCOMPARE(field<QLabel>(form, "grandTotal")->text(), QString("₹1000.00"));
        // The line shows what the total counts: 2.5 x 33.33 is 83.325, so 83.33.
        type(form->findChild<QLineEdit*>("qtyCtrl"), "2.5");
        type(form->findChild<QLineEdit*>("rateCtrl"), "33.33");
        QCOMPARE(amount->text(), QString("83.33"));
        QCOMPARE(field<QLabel>(form, "grandTotal")->text(), QString("₹83.33"));
        type(form->findChild<QLineEdit*>("qtyCtrl"), "inf");
        QCOMPARE(amount->text(), QString("Invalid amount"));
        type(form->findChild<QLineEdit*>("qtyCtrl"), "4");
        type(form->findChild<QLineEdit*>("rateCtrl"), "250");
        // "Add Item" stands at the right of the card's heading, above the lines.
        auto* add = field<QPushButton>(form, "addItem");
        // Both positions are converted to the form's coordinates, since the two widgets may have
        // different parents.
        const QPoint addAt = add->mapTo(form, QPoint(0, 0));
        const QPoint headingAt = heading->mapTo(form, QPoint(0, 0));
        QVERIFY(addAt.y() < headingAt.y());
        // Compares right edges: the button may end up to 40 pixels short of the heading's end.
        QVERIFY(addAt.x() + add->width() >= headingAt.x() + heading->width() - 40);
        add->click();
        QTRY_COMPARE(form->findChildren<QLabel*>("lineAmount").size(), 2);
        // Adding a row must not disturb the amount already worked out in the first.
        QCOMPARE(form->findChildren<QLabel*>("lineAmount").at(0)->text(), QString("1000.00"));
        form->findChildren<QToolButton*>("removeItem").at(1)->click();
        QTRY_COMPARE(form->findChildren<QLabel*>("lineAmount").size(), 1);
        type(field<QLineEdit>(form, "vehicleNoController"), "HR 05 AB 1234");
        field<QPushButton>(form, "saveChallan")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Challan Saved Successfully!"));
        const Rows challans = env.query("SELECT * FROM challans");
        QCOMPARE(challans.size(), 1);
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), challans.first().value("id").toLongLong());
        QCOMPARE(challans.first().value("challan_no").toString(), QString());
        // A null QString equals an empty one, so the comparison above can't see the difference;
        // this line rules out NULL in the column.
        QVERIFY(!challans.first().value("challan_no").isNull());
        QCOMPARE(challans.first().value("vehicle_no").toString(), QString("HR 05 AB 1234"));
        QCOMPARE(challans.first().value("total_amount").toDouble(), 1000.0);
        QCOMPARE(env.query("SELECT * FROM challan_items").size(), 1);
        QCOMPARE(fx.untouched(env), before);
    }

    // Opens a challan without a party and with two lines, removes one line and saves. It depends
    // on the newest line being shown first.
    void challanEditRemovesALine()
    {
        TestEnv env;
        Fixture fx(env);
        const qint64 id = env.insert("challans", {{"account_id", QVariant()}, {"challan_no", "DC-1"}, {"invoice_no", "DC-1"},
                                                  {"status", "Pending"}, {"date", "2026-03-05"}});
        // 2 x 10 gives 20, which is this line's amount and, once the other line is gone, the
        // challan's total.
        const qint64 older = env.insert("challan_items", {{"challan_id", id}, {"product_id", fx.rice}, {"quantity", 2.0}, {"rate", 10.0}});
        env.insert("challan_items", {{"challan_id", id}, {"product_id", fx.urea}});
        ScreenStage stage;
        auto* form = stage.push<ChallanFormScreen>(id);
        QTRY_VERIFY(!form->state().isLoading);
        QCOMPARE(field<PickBox>(form, "selectedAccountId")->shownText(), QString("Unknown Party"));
        QCOMPARE(field<QLineEdit>(form, "challanNoController")->text(), QString("DC-1"));
        const auto tiles = form->findChildren<PickBox*>("selectProduct");
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0)->shownText(), QString("Urea")); // newest first
        QCOMPARE(form->findChildren<QLineEdit*>("qtyCtrl").at(0)->text(), QString("0.0")); // schema default
        QCOMPARE(form->findChildren<QLabel*>("lineAmount").at(1)->text(), QString("20.00"));
        field<QPushButton>(form, "saveChallan")->click();
        QCOMPARE(Notice::last().text, QString("Please select a Party"));
        QVERIFY(pick(form, field<PickBox>(form, "selectedAccountId"), "Select Party", "Ramesh Traders"));
        // Index 0 is Urea, the line stored last, so the Basmati line remains.
        form->findChildren<QToolButton*>("removeItem").at(0)->click();
        QTRY_COMPARE(form->findChildren<PickBox*>("selectProduct").size(), 1);
        field<QPushButton>(form, "saveChallan")->click();
        QTRY_VERIFY(stage.returned);
        const Rows lines = env.query("SELECT * FROM challan_items");
        QCOMPARE(lines.size(), 1);
        // The remaining line must keep the id it was stored under.
        QCOMPARE(lines.first().value("id").toLongLong(), older);
        QCOMPARE(env.query("SELECT total_amount FROM challans").first().value("total_amount").toDouble(), 20.0);
    }

    void challanSaveOfVanishedChallanShowsError()
    {
        TestEnv env;
        Fixture fx(env);
        const qint64 id = env.insert("challans", {{"account_id", fx.ramesh}, {"challan_no", "DC-1"}});
        env.insert("challan_items", {{"challan_id", id}, {"product_id", fx.rice}, {"quantity", 1.0}, {"rate", 1.0}});
        ScreenStage stage;
        auto* form = stage.push<ChallanFormScreen>(id);
        QTRY_VERIFY(!form->state().isLoading);
        // Deletes the challan while its form is open, so the save finds no document to update.
        env.exec("DELETE FROM challans");
        field<QPushButton>(form, "saveChallan")->click();
        QTRY_COMPARE(Notice::last().text, QString("Error: Exception: Document not found"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // After the error the form stays open and its button can be pressed again, so what was
        // typed is not lost.
        QVERIFY(!stage.returned);
        QVERIFY(field<QPushButton>(form, "saveChallan")->isEnabled());
    }

    void challansRegisterShowsPrintsAndDeletes()
    {
        TestEnv env;
        Fixture fx(env);
        const qint64 a = env.insert("challans", {{"account_id", fx.ramesh}, {"challan_no", "DC-1"}, {"status", "Delivered"},
                                                 {"date", "2026-03-05"}, {"total_amount", 1180.0}, {"vehicle_no", "HR55"}});
        // Has no status, date or items and an unknown party. It shows as PENDING and, inserted
        // last, takes row 0, which puts DC-1 in row 1.
        const qint64 b = env.insert("challans", {{"account_id", 999}, {"challan_no", ""}, {"invoice_no", ""}});
        env.insert("challan_items", {{"challan_id", a}, {"product_id", fx.rice}, {"quantity", 1.0}});
        ScreenStage stage;
        auto* screen = stage.push<ChallansScreen>();
        QTRY_VERIFY(!screen->frame()->isLoading());
        RegisterFrame* f = screen->frame();
        QCOMPARE(f->rows().shown().first().value("id").toLongLong(), b);
        QCOMPARE(cellText(f, 0, 0), QString("-"));
        QCOMPARE(cellText(f, 0, 1), QString());
        QCOMPARE(cellText(f, 0, 2), QString("Unknown Party"));
        QCOMPARE(cellText(f, 0, 3), QString("PENDING"));
        QCOMPARE(cellText(f, 1, 1), QString("DC-1"));
        QCOMPARE(cellText(f, 1, 3), QString("DELIVERED"));
        QCOMPARE(cellText(f, 1, 4), QString("₹1180.0"));

        f->searchField()->setText("HR55"); // the vehicle is not searched
        QTRY_COMPARE(f->rows().shown().size(), 0);
        // Lower case finds DC-1, so the challan number is searched without regard to case.
        f->searchField()->setText("dc-1");
        QTRY_COMPARE(f->rows().shown().size(), 1);
        f->searchField()->clear();
        QTRY_COMPARE(f->rows().shown().size(), 2);

        QVERIFY(clickAction(f, 1, "printChallan"));
        QTRY_VERIFY(qobject_cast<PrintDocumentScreen*>(stage.nav->top()));
        stage.nav->pop();
        // QCOMPARE wants both sides to have the same type, hence the cast to the base class.
        QTRY_COMPARE(stage.nav->top(), static_cast<QWidget*>(screen));

        QVERIFY(clickAction(f, 1, "deleteChallan"));
        confirmDelete(screen);
        QTRY_COMPARE(Notice::last().text, QString("Challan deleted successfully"));
        // Just the challan in row 0 is left, and the item of the deleted one must be gone too.
        QTRY_COMPARE(f->rows().shown().size(), 1);
        QCOMPARE(env.query("SELECT id FROM challan_items").size(), 0);
    }
};

// Creates main() with a QApplication for the widgets; the include below brings in the meta-object
// code for the class in this .cpp file.
QTEST_MAIN(TestOrderChallanScreens)
#include "tst_order_challan_screens.moc"
