#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"

// The product register read whole: what ProductService::loadRegisterPage's
// windows must give, one after another.
namespace ProductOracle {

// The active products, newest first: the columns the register shows (id,
// name, image, hsn_code, unit, default_gst_rate) with category_name and brand_name.
Rows loadRegister(DatabaseHandle& db);
// The same rows held compactly.
RowTable loadRegisterRows(DatabaseHandle& db);

} // namespace ProductOracle
