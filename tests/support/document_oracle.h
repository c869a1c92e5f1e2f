#pragma once

#include "services/sale_service.h"

#include <QStringList>

// The in-memory searches the document registers ran before their searches
// went to SQL: what each register's window reader must match.
namespace SaleOracle {
// Case-insensitive match of party name or invoice number (the query is not
// trimmed; an empty query matches everything).
bool matchesSearch(const SaleService::SaleListing& sale, const QString& query);
} // namespace SaleOracle

namespace PurchaseOracle {
// Case-insensitive match of party_name or invoice_no (query not trimmed).
bool matchesSearch(const Row& purchase, const QString& query);
} // namespace PurchaseOracle

// The texts each register's search looks in.
namespace ReturnOracle {
QStringList searchedTexts(const Row& row); // party name, number and stored type
} // namespace ReturnOracle

namespace QuotationOracle {
QStringList searchedTexts(const Row& row); // party name and number
} // namespace QuotationOracle

namespace OrderOracle {
QStringList searchedTexts(const Row& row); // party name, number and type
} // namespace OrderOracle

namespace ChallanOracle {
QStringList searchedTexts(const Row& row); // party name and number
} // namespace ChallanOracle
