/*
 * Turns the typed entries of the product form into a products row and saves it, reads products
 * back for the register and the form, and deletes products, categories, brands and godowns. A save
 * reads its texts as numbers through orZero and orNull, builds the row with productRow, and hands
 * the answer of checkNumbers to Saving::save along with the writes. Each delete passes
 * Saving::remove a callback that looks for references on the same handle it deletes with, so check
 * and delete stay together. The only state kept between calls is constant lists and the register's
 * listing.
 */
#include "services/product_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/row_table.h"

#include "services/master_deletes.h"
#include "services/reference_checks.h"
#include "services/saving.h"
#include "services/stock_moves.h"

#include <sqlite3.h>

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ProductService {

const QStringList& productTypes()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for the caller.
    static const QStringList types = {
        QStringLiteral("General"),    QStringLiteral("Finished Good"), QStringLiteral("Raw Material"),
        QStringLiteral("Consumable"), QStringLiteral("Service"),       QStringLiteral("Seed"),
        QStringLiteral("Fertilizer"), QStringLiteral("Pesticide"),     QStringLiteral("Crop/Yield"),
    };
    return types;
}

const QStringList& standardUnits()
{
    static const QStringList units = {
        QStringLiteral("Pcs"), QStringLiteral("Kg"),  QStringLiteral("Qtl"),   QStringLiteral("Box"),
        QStringLiteral("Bag"), QStringLiteral("Ltr"), QStringLiteral("Meter"), QStringLiteral("Gm"),
    };
    return units;
}

// The units in use go in first and the standard ones fill the gaps, so the order of adding decides
// nothing but which copy is skipped. In use "kg", " ", "Kg", "kg" keeps "kg" and "Kg"; after the
// missing standard units are added the list sorts to Bag, Box, Gm, Kg, Ltr, Meter, Pcs, Qtl, kg.
QStringList buildUnitList(const QVariantList& unitsInUse)
{
    QStringList units;
    for (const QVariant& v : unitsInUse) {
        if (v.isNull() || !v.isValid())
            continue;
        const QString unit = v.toString();
        // Trimming serves the blank test alone. The unit is compared and kept as stored, so a
        // product whose unit has odd case or spacing still finds its own entry in the list.
        if (unit.trimmed().isEmpty() || units.contains(unit))
            continue;
        units.append(unit);
    }
    for (const QString& s : standardUnits()) {
        if (!units.contains(s))
            units.append(s);
    }
    // Plain code-unit order: "Kg" before "kg", as a user scanning a list expects capitals first.
    std::sort(units.begin(), units.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return units;
}

QStringList loadUnitList(DatabaseHandle& db)
{
    QVariantList inUse;
    // Inactive products count too: there is no is_active condition, so their units stay on offer.
    for (const Row& r : db.querySql(QStringLiteral("SELECT DISTINCT unit FROM products WHERE unit IS NOT NULL")))
        inUse.append(r.value(QStringLiteral("unit")));
    return buildUnitList(inUse);
}

// orZero and orNull both read through here, so they agree on what counts as a number and differ
// only in what stands in for a missing one.
std::optional<double> readDecimal(const QString& text)
{
    return Format::readTyped(text);
}

namespace {
double orZero(const QString& text)
{
    return readDecimal(text).value_or(0.0);
}

// Keeps "not entered" apart from zero: a blank wholesale price or commission rate is stored as
// NULL, while a typed 0 is stored as 0.
QVariant orNull(const QString& text)
{
    const auto d = readDecimal(text);
    return d ? QVariant(*d) : QVariant();
}
} // namespace

Row productRow(const ProductEntries& e, qint64 tenantId)
{
    // Read once because it fills both tax_rate and default_gst_rate, which must hold the same
    // value.
    const double gst = orZero(e.gstRate);
    Row row;
    row.insert(QStringLiteral("tenant_id"), tenantId);
    // No category is stored as 0, while no brand is stored as NULL; a query for products without
    // one must test for the right value.
    row.insert(QStringLiteral("category_id"), e.categoryId.value_or(0));
    row.insert(QStringLiteral("brand_id"), e.brandId ? QVariant(*e.brandId) : QVariant());
    row.insert(QStringLiteral("name"), e.name.trimmed());
    row.insert(QStringLiteral("product_type"), e.productType);
    row.insert(QStringLiteral("hsn_code"), e.hsnCode.trimmed());
    row.insert(QStringLiteral("purchase_price"), orZero(e.purchasePrice));
    row.insert(QStringLiteral("wholesale_price"), orNull(e.wholesalePrice));
    row.insert(QStringLiteral("sale_price"), orZero(e.salePrice));
    row.insert(QStringLiteral("mrp"), orZero(e.mrp));
    row.insert(QStringLiteral("tax_rate"), gst);
    row.insert(QStringLiteral("commission_rate"), orNull(e.commissionRate));
    row.insert(QStringLiteral("unit"), e.unit);
    row.insert(QStringLiteral("default_gst_rate"), gst);
    row.insert(QStringLiteral("min_stock_level"), 0.0);
    row.insert(QStringLiteral("image"), e.image.isEmpty() ? QVariant() : QVariant(e.image));
    // registerListing shows only rows with is_active = 1, so a saved product appears in the
    // register.
    row.insert(QStringLiteral("is_active"), 1);
    return row;
}

QString checkNumbers(const ProductEntries& e)
{
    // The rates are tried in this order and the first problem is returned, so the user gets one
    // message at a time.
    for (const QString* rate : {&e.purchasePrice, &e.wholesalePrice, &e.salePrice, &e.mrp, &e.gstRate, &e.commissionRate}) {
        if (const QString problem = Bounds::rateText(*rate); !problem.isEmpty())
            return problem;
    }
    Bounds::Check check;
    // The value of the opening stock is checked besides its quantity, because two numbers within
    // their own bounds can still multiply to an amount beyond its bound. A stock of 40 at 25.50 is
    // checked as quantity 40 and amount 1020.
    check.quantity(Bounds::typedAtSave(e.openingStock)).amount(orZero(e.openingStock) * orZero(e.purchasePrice));
    return check.problem();
}

Outcome saveProduct(DatabaseHandle& db, const ProductEntries& entries, qint64 tenantId, std::optional<qint64> editId,
                    const QString& nowIso)
{
    const Row row = productRow(entries, tenantId);
    return Saving::save(db, checkNumbers(entries), QStringLiteral("Product Save Error: "), [&](DatabaseHandle& tx) {
        if (editId) {
            // Stock is moved only by documents; an edit never touches it.
            if (tx.updateRows(QStringLiteral("products"), row, QStringLiteral("id = ?"), {*editId}) == 0)
                throw DatabaseError(QStringLiteral("No product with id %1").arg(*editId));
            // Reached only when a row was updated. An id that matches no product throws above, so
            // editing a product deleted in the meantime is not answered as saved.
            return Outcome::done(*editId);
        }
        // The insert comes before the stock because openStock needs the new id. A blank opening
        // stock or purchase price is passed on as 0.
        const qint64 id = tx.insertRow(QStringLiteral("products"), row);
        StockMoves::openStock(tx, tenantId, id, orZero(entries.openingStock), orZero(entries.purchasePrice), nowIso);
        return Outcome::done(id);
    });
}

namespace {
// Only what the register shows: a long catalogue then costs a few columns a row.
const RegisterPage::Listing& registerListing()
{
    // The left joins keep products without a category or brand in the register; inner joins would
    // drop them.
    static const RegisterPage::Listing l{"SELECT p.id, p.name, p.image, p.hsn_code, p.unit, p.default_gst_rate, "
                                         "c.name AS category_name, b.name AS brand_name FROM products p "
                                         "LEFT JOIN product_categories c ON p.category_id = c.id "
                                         "LEFT JOIN product_brands b ON p.brand_id = b.id "
                                         "WHERE p.is_active = 1",
                                         "p.id",
                                         {"p.name", "c.name", "p.hsn_code"},
                                         {RegisterPage::textsMatching("product_search", "name hsn_code"),
                                          // Categories are few: their names are checked as they are.
                                          "SELECT id FROM products WHERE category_id IN "
                                          "(SELECT id FROM product_categories WHERE kestro_contains(name, ?2))"}};
    return l;
}

} // namespace

RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    // Names seldom repeat down a catalogue and an HSN code is a few digits,
    // so a look-up of each for an earlier copy costs more time than it saves
    // bytes: they are held as met.
    static const QStringList heldAsMet{QStringLiteral("name"), QStringLiteral("hsn_code")};
    // The window is cut by id and not by a row offset, so products added while the user scrolls do
    // not shift rows from one window to the next.
    return RegisterPage::read(db, registerListing(), search, beforeId, limit, {}, heldAsMet);
}

std::optional<Row> loadProduct(DatabaseHandle& db, qint64 id)
{
    // Looks up by id alone, so it also finds an inactive product that the register leaves out.
    const Rows rows = db.querySql(QStringLiteral("SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
                                                 "LEFT JOIN product_categories c ON p.category_id = c.id "
                                                 "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.id = ?"),
                                  {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

Outcome deleteProduct(DatabaseHandle& db, qint64 id)
{
    // The check runs inside the transaction so no line can slip in between.
    return Saving::remove(db, QString(), MasterDeletes::deleteLog(), [id](DatabaseHandle& tx) {
        if (ReferenceChecks::isProductReferenced(tx, id))
            return Outcome::refused(QString::fromLatin1(kProductInUseMessage));
        // The stock rows go only after the reference check has passed; a refused product keeps its
        // stock untouched.
        StockMoves::dropStock(tx, id);
        tx.deleteRows(QStringLiteral("products"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

bool isCategoryInUse(DatabaseHandle& db, qint64 id)
{
    // One matching row settles the question, hence the limit of 1. Inactive products count as
    // well, since their rows still hold the category's id.
    return !db.queryTable(QStringLiteral("products"), QStringLiteral("category_id = ?"), {id}, {}, 1).isEmpty();
}

bool isBrandInUse(DatabaseHandle& db, qint64 id)
{
    return !db.queryTable(QStringLiteral("products"), QStringLiteral("brand_id = ?"), {id}, {}, 1).isEmpty();
}

Outcome deleteCategory(DatabaseHandle& db, qint64 id)
{
    // isCategoryInUse gets the transaction's handle, not db, so the answer belongs to the same
    // transaction as the delete. Without the check, products could be left holding the id of a
    // category that is gone.
    return Saving::remove(db, QString(), MasterDeletes::deleteLog(), [id](DatabaseHandle& tx) {
        if (isCategoryInUse(tx, id))
            return Outcome::refused(QString::fromLatin1(kInUseMessage));
        tx.deleteRows(QStringLiteral("product_categories"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteBrand(DatabaseHandle& db, qint64 id)
{
    // Works as deleteCategory does, with the products' brand_id as the reference that blocks it.
    return Saving::remove(db, QString(), MasterDeletes::deleteLog(), [id](DatabaseHandle& tx) {
        if (isBrandInUse(tx, id))
            return Outcome::refused(QString::fromLatin1(kInUseMessage));
        tx.deleteRows(QStringLiteral("product_brands"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

Outcome deleteGodown(DatabaseHandle& db, qint64 id)
{
    // A products row has no godown column, so the check asks ReferenceChecks instead of looking in
    // the products table.
    return Saving::remove(db, QString(), MasterDeletes::deleteLog(), [id](DatabaseHandle& tx) {
        if (ReferenceChecks::isGodownReferenced(tx, id))
            return Outcome::refused(QString::fromLatin1(kGodownHoldsStockMessage));
        tx.deleteRows(QStringLiteral("godowns"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id);
    });
}

} // namespace ProductService
