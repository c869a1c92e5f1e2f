/*
 * Lists the product brands and lets the user add, edit and delete them. The brand dialog only
 * collects a row and passes it back to the screen, which saves it, reports the outcome and reloads
 * the register after a successful report. Reading the loaded data, the search texts and the
 * description cell are handled by static functions that need no widget. The constructor starts the
 * first load last, after the loader and the columns are set.
 */
#include "views/masters/brands_screen.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "services/product_service.h"
#include "ui/held_keys.h"
#include "ui/theme.h"
#include "views/masters/brand_dialog.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"

#include <QPointer>

QStringList BrandsScreenState::searchedTexts(const Row& row)
{
    // A missing description becomes an empty text here, not the "-" of the cell, so the
    // placeholder isn't searched.
    return {row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("description")).toString()};
}

Rows BrandsScreenState::parseList(const QVariant& data)
{
    // The list is looked for under "product_brands" only when the data is a map holding that key;
    // in other cases the parser is given "brands".
    if (data.typeId() == QMetaType::QVariantMap && data.toMap().contains(QStringLiteral("product_brands")))
        return ApiService::parseSafeList(data, QStringLiteral("product_brands"));
    return ApiService::parseSafeList(data, QStringLiteral("brands"));
}

QString BrandsScreenState::descriptionText(const Row& row)
{
    const QVariant d = row.value(QStringLiteral("description"));
    return d.isNull() || d.toString().isEmpty() ? QStringLiteral("-") : d.toString();
}

BrandsScreen::BrandsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search brands..."), 3, 5);
    m_frame->setSearchedTexts(&BrandsScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No brands found."));
    m_frame->setColumns(
        {{QStringLiteral("Brand Name")}, {QStringLiteral("Description"), false, 0, 420}, {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant name = row.value(QStringLiteral("name"));
                return RegisterCell::tintedIconText(QStringLiteral("loyalty"), Brand::green,
                                              name.isNull() ? QStringLiteral("Unknown") : name.toString(), true);
            }
            case 1: {
                RegisterCell cell = RegisterCell::mutedText(BrandsScreenState::descriptionText(row));
                // Long descriptions are limited to two lines in the table; the row itself keeps
                // the whole text.
                cell.maxLines = 2;
                return cell;
            }
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Brand"), [this](const Row& r) { showBrandDialog(r); },
                    [this](std::optional<qint64> id) { deleteBrand(id); });
            }
        });
    m_frame->setRowActivated([this](const Row& row) { showBrandDialog(row); });
    m_frame->setLoader(RegisterFrame::apiLoader(QStringLiteral("product_brands"), &BrandsScreenState::parseList),
                       QStringLiteral("Error fetching brands: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Products Brands"), QStringLiteral("Product Brands"),
                         RegisterFrame::floatingButton(QStringLiteral("New Brand"), [this] { showBrandDialog(); }));
    fetchBrands();
}

void BrandsScreen::fetchBrands()
{
    m_frame->reload();
}

void BrandsScreen::showBrandDialog(const std::optional<Row>& brandData)
{
    // The callback holds a guarded pointer: if the screen is gone by the time the dialog hands
    // over its row, the pointer is null and nothing is saved.
    auto* dialog = new BrandDialog(brandData, [self = QPointer<BrandsScreen>(this)](const Row& row) {
        if (self)
            self->saveBrand(row);
    }, this);
    dialog->open();
}

void BrandsScreen::saveBrand(const Row& row)
{
    HeldWrite::whenDone(this, ApiService().save(QStringLiteral("product_brands"), row), [this](const Outcome& outcome) {
        if (SaveEnding::report(this, outcome, QStringLiteral("Brand saved successfully"))) {
            // The saved id is given to the frame before the reload is started, so it is already
            // known when the new rows arrive.
            m_frame->followSaved(outcome.id);
            fetchBrands();
        }
        // Sent after a failure as well, with the outcome's own result, so a listener waiting for
        // the end of a save isn't left hanging.
        emit saveFinished(outcome.isDone());
    });
}

void BrandsScreen::deleteBrand(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Brand?"),
        QStringLiteral("Are you sure you want to delete this brand? It cannot be deleted if products are attached to it."),
        [id] {
            // An id that doesn't read as a number returns before any job is started; otherwise the
            // job gets the number by value and doesn't touch the screen.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run([id = *id](DatabaseHandle& db) { return ProductService::deleteBrand(db, id); });
        },
        QStringLiteral("Brand deleted"));
}
