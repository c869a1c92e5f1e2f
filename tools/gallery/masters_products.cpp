/*
 * Registers the product, category, brand, godown and charge screens with the gallery. Lists draw
 * on one seeded catalogue, and edit forms mostly receive a ready-made Row. The entries ending in
 * "_checks" press the save button from their prepare step, to picture a form's response to missing
 * input. Dialog entries first build the register and then open the dialog over it, so the order of
 * make before prepare matters.
 */
#include "tools/gallery/gallery.h"

#include "ui/theme.h"
#include "views/masters/brand_dialog.h"
#include "views/masters/brands_screen.h"
#include "views/masters/categories_screen.h"
#include "views/masters/category_form_screen.h"
#include "views/masters/charge_form_screen.h"
#include "views/masters/charges_screen.h"
#include "views/masters/godown_form_screen.h"
#include "views/masters/godowns_screen.h"
#include "views/masters/product_form_screen.h"
#include "views/masters/products_screen.h"
#include "widgets/searchable_list_modal.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A small picture file for the products that carry one.
QString samplePicture()
{
    // The path is fixed, so each call overwrites the same file in the temp folder instead of
    // adding another. Both the seed and editedProduct call this and so refer to one picture.
    const QString path = QDir::temp().filePath(QStringLiteral("kestro_gallery_rice.png"));
    QImage img(160, 160, QImage::Format_ARGB32);
    img.fill(QColor(0xF5, 0xE6, 0xC8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xC8, 0x9B, 0x5A));
    p.setPen(Qt::NoPen);
    // The remainders scatter the grains without a random source, so the picture is the same on
    // every run. For i = 1 the centre is (57, 73); for i = 4 it is (48, 112). Centres stay between
    // 20 and 139, which keeps the 6 by 3 ellipses inside the 160 pixel image.
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(20 + (i * 37) % 120, 20 + (i * 53) % 120), 6, 3);
    // Painting is finished before the image is written to disk.
    p.end();
    // The result of the save is not looked at; the path is returned either way.
    img.save(path);
    return path;
}

void seedCatalogue(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 1}, {"tenant_id", 1}, {"name", "Rice Grains"}, {"type", "Raw_Crop"}});
    db.insertRow("product_categories", {{"id", 2}, {"tenant_id", 1}, {"name", "Flour & Atta"}, {"type", "Processed_Good"}});
    db.insertRow("product_categories", {{"id", 3}, {"tenant_id", 1}, {"name", "Fertilizers"}, {"type", "Agri_Input"}});
    db.insertRow("product_categories", {{"id", 4}, {"tenant_id", 1}, {"name", "Husk & Bran"}, {"type", "Byproduct"}});
    db.insertRow("product_brands", {{"id", 1}, {"tenant_id", 1}, {"name", "Blue Leaf"}, {"description", "Premium leaf tea and spices"}});
    db.insertRow("product_brands", {{"id", 2}, {"tenant_id", 1}, {"name", "Kisan Gold"}, {"description", ""}});
    db.insertRow("product_brands", {{"id", 3}, {"tenant_id", 1}, {"name", "Annapurna"}, {"description", "Staples for retail counters"}});
    const QString pic = samplePicture();
    // Brand and image are QVariants so that a product can go without them by passing a null one.
    // The single gst argument fills both default_gst_rate and tax_rate, which keeps the two equal.
    auto product = [&db](int id, const char* name, int cat, QVariant brand, const char* hsn, const char* unit, double gst,
                         QVariant image) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"category_id", cat}, {"brand_id", brand},
                                  {"hsn_code", hsn}, {"unit", unit}, {"default_gst_rate", gst}, {"tax_rate", gst},
                                  {"product_type", "General"}, {"purchase_price", 40.0}, {"sale_price", 55.0},
                                  {"mrp", 60.0}, {"image", image}, {"is_active", 1}});
    };
    // The only product with a picture; the others pass a null image, so the list shows both cases.
    product(1, "Basmati Rice 1121 (Sella)", 1, 1, "1006", "Kg", 5.0, pic);
    product(2, "Wheat Flour Chakki Fresh", 2, 3, "1101", "Bag", 0.0, QVariant());
    product(3, "Urea 45 Kg", 3, QVariant(), "3102", "Bag", 5.0, QVariant());
    // Category 0 matches none of the seeded categories, and the HSN code is an empty string.
    product(4, "Rice Bran", 0, 2, "", "Qtl", 18.0, QVariant());
    // The helper takes the HSN code as a C string, so a true NULL is set afterwards. Product 3
    // then has NULL and product 4 an empty string, two kinds of missing value a screen has to cope
    // with.
    db.updateSql("UPDATE products SET hsn_code = NULL WHERE id = 3");
    db.insertRow("godowns", {{"id", 1}, {"tenant_id", 1}, {"name", "Main Yard"}, {"location", "Near Mandi Gate 2, Main Road, Karnal"},
                             {"capacity_in_qtl", 5000.0}, {"is_active", 1}});
    // Inactive, without a location and with a fractional capacity, in contrast to the two godowns
    // around it.
    db.insertRow("godowns", {{"id", 2}, {"tenant_id", 1}, {"name", "Cold Store B"}, {"location", ""},
                             {"capacity_in_qtl", 1200.5}, {"is_active", 0}});
    db.insertRow("godowns", {{"id", 3}, {"tenant_id", 1}, {"name", "Rice Mill Godown"}, {"location", "Industrial Area Phase 1"},
                             {"capacity_in_qtl", 800.0}, {"is_active", 1}});
    // No charges are inserted in this seed, so this changes a row that must already be there; if
    // there is none with id 3, the update touches nothing.
    db.updateSql("UPDATE charges SET is_active = 0 WHERE id = 3");
}

Row editedProduct()
{
    // Repeats seeded product 1 and adds category_name and brand_name, the names that belong to its
    // two ids. commission_rate is null to show the form with an unset number. Change the seeded
    // product and this copy needs the same change.
    return {{"id", 1},          {"tenant_id", 1},       {"name", "Basmati Rice 1121 (Sella)"},
            {"category_id", 1}, {"brand_id", 1},        {"hsn_code", "1006"},
            {"unit", "Kg"},     {"product_type", "General"}, {"purchase_price", 40.0},
            {"sale_price", 55.0}, {"wholesale_price", 50.0}, {"mrp", 60.0},
            {"default_gst_rate", 5.0}, {"tax_rate", 5.0}, {"commission_rate", QVariant()},
            {"image", samplePicture()}, {"category_name", "Rice Grains"}, {"brand_name", "Blue Leaf"}};
}

void clickSave(QWidget* screen, const char* name)
{
    // Finds the button by object name at any depth below the given widget. If the name does not
    // match, nothing is clicked and no error is raised, so a renamed button would leave the
    // picture without its checks.
    if (auto* b = screen->findChild<QPushButton*>(QString::fromLatin1(name)))
        b->click();
}

const QList<QSize> kSizes = {QSize(1280, 720), QSize(480, 800)};

} // namespace

KESTRO_GALLERY({.name = "products", .make = [] { return new ProductsScreen; }, .sizes = kSizes, .seed = seedCatalogue});
KESTRO_GALLERY({.name = "products_empty", .make = [] { return new ProductsScreen; }});
KESTRO_GALLERY({.name = "product_form_new", .make = [] { return new ProductFormScreen; }, .sizes = kSizes, .seed = seedCatalogue});
// The form is saved just as it opens, with nothing typed in, so the picture shows how it answers
// an incomplete product.
KESTRO_GALLERY({.name = "product_form_checks",
                .make = [] { return new ProductFormScreen; },
                .seed = seedCatalogue,
                .prepare = [](QWidget* s) { clickSave(s, "saveProduct"); }});
KESTRO_GALLERY({.name = "product_form_edit",
                .make = [] { return new ProductFormScreen(editedProduct()); },
                .sizes = kSizes,
                .seed = seedCatalogue});

KESTRO_GALLERY({.name = "categories", .make = [] { return new CategoriesScreen; }, .sizes = kSizes, .seed = seedCatalogue});
KESTRO_GALLERY({.name = "category_form_new", .make = [] { return new CategoryFormScreen; }});
KESTRO_GALLERY({.name = "category_form_checks",
                .make = [] { return new CategoryFormScreen; },
                .prepare = [](QWidget* s) { clickSave(s, "saveCategory"); }});
KESTRO_GALLERY({.name = "category_form_edit",
                .make = [] { return new CategoryFormScreen(Row{{"id", 1}, {"name", "Rice Grains"}, {"type", "Raw_Crop"}}); }});

KESTRO_GALLERY({.name = "brands", .make = [] { return new BrandsScreen; }, .sizes = kSizes, .seed = seedCatalogue});
// The dialogs and the pick-list as the user meets them: drawn over the
// register or form in the window, with the dimmed backdrop.
KESTRO_GALLERY({.name = "brand_dialog",
                .make = [] { return new BrandsScreen; },
                .sizes = kSizes,
                .seed = seedCatalogue,
                .prepare = [](QWidget* s) {
                    // The row is passed in as it stands, so the dialog's description is this
                    // shorter text and not the one seeded for brand 1.
                    static_cast<BrandsScreen*>(s)->showBrandDialog(
                        Row{{"id", 1}, {"name", "Blue Leaf"}, {"description", "Premium leaf tea"}});
                }});
KESTRO_GALLERY({.name = "brand_dialog_checks",
                .make = [] { return new BrandsScreen; },
                .prepare = [](QWidget* s) {
                    // Called without a row, for a new brand. The dialog has to be open before the
                    // next line can find its button.
                    static_cast<BrandsScreen*>(s)->showBrandDialog();
                    // The search starts at the window because the dialog is laid over the screen
                    // there and need not be a child of it.
                    clickSave(s->window(), "save");
                }});
KESTRO_GALLERY({.name = "brand_delete_confirm",
                .make = [] { return new BrandsScreen; },
                .sizes = kSizes,
                .seed = seedCatalogue,
                // The register's own delete action on the seeded "Kisan Gold".
                .prepare = [](QWidget* s) { static_cast<BrandsScreen*>(s)->deleteBrand(2); }});
KESTRO_GALLERY({.name = "product_form_pick_list",
                .make = [] { return new ProductFormScreen; },
                .sizes = kSizes,
                .prepare = [](QWidget* s) {
                    // The choices are built here, so this entry needs no seed.
                    Rows items;
                    for (const char* name : {"Basmati Rice", "Sona Masoori", "Wheat Flour", "Toor Dal", "Sugar"})
                        items.append(Row{{"id", items.size() + 1}, {"name", QString::fromLatin1(name)}});
                    SearchableListModal::show(s, {.title = QStringLiteral("Select Category"),
                                                  .items = items,
                                                  .isDesktop = SearchableListModal::isDesktopFor(s)});
                }});

KESTRO_GALLERY({.name = "godowns", .make = [] { return new GodownsScreen; }, .sizes = kSizes, .seed = seedCatalogue});
KESTRO_GALLERY({.name = "godowns_empty", .make = [] { return new GodownsScreen; }});
KESTRO_GALLERY({.name = "godown_form_new", .make = [] { return new GodownFormScreen; }, .sizes = kSizes});
KESTRO_GALLERY({.name = "godown_form_edit",
                .make = [] {
                    return new GodownFormScreen(Row{{"id", 2}, {"name", "Cold Store B"}, {"location", ""},
                                                    {"capacity_in_qtl", 1200.5}, {"is_active", 0}});
                }});
KESTRO_GALLERY({.name = "godown_form_checks",
                .make = [] { return new GodownFormScreen; },
                .prepare = [](QWidget* s) {
                    // Emptying the name first makes sure the save meets a blank field, even if the
                    // form opens with text in it.
                    if (auto* e = s->findChild<QLineEdit*>(QStringLiteral("nameController")))
                        e->clear();
                    clickSave(s, "saveGodown");
                }});

KESTRO_GALLERY({.name = "charges", .make = [] { return new ChargesScreen; }, .sizes = kSizes, .seed = seedCatalogue});
KESTRO_GALLERY({.name = "charge_form_new", .make = [] { return new ChargeFormScreen; }});
KESTRO_GALLERY({.name = "charge_form_checks",
                .make = [] { return new ChargeFormScreen; },
                .prepare = [](QWidget* s) { clickSave(s, "saveCharge"); }});
// A charge counted per bag, so the default value of 5.0 is an amount for each bag.
KESTRO_GALLERY({.name = "charge_form_edit",
                .make = [] {
                    return new ChargeFormScreen(Row{{"id", 4}, {"name", "Labour (Hamali)"}, {"type", "Addition"},
                                                    {"value_type", "Per_Bag"}, {"default_value", 5.0}, {"is_active", 1}});
                }});
