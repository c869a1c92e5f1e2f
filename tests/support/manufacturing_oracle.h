#pragma once

#include "services/manufacturing_service.h"

// The manufacturing registers read whole, and the searches their screens ran
// in memory: what the window readers and their SQL searches must give.
namespace ManufacturingOracle {

// Batch number or status holds the needle (any case).
bool processingMatches(const Row& batch, const QString& needle);
// Name or finished good holds the needle (any case).
bool bomMatches(const Row& bom, const QString& needle);

// Every order, newest first, with bom_name, finished_good_name and planned_quantity.
Rows loadWorkOrders(DatabaseHandle& db);
// Number, BOM or finished good holds the needle (any case).
bool workOrderMatches(const Row& order, const QString& needle);

// Every order, newest first, with vendor_name and `items`.
Rows loadJobWorkOrders(DatabaseHandle& db);
// Vendor or challan number holds the needle (any case).
bool jobWorkMatches(const Row& order, const QString& needle);

} // namespace ManufacturingOracle
