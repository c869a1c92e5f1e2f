/*
 * Shows the stored products as a searchable table and opens or deletes one of them. The
 * constructor describes the columns, sets the loader, mounts the page and then starts the first
 * read; the cells get their texts from static functions that replace missing values. The table
 * rows carry only what is shown, so an edit first fetches the full product through openStored and
 * then pushes the form with it.
 */
#include "views/masters/products_screen.h"

#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/product_service.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/masters/product_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"


namespace {
// An absent key gives an invalid QVariant and a null column a null one; both become an empty text.
QString productText(const Row& row, const QString& key)
{
    const QVariant v = row.value(key);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}
} // namespace

QString ProductsScreenState::nameText(const Row& row)
{
    const QVariant n = row.value(QStringLiteral("name"));
    return n.isNull() || !n.isValid() ? QStringLiteral("Unknown Product") : n.toString();
}

QString ProductsScreenState::categoryText(const Row& row)
{
    const QVariant c = row.value(QStringLiteral("category_name"));
    return c.isNull() || !c.isValid() ? QStringLiteral("Uncategorized") : c.toString();
}

// Here an empty name counts as none too, so the cell gets no second line instead of a blank one;
// categoryText replaces only a missing value.
std::optional<QString> ProductsScreenState::brandText(const Row& row)
{
    const QString b = productText(row, QStringLiteral("brand_name"));
    return b.isEmpty() ? std::nullopt : std::optional<QString>(b);
}

QString ProductsScreenState::hsnText(const Row& row)
{
    const QVariant h = row.value(QStringLiteral("hsn_code"));
    return QStringLiteral("HSN: ") + (h.isNull() || !h.isValid() ? QStringLiteral("N/A") : h.toString());
}

QString ProductsScreenState::unitText(const Row& row)
{
    return QStringLiteral("Unit: ") + productText(row, QStringLiteral("unit"));
}

QString ProductsScreenState::gstText(const Row& row)
{
    const QVariant g = row.value(QStringLiteral("default_gst_rate"));
    // Without a rate the cell reads "0%"; a stored rate goes through Format::plain before the sign
    // is added.
    return (g.isNull() || !g.isValid() ? QStringLiteral("0") : Format::plain(g)) + QStringLiteral("%");
}

ProductsScreen::ProductsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by name, category, or HSN..."));
    m_frame->setEmptyText(QStringLiteral("No products found."), QStringLiteral("inventory_2"));
    m_frame->setColumns(
        {{QStringLiteral("Product Info"), false, 280},
         {QStringLiteral("Category & Brand")},
         {QStringLiteral("HSN & Unit")},
         {QStringLiteral("GST Rate"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The numbers follow the order of the column list above, so moving a column there
            // means moving its case here. The default case serves the fifth column, with the edit
            // and delete actions.
            switch (column) {
            case 0:
                return RegisterCell::picture(productText(row, QStringLiteral("image")), ProductsScreenState::nameText(row));
            case 1:
                return RegisterCell::twoLines(ProductsScreenState::categoryText(row), ProductsScreenState::brandText(row),
                                              Brand::green, 12);
            case 2: {
                // isNull is also true for an absent key. The test is needed because unitText does
                // not return an empty text: without a unit it would leave a bare "Unit: ".
                const bool hasUnit = !row.value(QStringLiteral("unit")).isNull();
                return RegisterCell::twoLines(ProductsScreenState::hsnText(row),
                                              hasUnit ? std::optional<QString>(ProductsScreenState::unitText(row)) : std::nullopt,
                                              Theme::mutedText(), 11, false);
            }
            case 3:
                return RegisterCell::strong(ProductsScreenState::gstText(row));
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Product"), [this](const Row& r) { openForm(r); },
                    [this](std::optional<qint64> id) { deleteProduct(id); });
            }
        });
    m_frame->setRowHeight(68);
    // Has to be set before fetchProducts runs at the end, since reload reads through it.
    m_frame->setLoader(RegisterFrame::windowLoader(&ProductService::loadRegisterPage),
                       QStringLiteral("Error fetching offline products: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1000), QStringLiteral("Products"),
                         QStringLiteral("Items & Products"),
                         RegisterFrame::floatingButton(QStringLiteral("New Product"), [this] { openForm(std::nullopt); }));
    fetchProducts();
}

void ProductsScreen::fetchProducts()
{
    m_frame->reload();
}

void ProductsScreen::openForm(const std::optional<Row>& product)
{
    if (!product) {
        m_frame->pushForm(this, [] { return new ProductFormScreen(std::nullopt); });
        return;
    }
    // The register holds only the shown columns; the form gets the whole product.
    m_frame->openStored(this, *product, &ProductService::loadProduct, [this](const Row& full) {
        // `full` is copied into the factory, which may run after the reference has ended.
        m_frame->pushForm(this, [full] { return new ProductFormScreen(full); });
    });
}

void ProductsScreen::deleteProduct(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Product?"),
        QStringLiteral("Are you sure you want to delete this product? It cannot be deleted if it has billing history."),
        [id] {
            // An empty id ends here with a refusal, so the dereference below is reached only with
            // a value.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return ProductService::deleteProduct(db, id); });
        },
        QStringLiteral("Product deleted successfully"));
}
