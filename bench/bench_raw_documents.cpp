/*
 * Holds the steps several raw document saves share: binding a header, writing balances, moving
 * stock, and small helpers that pick rows. bindHeader leaves stepping to its caller, setBalances
 * and newestId finalize what they prepare, and RawStockMove keeps its two statements for life and
 * takes one product through both at each move.
 */
#include "bench_raw_documents.h"

namespace Bench {

void bindHeader(sqlite3_stmt* header, const HeaderFigures& f)
{
    sqlite3_bind_int64(header, 1, f.party);
    sqlite3_bind_text(header, 2, f.number.constData(), -1, SQLITE_TRANSIENT);
    int at = 3;
    for (const Money m : {f.subtotal, f.cgst, f.sgst, f.total, f.paid})
        sqlite3_bind_double(header, at++, m.rupees());
}

void setBalances(sqlite3* db, const std::map<sqlite3_int64, double>& balances)
{
    sqlite3_stmt* balance = prepare(db, "UPDATE accounts SET current_balance = round(?, 2) WHERE id = ?");
    for (const auto& [account, amount] : balances) {
        sqlite3_bind_double(balance, 1, amount);
        sqlite3_bind_int64(balance, 2, account);
        step(db, balance);
    }
    sqlite3_finalize(balance);
}

sqlite3_int64 newestId(sqlite3* db, const char* table)
{
    // A table name cannot be a bound parameter, so it is joined into the text. MAX over an empty
    // table gives one NULL row, read as 0.
    sqlite3_stmt* st = prepare(db, ("SELECT MAX(id) FROM " + std::string(table)).c_str());
    check(sqlite3_step(st), db, "newest id");
    const sqlite3_int64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

int firstRoundOn(std::map<sqlite3_int64, int>& used, sqlite3_int64 size, int rounds)
{
    // A size not met before starts at 0: two runs of 50 rounds get 0, then 50.
    const int first = used[size];
    used[size] += rounds;
    return first;
}

RawStockMove::RawStockMove(sqlite3* db)
    : m_db(db),
      m_find(prepare(db, "SELECT id FROM inventory WHERE product_id = ? AND tenant_id = 1 "
                         "AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1")),
      m_move(prepare(db, "UPDATE inventory SET quantity = quantity + ? WHERE id = ?"))
{
}

void RawStockMove::move(sqlite3_int64 product, double quantity)
{
    sqlite3_stmt* find = m_find.get();
    sqlite3_bind_int64(find, 1, product);
    check(sqlite3_step(find), m_db, "find stock");
    const sqlite3_int64 row = sqlite3_column_int64(find, 0);
    // The id is copied out first, since a reset ends the row it came from.
    sqlite3_reset(find);
    sqlite3_bind_double(m_move.get(), 1, quantity);
    sqlite3_bind_int64(m_move.get(), 2, row);
    step(m_db, m_move.get());
}

} // namespace Bench
