// Editing and deleting a sale on a book of 100,000 and of 1,000,000 sales,
// about two lines of each book per sale as saves leave them (nine in twenty
// paid in part at save, one in twenty with a later receipt and its voucher),
// through SaleService and, side by side, as the fewest plain statements
// that make the same writes, in a process of its own (Bench::alternate).
// Each round edits (or deletes) another sale, so no history piles up on one.
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/sale_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace Bench;

constexpr int kCustomers = 2000;
constexpr int kProducts = 2000;
constexpr int kLater = 20;   // one sale in this many has a later receipt
constexpr int kPaidAtSave = 9; // and this many in kLater were paid in part at save
constexpr double kTotal = 100, kAtSave = 50, kReceipt = 30;
const char* const kDate = "2025-06-01";
const char* const kReceiptDate = "2025-06-10";

sqlite3_int64 customerOf(sqlite3_int64 sale)
{
    return 1 + sale % kCustomers;
}

// The sale a round deletes: one with money at save and a later receipt, never
// the newest (the bare side finds the book's size from it).
sqlite3_int64 deletedSale(sqlite3_int64 sales, int round)
{
    return sales - sqlite3_int64(kLater) * (round + 1);
}

// The sale a round edits: one with money at save and no later receipt.
sqlite3_int64 editedSale(sqlite3_int64 sales, int round)
{
    return deletedSale(sales, round) + 5;
}

void fill(sqlite3* db, int sales)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> anyProduct(1, kProducts);
    {
        Insert account(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?1, 1, ?2, 'Customer')");
        for (int i = 1; i <= kCustomers; ++i)
            account.row({sqlite3_int64(i), "Customer " + std::to_string(i)});
    }
    RawPosting::addCashAccount(db);
    const sqlite3_int64 cash = sqlite3_last_insert_rowid(db);
    {
        Insert product(db, "INSERT INTO products (id, tenant_id, name, sale_price) VALUES (?1, 1, ?2, 100)");
        Insert stock(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity) VALUES (1, 0, ?1, 1000000)");
        for (int i = 1; i <= kProducts; ++i) {
            product.row({sqlite3_int64(i), "Product " + std::to_string(i)});
            stock.row({sqlite3_int64(i)});
        }
    }
    Insert sale(db, "INSERT INTO transactions (id, tenant_id, financial_year_id, branch_id, account_id, type, is_pos, "
                    "date, invoice_no, is_gst_bill, subtotal, cgst_amount, sgst_amount, total_amount, amount_paid, "
                    "payment_method) VALUES (?1, 1, 1, 0, ?2, 'Sale', 0, ?3, ?4, 0, ?5, 0, 0, ?5, ?6, ?7)");
    Insert line(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, amount, gst_rate, "
                    "gst_amount) VALUES (?1, ?2, 1, ?3, ?3, 0, 0)");
    Insert khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                     "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                     "VALUES (1, 0, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 'Dr')");
    Insert ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                      "voucher_no, ref_type, ref_id, notes) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    Insert voucher(db, "INSERT INTO vouchers (tenant_id, financial_year_id, branch_id, date, type, ref_no, narration, "
                       "posted_from) VALUES (1, 1, 0, ?1, 'Receipt', ?2, ?3, 'Sales Invoice')");
    Insert entry(db, "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) VALUES (?1, ?2, 'Cr', ?3)");
    std::map<sqlite3_int64, double> balances;
    const auto post = [&](sqlite3_int64 account, const std::string& date, const std::string& particulars,
                          const std::string& voucherType, double debit, double credit, const std::string& number,
                          const std::string& ref, sqlite3_int64 id, Value note) {
        khata.row({account, date, particulars, ref, id, debit, credit});
        ledger.row({account, date, particulars, voucherType, debit, credit, number, ref, id, note});
        balances[account] += debit - credit;
    };
    for (sqlite3_int64 i = 1; i <= sales; ++i) {
        const std::string no = "INV-" + std::to_string(i);
        const sqlite3_int64 customer = customerOf(i);
        const bool atSave = i % kLater < kPaidAtSave;
        const bool later = i % kLater == 0;
        const double paid = (atSave ? kAtSave : 0) + (later ? kReceipt : 0);
        sale.row({i, customer, std::string(kDate), no, kTotal, paid, std::string(atSave ? "Cash" : "Credit")});
        line.row({i, sqlite3_int64(anyProduct(rng)), kTotal});
        post(customer, kDate, "Sales Invoice " + no, "Sales Invoice", kTotal, 0, no, "Sale", i, {});
        if (atSave) {
            post(customer, kDate, "Receipt against " + no, "Receipt", 0, kAtSave, no, "Receipt at Save", i, {});
            post(cash, kDate, "Receipt against " + no, "Receipt", kAtSave, 0, no, "Receipt at Save (Money)", i, {});
        }
        if (later) {
            voucher.row({std::string(kReceiptDate), no, "Payment received against Invoice #" + no});
            const sqlite3_int64 v = sqlite3_last_insert_rowid(db);
            entry.row({v, customer, kReceipt});
            const std::string note = std::to_string(v);
            post(customer, kReceiptDate, "Payment against " + no, "Receipt", 0, kReceipt, no, "Receipt", i, note);
            post(cash, kReceiptDate, "Payment against " + no, "Receipt", kReceipt, 0, no, "Receipt (Money)", i, note);
        }
    }
    sqlite3_stmt* balance = prepare(db, "UPDATE accounts SET current_balance = round(?, 2) WHERE id = ?");
    for (const auto& [account, amount] : balances) {
        sqlite3_bind_double(balance, 1, amount);
        sqlite3_bind_int64(balance, 2, account);
        step(db, balance);
    }
    sqlite3_finalize(balance);
}

// The book of `sales` sales, the service pointed at it. Both sizes are kept.
const QString& book(int sales)
{
    static std::map<int, std::unique_ptr<SeededDatabase>> books;
    auto& held = books[sales];
    if (!held)
        held = std::make_unique<SeededDatabase>(QStringLiteral("sale_edits_%1.db").arg(sales),
                                                [sales](sqlite3* db) { fill(db, sales); });
    held->use();
    return held->path();
}

// The edit a round makes: two lines where there was one, more money received.
SaleService::SaleEntry edit(sqlite3_int64 id)
{
    SaleService::SaleEntry e;
    e.saleId = id;
    e.accountId = customerOf(id);
    e.date = QDate::fromString(QString::fromLatin1(kDate), Qt::ISODate);
    e.invoiceNo = QStringLiteral("INV-%1").arg(id);
    e.paymentMethod = QStringLiteral("Cash");
    e.amountReceived = Money::fromRupees(80);
    e.items = {SaleService::SaleItem{1 + id % kProducts, 3, 120, 0}, SaleService::SaleItem{1 + (id + 7) % kProducts, 2, 45.5, 0}};
    return e;
}

// The book's size as the bare side reads it: its newest sale, which no round touches.
sqlite3_int64 salesIn(sqlite3* db)
{
    sqlite3_stmt* st = prepare(db, "SELECT MAX(id) FROM transactions");
    check(sqlite3_step(st), db, "newest sale");
    const sqlite3_int64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// A balance moved as the program moves it: one statement per line, rounded to the paisa.
struct RawBalance {
    explicit RawBalance(sqlite3* db)
        : db(db), move(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?"))
    {
    }
    void by(sqlite3_int64 account, double amount)
    {
        sqlite3_bind_double(move, 1, amount);
        sqlite3_bind_int64(move, 2, account);
        step(db, move);
    }
    sqlite3* db;
    sqlite3_stmt* move;
};

// What both raw sides stand on: the book's size, the balance and stock moves,
// and the stored lines' goods put back.
class RawSaleChange {
protected:
    explicit RawSaleChange(sqlite3* db)
        : m_db(db), m_sales(salesIn(db)), m_balance(db), m_stock(db),
          m_items(prepare(db, "SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ?"))
    {
    }
    void putBack(sqlite3_int64 id)
    {
        sqlite3_bind_int64(m_items, 1, id);
        while (check(sqlite3_step(m_items), m_db, "items"), sqlite3_data_count(m_items) > 0)
            m_stock.move(sqlite3_column_int64(m_items, 0), sqlite3_column_double(m_items, 1));
        sqlite3_reset(m_items);
    }
    sqlite3* m_db;
    sqlite3_int64 m_sales;
    RawBalance m_balance;
    RawStockMove m_stock;
    sqlite3_stmt* m_items;
};

// The edit's writes: the stored goods back, the total line rewritten in place
// on both books, the money the edit adds as a line of its own (and its money
// line), the header rewritten and the lines written afresh.
class RawEdit : RawSaleChange {
public:
    explicit RawEdit(sqlite3* db)
        : RawSaleChange(db),
          m_header(prepare(db, "SELECT account_id, amount_paid FROM transactions WHERE id = ?")),
          m_total(prepare(db, "SELECT p.id, l.id, p.debit, a.type FROM party_ledgers p JOIN ledgers l "
                              "ON l.ref_type = 'Sale' AND l.ref_id = ?1 LEFT JOIN accounts a ON a.id = p.account_id "
                              "WHERE p.ref_type = 'Sale' AND p.ref_id = ?1")),
          m_khataTotal(prepare(db, "UPDATE party_ledgers SET financial_year_id = 1, account_id = ?, date = ?, "
                                   "particulars = ?, debit = ?, credit = 0, balance_type = 'Dr' WHERE id = ?")),
          m_ledgerTotal(prepare(db, "UPDATE ledgers SET account_id = ?, date = ?, particulars = ?, "
                                    "voucher_type = 'Sales Invoice', debit = ?, credit = 0, voucher_no = ? WHERE id = ?")),
          m_cash(prepare(db, "SELECT id FROM accounts WHERE type = 'Cash' ORDER BY id LIMIT 1")),
          m_khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                      "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                      "VALUES (1, 0, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 'Dr')"),
          m_ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                       "voucher_no, ref_type, ref_id) VALUES (1, ?1, ?2, ?3, 'Receipt', ?4, ?5, ?6, ?7, ?8)"),
          m_update(prepare(db, "UPDATE transactions SET tenant_id = 1, financial_year_id = 1, branch_id = 0, account_id = ?1, "
                               "type = 'Sale', date = ?2, invoice_no = ?3, is_gst_bill = 0, subtotal = ?4, cgst_amount = 0, "
                               "sgst_amount = 0, total_amount = ?7, amount_paid = ?5, payment_method = 'Cash', "
                               "commission_account_id = NULL, is_pos = 0 WHERE id = ?6")),
          m_dropItems(prepare(db, "DELETE FROM transaction_items WHERE transaction_id = ?")),
          m_dropCharges(prepare(db, "DELETE FROM transaction_charges WHERE transaction_id = ?")),
          m_line(prepare(db, "INSERT INTO transaction_items (amount, gst_amount, gst_rate, product_id, quantity, rate, "
                             "transaction_id) VALUES (?, 0, 0, ?, ?, ?, ?)"))
    {
    }
    void run(int round)
    {
        sqlite3* db = m_db;
        const sqlite3_int64 id = editedSale(m_sales, round);
        const SaleService::SaleEntry e = edit(id);
        const Documents::Totals t = SaleService::saleTotals(e);
        const std::string no = e.invoiceNo.toStdString(), date = kDate;
        const std::string today = Format::businessDate(Clock::now().date()).toStdString();
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_bind_int64(m_header, 1, id);
        check(sqlite3_step(m_header), db, "header");
        const sqlite3_int64 party = sqlite3_column_int64(m_header, 0);
        const double paid = sqlite3_column_double(m_header, 1);
        sqlite3_reset(m_header);
        putBack(id);
        sqlite3_bind_int64(m_total, 1, id);
        check(sqlite3_step(m_total), db, "total line");
        const sqlite3_int64 khataLine = sqlite3_column_int64(m_total, 0), ledgerLine = sqlite3_column_int64(m_total, 1);
        const double before = sqlite3_column_double(m_total, 2);
        sqlite3_reset(m_total);
        const double total = t.grandTotal.rupees();
        m_balance.by(party, -before);
        m_balance.by(party, total);
        const std::string particulars = "Sales Invoice " + no;
        sqlite3_bind_int64(m_khataTotal, 1, party);
        sqlite3_bind_text(m_khataTotal, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_khataTotal, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_khataTotal, 4, total);
        sqlite3_bind_int64(m_khataTotal, 5, khataLine);
        step(db, m_khataTotal);
        sqlite3_bind_int64(m_ledgerTotal, 1, party);
        sqlite3_bind_text(m_ledgerTotal, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_ledgerTotal, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_ledgerTotal, 4, total);
        sqlite3_bind_text(m_ledgerTotal, 5, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_ledgerTotal, 6, ledgerLine);
        step(db, m_ledgerTotal);
        // The money the edit adds: the customer's credit, the cash's debit.
        const double more = e.amountReceived.rupees() - paid;
        check(sqlite3_step(m_cash), db, "cash account");
        const sqlite3_int64 cash = sqlite3_column_int64(m_cash, 0);
        sqlite3_reset(m_cash);
        const std::string settled = "Receipt against " + no + " (changed at edit)";
        for (const auto& [account, debit, credit, ref] :
             {std::tuple{party, 0.0, more, "Receipt at Edit"}, std::tuple{cash, more, 0.0, "Receipt at Edit (Money)"}}) {
            m_balance.by(account, debit - credit);
            m_khata.row({account, today, settled, std::string(ref), id, debit, credit});
            m_ledger.row({account, today, settled, debit, credit, no, std::string(ref), id});
        }
        sqlite3_bind_int64(m_update, 1, party);
        sqlite3_bind_text(m_update, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_update, 3, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_update, 4, t.subtotal.rupees());
        sqlite3_bind_double(m_update, 7, total);
        sqlite3_bind_double(m_update, 5, e.amountReceived.rupees());
        sqlite3_bind_int64(m_update, 6, id);
        step(db, m_update);
        for (sqlite3_stmt* drop : {m_dropItems, m_dropCharges}) {
            sqlite3_bind_int64(drop, 1, id);
            step(db, drop);
        }
        for (qsizetype i = 0; i < e.items.size(); ++i) {
            const auto& item = e.items.at(i);
            sqlite3_bind_double(m_line, 1, t.lines.at(i).gross.rupees());
            sqlite3_bind_int64(m_line, 2, item.productId.toLongLong());
            sqlite3_bind_double(m_line, 3, item.quantity);
            sqlite3_bind_double(m_line, 4, item.rate);
            sqlite3_bind_int64(m_line, 5, id);
            step(db, m_line);
            m_stock.move(item.productId.toLongLong(), -item.quantity);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }

private:
    sqlite3_stmt* m_header;
    sqlite3_stmt* m_total;
    sqlite3_stmt* m_khataTotal;
    sqlite3_stmt* m_ledgerTotal;
    sqlite3_stmt* m_cash;
    Insert m_khata;
    Insert m_ledger;
    sqlite3_stmt* m_update;
    sqlite3_stmt* m_dropItems;
    sqlite3_stmt* m_dropCharges;
    sqlite3_stmt* m_line;
};

// The references of a sale's lines: its total, the money settled on it at
// save, at edits and later, and those moneys' lines on the money accounts.
#define KESTRO_SALE_REFS                                                                                               \
    "('Sale', 'Receipt at Save', 'Receipt at Edit', 'Receipt', 'Receipt at Save (Money)', 'Receipt at Edit (Money)', " \
    "'Receipt (Money)')"

// The delete's writes: the later receipts' vouchers, every line of the sale
// off both books and its balance, its goods back, its rows.
class RawDelete : RawSaleChange {
public:
    explicit RawDelete(sqlite3* db)
        : RawSaleChange(db),
          m_vouchers(prepare(db, "SELECT v.id FROM ledgers l JOIN vouchers v ON v.id = CAST(l.notes AS INTEGER) "
                                 "AND v.type = 'Receipt' AND v.posted_from = 'Sales Invoice' "
                                 "WHERE l.ref_type = 'Receipt' AND l.ref_id = ?")),
          m_dropEntries(prepare(db, "DELETE FROM voucher_entries WHERE voucher_id = ?")),
          m_dropVoucher(prepare(db, "DELETE FROM vouchers WHERE id = ?")),
          m_lines(prepare(db, "SELECT p.account_id, p.debit - p.credit, a.type FROM party_ledgers p LEFT JOIN accounts a "
                              "ON a.id = p.account_id WHERE p.ref_type IN " KESTRO_SALE_REFS " AND p.ref_id = ?")),
          m_dropKhata(prepare(db, "DELETE FROM party_ledgers WHERE ref_type IN " KESTRO_SALE_REFS " AND ref_id = ?")),
          m_dropLedger(prepare(db, "DELETE FROM ledgers WHERE ref_type IN " KESTRO_SALE_REFS " AND ref_id = ?")),
          m_dropCharges(prepare(db, "DELETE FROM transaction_charges WHERE transaction_id = ?")),
          m_dropItems(prepare(db, "DELETE FROM transaction_items WHERE transaction_id = ?")),
          m_dropSale(prepare(db, "DELETE FROM transactions WHERE id = ?"))
    {
    }
    void run(int round)
    {
        sqlite3* db = m_db;
        const sqlite3_int64 id = deletedSale(m_sales, round);
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_bind_int64(m_vouchers, 1, id);
        while (check(sqlite3_step(m_vouchers), db, "vouchers"), sqlite3_data_count(m_vouchers) > 0) {
            const sqlite3_int64 v = sqlite3_column_int64(m_vouchers, 0);
            for (sqlite3_stmt* drop : {m_dropEntries, m_dropVoucher}) {
                sqlite3_bind_int64(drop, 1, v);
                step(db, drop);
            }
        }
        sqlite3_reset(m_vouchers);
        sqlite3_bind_int64(m_lines, 1, id);
        while (check(sqlite3_step(m_lines), db, "lines"), sqlite3_data_count(m_lines) > 0) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(m_lines, 2));
            const bool creditSide = type && std::string(type) == "Supplier";
            const double debitLessCredit = sqlite3_column_double(m_lines, 1);
            m_balance.by(sqlite3_column_int64(m_lines, 0), creditSide ? debitLessCredit : -debitLessCredit);
        }
        sqlite3_reset(m_lines);
        putBack(id);
        for (sqlite3_stmt* drop : {m_dropKhata, m_dropLedger, m_dropCharges, m_dropItems, m_dropSale}) {
            sqlite3_bind_int64(drop, 1, id);
            step(db, drop);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }

private:
    sqlite3_stmt* m_vouchers;
    sqlite3_stmt* m_dropEntries;
    sqlite3_stmt* m_dropVoucher;
    sqlite3_stmt* m_lines;
    sqlite3_stmt* m_dropKhata;
    sqlite3_stmt* m_dropLedger;
    sqlite3_stmt* m_dropCharges;
    sqlite3_stmt* m_dropItems;
    sqlite3_stmt* m_dropSale;
};

// One raw edit (or delete) of the round in args[0]; its statements live as
// long as the side's process.
template <typename Raw>
double rawRound(sqlite3* db, const SqlArgs& args)
{
    static Raw* raw = new Raw(db);
    raw->run(std::stoi(args.at(0)));
    return 0;
}

// The rows of the round's sale on both books and its own tables, and the
// vouchers of its number: what an edit or delete changes or takes away.
std::vector<std::string> saleRows()
{
    return {"SELECT * FROM transactions WHERE id = ?1",
            "SELECT * FROM transaction_items WHERE transaction_id = ?1 ORDER BY id",
            "SELECT * FROM transaction_charges WHERE transaction_id = ?1 ORDER BY id",
            "SELECT * FROM party_ledgers WHERE ref_id = ?1 ORDER BY id",
            "SELECT * FROM ledgers WHERE ref_id = ?1 ORDER BY id",
            "SELECT v.*, e.* FROM vouchers v LEFT JOIN voucher_entries e ON e.voucher_id = v.id "
            "WHERE v.ref_no = 'INV-' || ?1 ORDER BY v.id, e.id"};
}

// The book's size of the running benchmark, for the rounds' documents.
sqlite3_int64 g_sales = 0;

// The first round of a run: each run on a book goes on from the rounds of
// the runs before it, so it never meets a sale they edited or deleted.
int firstRoundOn(std::map<sqlite3_int64, int>& used, const benchmark::State& state)
{
    const int first = used[g_sales];
    used[g_sales] += int(state.max_iterations);
    return first;
}

void BM_EditSaleAlternating(benchmark::State& state)
{
    static std::map<sqlite3_int64, int> used;
    g_sales = state.range(0);
    const QString& path = book(int(g_sales));
    const Touched touched{[](int round) { return editedSale(g_sales, round); }, saleRows()};
    Bench::alternate(state, path, [&state](int n, double* cpu) {
        const SaleService::SaleEntry e = edit(editedSale(g_sales, n));
        return savedByService(state, [&e](DatabaseHandle& db) { return SaleService::saveSale(db, e, 1); }, cpu);
    }, &rawRound<RawEdit>, kWrittenTables, &touched, firstRoundOn(used, state));
}
BENCHMARK(BM_EditSaleAlternating)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DeleteSaleAlternating(benchmark::State& state)
{
    static std::map<sqlite3_int64, int> used;
    g_sales = state.range(0);
    const QString& path = book(int(g_sales));
    const Touched touched{[](int round) { return deletedSale(g_sales, round); }, saleRows()};
    Bench::alternate(state, path, [&state](int n, double* cpu) {
        const sqlite3_int64 id = deletedSale(g_sales, n);
        return savedByService(state, [id](DatabaseHandle& db) { return SaleService::deleteSale(db, id, 1); }, cpu);
    }, &rawRound<RawDelete>, kWrittenTables, &touched, firstRoundOn(used, state));
}
BENCHMARK(BM_DeleteSaleAlternating)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
