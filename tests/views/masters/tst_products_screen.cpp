/*
 * Tests the products register: which rows it lists and in what order, what its search looks at,
 * its cell texts, and deleting with its confirmation. The tests fill a TestEnv, push a
 * ProductsScreen and wait for the frame to finish loading, because the rows and the action buttons
 * come from that load. Deleting goes from a row's button through a confirm dialog to a notice, and
 * the tables are then read to see what was really removed. The last two tests go on to the product
 * form and back, checking the reload and the keyboard focus.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "views/masters/product_form_screen.h"
#include "views/masters/products_screen.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "support/register_cells.h"

namespace {

// Names in display order. An index in this list is also the row number that clickDelete passes on,
// so both must come from the same filtered rows.
QStringList shownNames(ProductsScreen* s)
{
    QStringList names;
    for (const Row& r : s->frame()->rows().shown())
        names << r.value("name").toString();
    return names;
}

// The dialog has to be visible at the time of the call, so use this after clickDelete and before
// the dialog is closed.
QDialog* confirmDialog(QWidget* w)
{
    return visibleIn<QDialog>(w, QStringLiteral("confirmDialog"));
}

// Clicks the delete button of the shown row holding `name`.
void clickDelete(ProductsScreen* s, const QString& name)
{
    // indexOf gives -1 for a name the search has filtered out or that was never loaded, and the
    // check below stops before a wrong row is clicked.
    const int row = int(shownNames(s).indexOf(name));
    QVERIFY(row >= 0);
    QVERIFY(clickAction(s->frame(), row, QStringLiteral("deleteProduct")));
}

// Each product stands for one search case. "Basmati Rice" has the word in its name and no
// category, "Sona Masoori" has it in its category, "Husk" in its HSN code, and "Urea" has no HSN
// code at all. "Old Rice" is inactive and must never be listed. The insertion order matters, since
// the tests expect the newest first.
void seed(TestEnv& env)
{
    const qint64 rice = env.insert("product_categories", {{"name", "Rice Grains"}, {"type", "Raw_Crop"}});
    const qint64 brand = env.insert("product_brands", {{"name", "Blue Leaf"}});
    env.insert("products", {{"name", "Basmati Rice"}, {"hsn_code", "1006"}, {"is_active", 1}, {"category_id", 0}});
    env.insert("products", {{"name", "Sona Masoori"}, {"hsn_code", "1006"}, {"is_active", 1}, {"category_id", rice},
                            {"brand_id", brand}});
    env.insert("products", {{"name", "Husk"}, {"hsn_code", "RICE-BY"}, {"is_active", 1}});
    env.insert("products", {{"name", "Urea"}, {"hsn_code", QVariant()}, {"is_active", 1}});
    env.insert("products", {{"name", "Old Rice"}, {"is_active", 0}});
}

} // namespace

class TestProductsScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }

    void listsActiveProductsNewestFirst()
    {
        TestEnv env;
        seed(env);
        // Alone puts the register on the stage with no screen beneath it, unlike the default stage
        // that the focus test at the end needs.
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        QCOMPARE(shownNames(s), (QStringList{"Urea", "Husk", "Sona Masoori", "Basmati Rice"}));
        // Four of the five seeded products are active; the model must hold no extra row for the
        // inactive one.
        QCOMPARE(s->frame()->model()->rowCount(), 4);
    }

    // The search looks at name, category name and HSN code, in any case.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // "rice" meets "Husk" through the code RICE-BY, "Sona Masoori" through the category "Rice
        // Grains" and "Basmati Rice" through its name. "Old Rice" would match too but is inactive.
        QTest::newRow("rice in name, category and hsn") << "rice" << QStringList{"Husk", "Sona Masoori", "Basmati Rice"};
        QTest::newRow("upper case") << "RICE GRAINS" << QStringList{"Sona Masoori"};
        QTest::newRow("hsn") << "1006" << QStringList{"Sona Masoori", "Basmati Rice"};
        // "Sona Masoori" carries the brand "Blue Leaf", so a search that looked at brands would
        // find it here.
        QTest::newRow("brand is not searched") << "blue" << QStringList{};
        // The trailing blank is part of the search text: "urea " is not contained in "Urea", so
        // nothing is found.
        QTest::newRow("untrimmed") << "urea " << QStringList{};
        QTest::newRow("empty") << "" << QStringList{"Urea", "Husk", "Sona Masoori", "Basmati Rice"};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        TestEnv env;
        seed(env);
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        s->frame()->searchField()->setText(query);
        QTRY_COMPARE(shownNames(s), names);
        if (names.isEmpty())
            QCOMPARE(s->frame()->emptyLabel()->text(), QString("No products found."));
    }

    void cellTexts()
    {
        Row none{{"hsn_code", QVariant()}, {"default_gst_rate", QVariant()}};
        QCOMPARE(ProductsScreenState::nameText(none), QString("Unknown Product"));
        QCOMPARE(ProductsScreenState::categoryText(none), QString("Uncategorized"));
        // A missing brand and an empty brand name are treated alike, as no brand to show.
        QVERIFY(!ProductsScreenState::brandText(none));
        QVERIFY(!ProductsScreenState::brandText(Row{{"brand_name", ""}}));
        // The HSN text does tell them apart: null reads "N/A", while an empty code leaves only the
        // label.
        QCOMPARE(ProductsScreenState::hsnText(none), QString("HSN: N/A"));
        QCOMPARE(ProductsScreenState::hsnText(Row{{"hsn_code", ""}}), QString("HSN: "));
        QCOMPARE(ProductsScreenState::gstText(none), QString("0%"));
        QCOMPARE(ProductsScreenState::gstText(Row{{"default_gst_rate", 18.0}}), QString("18.0%"));
    }

    // A product named by a sale line or an order line stays.
    void deleteRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("sale line") << "transaction_items";
        QTest::newRow("order line") << "order_items";
    }
    void deleteRefused()
    {
        QFETCH(QString, table);
        TestEnv env;
        const qint64 id = env.insert("products", {{"name", "Salt"}, {"is_active", 1}});
        // The line holds nothing but the product id. Being named there is enough to block the
        // delete, whatever the sale or order contains.
        env.insert(table, {{"product_id", id}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        clickDelete(s, "Salt");
        QDialog* d = confirmDialog(s);
        // The dialog opens even for a product that cannot go; the refusal comes only after the
        // user has confirmed.
        QVERIFY(d);
        d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        QTRY_COMPARE(Notice::last().text, QString("Cannot delete product with existing billing or order history."));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QCOMPARE(env.query("SELECT id FROM products").size(), 1);
    }

    void deleteRemovesProductAndStock()
    {
        TestEnv env;
        const qint64 id = env.insert("products", {{"name", "Salt"}, {"is_active", 1}});
        env.insert("inventory", {{"product_id", id}, {"branch_id", 0}, {"quantity", 3}});
        // A second branch makes sure that the stock of every branch goes with the product, not
        // just that of branch 0.
        env.insert("inventory", {{"product_id", id}, {"branch_id", 7}, {"quantity", 2}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        // The search stays filled during the delete, so the button is clicked in a filtered list.
        s->frame()->searchField()->setText("sa");
        clickDelete(s, "Salt");
        confirmDialog(s)->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        QTRY_COMPARE(Notice::last().text, QString("Product deleted successfully"));
        // The notice can appear before the register has finished reloading, so the rows are read
        // only after this wait.
        QTRY_VERIFY(!s->frame()->isLoading());
        QVERIFY(s->frame()->rows().shown().isEmpty());
        QCOMPARE(env.query("SELECT id FROM products").size(), 0);
        QCOMPARE(env.query("SELECT id FROM inventory").size(), 0);
    }

    void closedDialogDeletesNothing()
    {
        TestEnv env;
        env.insert("products", {{"name", "Salt"}, {"is_active", 1}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        clickDelete(s, "Salt");
        // reject() is what Escape does in a QDialog, so this covers leaving the question without
        // pressing either button.
        confirmDialog(s)->reject();
        // Gives a delete started by mistake time to run; without it the checks below could pass
        // too early.
        settle();
        QCOMPARE(Notice::last().text, QString());
        QCOMPARE(env.query("SELECT id FROM products").size(), 1);
    }

    // Back from the form the register reloads and shows every row, whatever the search holds.
    void reloadsAfterForm()
    {
        TestEnv env;
        env.insert("products", {{"name", "Salt"}, {"is_active", 1}});
        ScreenStage stage(ScreenStage::Alone);
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        s->frame()->searchField()->setText("zzz");
        QTRY_VERIFY(s->frame()->rows().shown().isEmpty());
        stage.window.findChild<QPushButton*>(QStringLiteral("newProduct"))->click();
        QVERIFY(qobject_cast<ProductFormScreen*>(stage.nav->top()));
        // Inserted behind the open form, which itself saves nothing. "Sugar" can only show up
        // afterwards if the register reads the database again.
        env.insert("products", {{"name", "Sugar"}, {"is_active", 1}});
        stage.nav->pop();
        QTRY_COMPARE(shownNames(s), (QStringList{"Sugar", "Salt"}));
    }

    // Saved by the keys, a new product's form gives the keyboard back to
    // "New Product" (the busy save button had passed it to the form's drawer),
    // with a screen beneath the register as in the program.
    void focusBackOnNewAfterSave()
    {
        // The handler is installed on the application, so it outlives this test. Qt Test runs the
        // slots in the order they are declared, so the tests above run without it.
        KeyboardNav::install(*qApp);
        TestEnv env;
        env.insert("products", {{"name", "Salt"}, {"is_active", 1}});
        ScreenStage stage;
        stage.window.activateWindow();
        // focusWidget() returns null while no window of the program is active, so the focus check
        // at the end needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        auto* s = stage.push<ProductsScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        auto* add = stage.window.findChild<QPushButton*>(QStringLiteral("newProduct"));
        // The button must hold the focus before the key press, as this is the place the focus is
        // expected to return to.
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        auto* form = qobject_cast<ProductFormScreen*>(stage.nav->top());
        QVERIFY(form);
        QTRY_VERIFY(!form->state().loading);
        form->findChild<QLineEdit*>(QStringLiteral("nameController"))->setText(QStringLiteral("Sugar"));
        // Any type and unit will do, as long as the form accepts the save. As setCurrentIndex does
        // not emit activated, the signal is sent by hand.
        for (const char* name : {"selectedType", "selectedUnit"}) {
            auto* box = form->findChild<QComboBox*>(QString::fromLatin1(name));
            QVERIFY(box && box->count() > 1);
            box->setCurrentIndex(1);
            emit box->activated(1);
        }
        auto* save = form->findChild<QPushButton*>(QStringLiteral("saveProduct"));
        // The save has to start from the focused button, because losing the focus when it becomes
        // busy is the case under test.
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Return);
        QTRY_COMPARE(stage.nav->top(), static_cast<QWidget*>(s));
        // Waiting for the new row lets the reload finish first, so the focus is checked after it
        // and a reload that took the focus away would be noticed.
        QTRY_COMPARE(shownNames(s), (QStringList{"Sugar", "Salt"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(add));
    }
};

QTEST_MAIN(TestProductsScreen)
#include "tst_products_screen.moc"
