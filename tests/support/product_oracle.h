#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"

// The product register read whole, and the texts its screen searched in
// memory: what ProductService::loadRegisterPage's windows and SQL search must give.
namespace ProductOracle {

// The active products, newest first: the columns the register shows (id,
// name, image, hsn_code, unit, default_gst_rate) with category_name and brand_name.
Rows loadRegister(DatabaseHandle& db);
// The same rows held compactly.
RowTable loadRegisterRows(DatabaseHandle& db);
// What the search looks in: name, category name and HSN code (empty when absent).
QStringList searchedTexts(const Row& row);
// The columns whose texts searchedTexts gives (a compact register reads them in place).
QStringList searchedColumns();

} // namespace ProductOracle
