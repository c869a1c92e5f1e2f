/*
 * Shows the product categories as a searchable table and opens the category form for new and
 * existing rows. The constructor sets up one RegisterFrame, handing it the widget-free helpers of
 * CategoriesScreenState for searching, parsing and showing types, mounts it and then starts the
 * first load. Editing and deleting go through that same frame, so it must exist before those
 * methods run.
 */
#include "views/masters/categories_screen.h"

#include "services/api_service.h"
#include "services/local_db_service.h"
#include "services/product_service.h"
#include "ui/theme.h"
#include "views/masters/category_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

CategoriesScreen::CategoriesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("categoriesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search categories..."));
    m_frame->setSearchedTexts(&CategoriesScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No categories found."));
    m_frame->setColumns(
        {{QStringLiteral("Category Name")}, {QStringLiteral("Category Type")}, {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant name = row.value(QStringLiteral("name"));
                return RegisterCell::tintedIconText(QStringLiteral("category"), Brand::green,
                                              name.isNull() ? QStringLiteral("Unknown") : name.toString(), true);
            }
            case 1:
                // The type passes two steps: rowType fills in a missing one, then shownType makes
                // it readable, so a row without a type gets the chip "Raw Crop".
                return RegisterCell::chipOf(CategoriesScreenState::shownType(CategoriesScreenState::rowType(row)), Brand::blue);
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Category"), [this](const Row& r) { openForm(r); },
                    [this](std::optional<qint64> id) { deleteCategory(id); });
            }
        });
    m_frame->setRowActivated([this](const Row& row) { openForm(row); });
    m_frame->setLoader(RegisterFrame::apiLoader(QStringLiteral("product_categories"), &CategoriesScreenState::parseList),
                       QStringLiteral("Error fetching categories: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Product Categories"), QStringLiteral("Product Categories"),
                         RegisterFrame::floatingButton(QStringLiteral("New Category"), [this] { openForm(std::nullopt); }));
    // Comes after setLoader, because the reload depends on the loader given there.
    fetchCategories();
}

void CategoriesScreen::fetchCategories()
{
    m_frame->reload();
}

void CategoriesScreen::openForm(const std::optional<Row>& category)
{
    // The row is captured by value: callers pass a temporary optional made from a Row, and a
    // captured reference would dangle once this call returns.
    m_frame->pushForm(this, [category] { return new CategoryFormScreen(category); });
}

void CategoriesScreen::deleteCategory(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Category?"),
        QStringLiteral("Are you sure you want to delete this category? It cannot be deleted if products are attached to it."),
        [id] {
            // The id is tested inside the action, so *id below is only reached with a value; the
            // inner lambda then holds the plain number.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run([id = *id](DatabaseHandle& db) { return ProductService::deleteCategory(db, id); });
        },
        QStringLiteral("Category deleted"));
}
