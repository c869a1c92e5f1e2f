/*
 * Reads registers to their end through everyWindow, which passes the last row's id as the bound of
 * the next read, and offers the same sales by one plain SELECT with an in-memory search to compare
 * them with.
 */
#include "support/register_reads.h"

#include "support/document_oracle.h"

namespace RegisterReads {

Rows windows(TestEnv& env, const WindowReader& read, const QString& search, int window)
{
    // With a window of 2 and ids 5, 4, 3, the first read has no bound and gives 5 and 4; the next
    // gets 4 and gives 3.
    return everyWindow(
        env,
        [&](DatabaseHandle& db, std::optional<qint64> before) { return read(db, search, before, window); },
        [](const RegisterPage::Window& w) { return w.rows.toRows(); },
        [](const Row& row) { return row.value(QStringLiteral("id")).toLongLong(); }, window);
}

QVector<SaleService::SaleListing> saleWindows(TestEnv& env, const QString& search, int window)
{
    return everyWindow(
        env,
        [&](DatabaseHandle& db, std::optional<qint64> before) {
            return SaleService::loadSalesPage(db, search, before, window);
        },
        [](const SaleService::SalesPage& page) { return page.sales; },
        [](const SaleService::SaleListing& sale) { return sale.id; }, window);
}

Rows plainSales(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral(
        "SELECT t.id, t.invoice_no, a.name AS party_name, t.date "
        "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
        "WHERE t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL) ORDER BY t.id DESC"));
}

bool saleMatches(const Row& row, const QString& query)
{
    // Only these two fields are filled, so the oracle can match a plain row on nothing else.
    SaleService::SaleListing sale;
    sale.partyName = row.value(QStringLiteral("party_name")).toString();
    sale.invoiceNo = row.value(QStringLiteral("invoice_no")).toString();
    return SaleOracle::matchesSearch(sale, query);
}

} // namespace RegisterReads
