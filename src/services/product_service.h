#pragma once

#include "services/database_handle.h"
#include "services/register_page.h"
#include "services/outcome.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

class RowTable;

// Products and their first stock row, and the delete checks of the product
// catalogue (categories, brands, godowns). Plain synchronous code on a
// DatabaseHandle: the screens run it on the database thread, tests call it
// directly.
namespace ProductService {

// The nine product types, in the order the form offers them.
const QStringList& productTypes();
// The standard units, always offered beside the units in use.
const QStringList& standardUnits();

// The unit list of the product form: the units in use that hold something
// besides blanks (kept as stored), without repeats, plus each missing
// standard unit, sorted by character codes.
QStringList buildUnitList(const QVariantList& unitsInUse);
QStringList loadUnitList(DatabaseHandle& db);

// A typed entry read as a decimal number: none when empty, blank or not a
// number ("abc", "1,000").
std::optional<double> readDecimal(const QString& text);

// What the product form hands to the save: its entries as typed and its choices.
struct ProductEntries {
    QString name;
    QString hsnCode;
    QString purchasePrice;
    QString wholesalePrice;
    QString salePrice;
    QString mrp;
    QString gstRate;
    QString commissionRate;
    QString openingStock;
    std::optional<qint64> categoryId;
    std::optional<qint64> brandId;
    QString productType;
    QString unit;
    QString image; // empty: no picture
};

// The products row a save writes, for a new product and an edit alike.
Row productRow(const ProductEntries& entries, qint64 tenantId);

// The first typed number out of its bound (services/bounds.h), else empty:
// a price, GST or commission rate ("Enter a valid rate"), the opening stock
// ("Enter a valid quantity"), or its value at the purchase price ("Enter a
// valid amount").
QString checkNumbers(const ProductEntries& entries);

// Refuses what checkNumbers refuses, writing nothing. Saves in one transaction. A new product (editId none) gets its products
// row and its first inventory row (branch 0, the opening stock, the purchase
// price as average cost); an edit rewrites the products row only. Answers
// done with the product's id. Throws DatabaseError and leaves nothing written on failure.
Outcome saveProduct(DatabaseHandle& db, const ProductEntries& entries, qint64 tenantId,
                   std::optional<qint64> editId, const QString& nowIso);

// A window of the active products, newest first, with the columns the
// register shows (id, name, image, hsn_code, unit, default_gst_rate,
// category_name and brand_name): up to `limit` below `beforeId` (none: from
// the newest) whose name, category name or HSN code holds `search` (any case).
RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// One product with every column, category_name and brand_name; none when it is gone.
std::optional<Row> loadProduct(DatabaseHandle& db, qint64 id);

// Refuses a product that a document line names; else removes it with all
// its stock rows, in one transaction.
Outcome deleteProduct(DatabaseHandle& db, qint64 id);

bool isCategoryInUse(DatabaseHandle& db, qint64 id);
bool isBrandInUse(DatabaseHandle& db, qint64 id);

// Refused while a product names the category or brand, or while the godown
// holds stock; each in one transaction.
Outcome deleteCategory(DatabaseHandle& db, qint64 id);
Outcome deleteBrand(DatabaseHandle& db, qint64 id);
Outcome deleteGodown(DatabaseHandle& db, qint64 id);

inline constexpr const char* kProductInUseMessage = "Cannot delete product with existing billing or order history.";
inline constexpr const char* kInUseMessage = "Delete failed";
inline constexpr const char* kGodownHoldsStockMessage = "Cannot delete a godown that still holds stock.";

} // namespace ProductService
