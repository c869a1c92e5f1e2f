/*
 * Gives the full list of active products in two shapes, as Rows and as a RowTable, from one shared
 * query, and names the columns a search compares, so a paged reader can be checked against it.
 */
#include "support/product_oracle.h"

#include "support/table_oracle.h"

namespace ProductOracle {

namespace {

QString productRegisterSql()
{
    // Left joins keep products whose category or brand is absent; those names come back null.
    return QStringLiteral("SELECT p.id, p.name, p.image, p.hsn_code, p.unit, p.default_gst_rate, "
                          "c.name AS category_name, b.name AS brand_name FROM products p "
                          "LEFT JOIN product_categories c ON p.category_id = c.id "
                          "LEFT JOIN product_brands b ON p.brand_id = b.id "
                          "WHERE p.is_active = 1 ORDER BY p.id DESC");
}

} // namespace

Rows loadRegister(DatabaseHandle& db)
{
    return db.querySql(productRegisterSql());
}

RowTable loadRegisterRows(DatabaseHandle& db)
{
    return queryRows(db, productRegisterSql());
}

QStringList searchedColumns()
{
    return {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("hsn_code")};
}

QStringList searchedTexts(const Row& row)
{
    return TableOracle::textsOf(row, searchedColumns());
}

} // namespace ProductOracle
