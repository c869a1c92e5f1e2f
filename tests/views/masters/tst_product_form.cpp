/*
 * Runs the product form from the first load to the saved rows, for new products, edits, a
 * cancelled picture choice and a save that fails. Each test sets up a TestEnv, pushes a
 * ProductFormScreen and waits for state().loading to clear, since the choice lists are filled from
 * the database. The helpers above the class find widgets by object name and act as a user would.
 * Results are read from the products and inventory tables, the last notice and the stage. The
 * picture chooser and the last notice outlive a single test, so cleanup() and init() put them
 * back.
 */
#include "ui/navigator.h"
#include "platform/image_picker.h"
#include "support/pick_list.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/product_form_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a child by both type and object name and returns null if either does not fit. Callers that
// use the result directly rely on the widget being there; a test can also use the null to show
// that a field is absent.
template <typename T>
T* field(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Selects an entry the way a user does. A failed QVERIFY in here leaves only this helper, not the
// calling test, which then runs on with the choice not made.
void choose(QWidget* form, const char* combo, const QString& text)
{
    auto* c = field<QComboBox>(form, combo);
    QVERIFY(c);
    // findText compares exactly and by case by default, so "Kg" does not select an entry "kg".
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for choices by
    // the user, so the signal is sent by hand for code that listens to it.
    emit c->activated(i);
}

// Opens the list behind a PickBox and chooses the row with that name. It returns false if the box
// is missing or no visible list accepts the name, so callers wrap it in QVERIFY.
bool pick(QWidget* form, const char* box, const QString& name)
{
    auto* b = field<PickBox>(form, box);
    if (!b)
        return false;
    b->click();
    // The lists are searched from the window, not from the form, and hidden ones are passed over
    // so that only the list now open is used.
    for (SearchableListModal* m : form->window()->findChildren<SearchableListModal*>()) {
        if (m->isVisible() && chooseRow(m, name))
            return true;
    }
    return false;
}

// Returns the error text shown for an input, or an empty string if the label is missing or hidden.
// An old text left in a hidden label therefore does not count as an error.
QString errorOf(QWidget* form, const char* input)
{
    auto* l = form->findChild<QLabel*>(QString::fromLatin1(input) + QStringLiteral("Error"));
    return l && !l->isHidden() ? l->text() : QString();
}

void clickSave(QWidget* form)
{
    field<QPushButton>(form, "saveProduct")->click();
}

} // namespace

class TestProductForm : public QObject {
    Q_OBJECT
private slots:
    void init() { Notice::resetLast(); }
    // cleanup() runs after a failed test too, so a fake chooser never reaches the next test.
    void cleanup() { ImagePicker::setChooserForTests({}); }

    void emptySaveShowsEveryCheck()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QString("New Product"));
        field<QLineEdit>(form, "nameController")->clear();
        clickSave(form);
        // One press of Save must report all three missing inputs together; a form that stopped at
        // the first would fail on the next line.
        QCOMPARE(errorOf(form, "nameController"), QString("Name is required"));
        QCOMPARE(errorOf(form, "selectedType"), QString("Required"));
        QCOMPARE(errorOf(form, "selectedUnit"), QString("Required"));
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM products").size(), 0);
    }

    void unitListOffersUnitsInUse()
    {
        TestEnv env;
        // The unit differs from the offered "Kg" only in case. Both appear in the list below, so
        // units in use are matched by exact spelling.
        env.insert("products", {{"name", "Loose"}, {"unit", "kg"}, {"is_active", 1}});
        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        auto* units = field<QComboBox>(form, "selectedUnit");
        QStringList offered;
        for (int i = 0; i < units->count(); ++i)
            offered << units->itemText(i);
        QCOMPARE(offered, (QStringList{"Bag", "Box", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl", "kg"}));
        // An index of -1 means no unit is chosen in advance; the user has to pick one before
        // saving.
        QCOMPARE(units->currentIndex(), -1);
        QCOMPARE(field<QComboBox>(form, "selectedType")->count(), 9);
    }

    // The whole road of a new product: choices, picture, prices and opening stock.
    void newProductWithPictureAndOpeningStock()
    {
        TestEnv env;
        const qint64 cat = env.insert("product_categories", {{"name", "Rice Grains"}, {"type", "Raw_Crop"}});
        const qint64 brand = env.insert("product_brands", {{"name", "Blue Leaf"}});
        QTemporaryDir pics;
        const QString picture = pics.filePath("rice.png");
        // Any file that loads as a picture will do, since the test compares its path and not its
        // pixels.
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        // The fake chooser answers with the path at once, so no file dialog opens and blocks the
        // run. The path is captured by value and stays valid inside the stored function.
        ImagePicker::setChooserForTests([picture] { return std::optional<QString>(picture); });

        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        field<QPushButton>(form, "pictureBox")->click();
        QTRY_COMPARE(form->state().picture(), picture);
        QVERIFY(field<PictureBox>(form, "pictureBox")->hasPicture());

        field<QLineEdit>(form, "nameController")->setText("  Basmati Rice ");
        QVERIFY(pick(form, "selectedBrand", "Blue Leaf"));
        QVERIFY(pick(form, "selectedCategory", "Rice Grains"));
        choose(form, "selectedType", "Seed");
        choose(form, "selectedUnit", "Kg");
        field<QLineEdit>(form, "hsnCodeController")->setText(" 1006 ");
        field<QLineEdit>(form, "purchasePriceController")->setText("40");
        field<QLineEdit>(form, "gstRateController")->setText("18");
        // Emptied prices must be saved as NULL, not as 0; the isNull() checks below depend on
        // these two lines.
        field<QLineEdit>(form, "wholesalePriceController")->clear();
        field<QLineEdit>(form, "commissionRateController")->clear();
        field<QLineEdit>(form, "openingStockController")->setText("12.5");
        clickSave(form);
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Product saved successfully!"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);

        const Rows products = env.query("SELECT * FROM products");
        QCOMPARE(products.size(), 1);
        const Row p = products.first();
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), p.value("id").toLongLong());
        QCOMPARE(p.value("name").toString(), QString("Basmati Rice"));
        QCOMPARE(p.value("hsn_code").toString(), QString("1006"));
        QCOMPARE(p.value("category_id").toLongLong(), cat);
        QCOMPARE(p.value("brand_id").toLongLong(), brand);
        QCOMPARE(p.value("product_type").toString(), QString("Seed"));
        QCOMPARE(p.value("unit").toString(), QString("Kg"));
        QCOMPARE(p.value("image").toString(), picture);
        // The single GST field feeds two columns: 18 typed once is expected in default_gst_rate
        // and in tax_rate.
        QCOMPARE(p.value("default_gst_rate").toDouble(), 18.0);
        QCOMPARE(p.value("tax_rate").toDouble(), 18.0);
        QVERIFY(p.value("wholesale_price").isNull());
        QVERIFY(p.value("commission_rate").isNull());
        const Rows stock = env.query("SELECT * FROM inventory WHERE product_id = ?", {p.value("id")});
        QCOMPARE(stock.size(), 1);
        // The opening stock becomes one inventory row: quantity 12.5 as typed, average cost 40.0
        // taken from the purchase price, and branch 0.
        QCOMPARE(stock.first().value("quantity").toDouble(), 12.5);
        QCOMPARE(stock.first().value("avg_cost").toDouble(), 40.0);
        QCOMPARE(stock.first().value("branch_id").toLongLong(), 0);
    }

    void cancelledPickerKeepsPicture()
    {
        TestEnv env;
        // An empty optional is how the chooser reports that the user cancelled.
        ImagePicker::setChooserForTests([] { return std::optional<QString>(); });
        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>(Row{{"id", 1}, {"name", "X"}, {"unit", "Kg"}, {"image", "/kept/picture.png"}});
        QTRY_VERIFY(!form->state().loading);
        field<QPushButton>(form, "pictureBox")->click();
        settle();
        // The path has to survive although no file is found there; the form keeps the text it was
        // given.
        QCOMPARE(form->state().picture(), QString("/kept/picture.png"));
        // The stored file is gone, so the box offers "Add Photo" again.
        QVERIFY(!field<PictureBox>(form, "pictureBox")->hasPicture());
    }

    void editFillsFormAndLeavesStock()
    {
        TestEnv env;
        // The row is built from awkward values: a unit of two blanks, a type outside the usual
        // choices, a category id with no category behind it and a brand id of 0.
        const qint64 id = env.insert("products", {{"name", "Old"},         {"unit", "  "},       {"product_type", "Bulk"},
                                                  {"category_id", 99},     {"brand_id", 0},      {"default_gst_rate", 18.0},
                                                  {"purchase_price", 40.0}, {"min_stock_level", 5.0}, {"is_active", 1},
                                                  {"tenant_id", 1}});
        env.insert("inventory", {{"product_id", id}, {"branch_id", 0}, {"quantity", 12.5}, {"avg_cost", 40.0}});
        Row row = env.query("SELECT * FROM products WHERE id = ?", {id}).first();

        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>(row);
        QTRY_VERIFY(!form->state().loading);
        QCOMPARE(form->findChild<CustomAppBar*>()->title(), QString("Edit Product"));
        // Opening stock belongs to new products only, so the edit form must not have the field at
        // all.
        QVERIFY(!field<QLineEdit>(form, "openingStockController"));
        QCOMPARE(field<QLineEdit>(form, "gstRateController")->text(), QString("18.0"));
        // A deleted category shows "Unknown"; brand 0 counts as none.
        QCOMPARE(field<PickBox>(form, "selectedCategory")->shownText(), QString("Unknown"));
        QCOMPARE(field<PickBox>(form, "selectedBrand")->shownText(), QString("Select Brand"));
        // The own unit (blanks) and type are appended as the last entries.
        auto* units = field<QComboBox>(form, "selectedUnit");
        QCOMPARE(units->itemText(units->count() - 1), QString("  "));
        QCOMPARE(units->currentIndex(), units->count() - 1);
        QCOMPARE(field<QComboBox>(form, "selectedType")->currentText(), QString("Bulk"));

        field<QLineEdit>(form, "purchasePriceController")->setText("99");
        clickSave(form);
        QTRY_VERIFY(stage.returned);
        const Row saved = env.query("SELECT * FROM products WHERE id = ?", {id}).first();
        QCOMPARE(saved.value("purchase_price").toDouble(), 99.0);
        // The unknown category id 99 is written back unchanged, while brand 0, shown as no brand,
        // is saved as NULL.
        QCOMPARE(saved.value("category_id").toLongLong(), 99);
        QVERIFY(saved.value("brand_id").isNull());
        QCOMPARE(saved.value("min_stock_level").toDouble(), 0.0);
        const Rows stock = env.query("SELECT quantity, avg_cost FROM inventory WHERE product_id = ?", {id});
        QCOMPARE(stock.size(), 1);
        // The purchase price went from 40 to 99, yet the stock row keeps its average cost of 40.0:
        // an edit must not revalue stock already held.
        QCOMPARE(stock.first().value("avg_cost").toDouble(), 40.0);
        // Still one product, so the edit updated the row and did not add another.
        QCOMPARE(env.query("SELECT id FROM products").size(), 1);
    }

    void failedSaveKeepsFormOpen()
    {
        TestEnv env;
        // Without the inventory table the stock part of a save cannot work. The inputs below are
        // valid, so the failure comes from the database and not from a field check.
        env.exec("DROP TABLE inventory");
        ScreenStage stage;
        auto* form = stage.push<ProductFormScreen>();
        QTRY_VERIFY(!form->state().loading);
        field<QLineEdit>(form, "nameController")->setText("Salt");
        choose(form, "selectedType", "General");
        choose(form, "selectedUnit", "Kg");
        clickSave(form);
        QTRY_COMPARE(Notice::last().kind, NoticeKind::Error);
        QVERIFY(Notice::last().text.startsWith("Error: "));
        QVERIFY(!stage.returned);
        // The saving state has to end after an error as well, or the open form could not be used
        // to try again.
        QVERIFY(!form->frame()->isSaving());
        // No product may remain without its stock: if one part of the save fails, neither is kept.
        QCOMPARE(env.query("SELECT id FROM products").size(), 0);
    }
};

QTEST_MAIN(TestProductForm)
#include "tst_product_form.moc"
