// Saving a sale of 13 lines and 2 charges on a business holding 100,000
// sales with 1,000,000 lines, through SaleService::saveSale and, side by
// side, as the same inserts and updates issued as raw SQL in one
// transaction with statements prepared once, in a process of its own.
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/local_db_service.h"
#include "services/sale_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>


#include <random>

namespace {

// Accounts and products are seeded with ids running from 1 to these counts, and entry() wraps its
// choices with a modulo of the same constants. Every id it makes therefore exists in the book, and
// changing a count here changes both sides together.
constexpr int kCustomers = 2000;
constexpr int kProducts = 2000;
constexpr int kSales = 100000;
constexpr int kLinesPerSale = 10;
// Lines of the sale being saved, apart from the kLinesPerSale of the sales already in the book. It
// stays well under kProducts, so the consecutive products entry() picks are all different within
// one sale.
constexpr int kLines = 13;

using namespace Bench;

void fill(sqlite3* db)
{
    // The fixed seed draws the same customers and products on each run, so timings from separate
    // runs are taken over the same book.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> anyCustomer(1, kCustomers);
    std::uniform_int_distribution<int> anyProduct(1, kProducts);

    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?, 1, ?, 'Customer')");
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string name = "Customer " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, acc);
    }
    sqlite3_finalize(acc);
    RawPosting::addCashAccount(db);
    sqlite3_stmt* prod = prepare(db, "INSERT INTO products (id, tenant_id, name, sale_price) VALUES (?, 1, ?, 100)");
    // Stock is kept under branch 0, the branch that the seeded sales and the raw header also
    // carry. It starts at 100,000 a product, while a saved line takes only 2.
    sqlite3_stmt* inv = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity) "
                                    "VALUES (1, 0, ?, 100000)");
    for (int i = 1; i <= kProducts; ++i) {
        const std::string name = "Product " + std::to_string(i);
        sqlite3_bind_int(prod, 1, i);
        sqlite3_bind_text(prod, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, prod);
        sqlite3_bind_int(inv, 1, i);
        step(db, inv);
    }
    sqlite3_finalize(prod);
    sqlite3_finalize(inv);

    // The header's figures agree with its ten lines: 10 x 100 gives the subtotal of 1000, 10 x 18
    // gives 180 of tax, split as 90 and 90, and the total is 1180.
    sqlite3_stmt* sale = prepare(db, "INSERT INTO transactions (id, tenant_id, financial_year_id, branch_id, "
                                     "account_id, type, is_pos, date, invoice_no, is_gst_bill, subtotal, cgst_amount, "
                                     "sgst_amount, total_amount, amount_paid, payment_method) "
                                     "VALUES (?, 1, 1, 0, ?, 'Sale', 0, '2025-06-01', ?, 1, 1000, 90, 90, 1180, 0, "
                                     "'Credit')");
    sqlite3_stmt* line = prepare(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, "
                                     "amount, gst_rate, gst_amount) VALUES (?, ?, 1, 100, 100, 18, 18)");
    // The sale's id is bound from the counter and not left to SQLite, so the lines below can refer
    // to i directly.
    for (int i = 1; i <= kSales; ++i) {
        const std::string no = "INV-" + std::to_string(i);
        sqlite3_bind_int(sale, 1, i);
        sqlite3_bind_int(sale, 2, anyCustomer(rng));
        sqlite3_bind_text(sale, 3, no.c_str(), -1, SQLITE_TRANSIENT);
        step(db, sale);
        for (int l = 0; l < kLinesPerSale; ++l) {
            sqlite3_bind_int(line, 1, i);
            sqlite3_bind_int(line, 2, anyProduct(rng));
            step(db, line);
        }
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(line);
}

SeededDatabase& shop()
{
    // The static fills the book on the first call only. Later calls find it made and just select
    // it again through use().
    static SeededDatabase s(QStringLiteral("sales_bench.db"), fill);
    s.use();
    return s;
}

SaleService::SaleEntry entry(int round)
{
    SaleService::SaleEntry e;
    // Round 0 gives account 1, round 1999 gives account 2000 and round 2000 starts again at 1.
    e.accountId = 1 + round % kCustomers;
    e.date = QDate(2026, 1, 5);
    e.isGstBill = true;
    e.paymentMethod = QStringLiteral("Cash");
    // Each round moves on by 13 products and wraps at the end: round 1 takes products 14 to 26,
    // and round 153 takes 1990 to 2000 and then 1 and 2. Two of each at rates 50 to 62 come to
    // 1456 before tax and charges.
    for (int i = 0; i < kLines; ++i)
        e.items.append(SaleService::SaleItem{1 + (round * kLines + i) % kProducts, 2, double(50 + i), 18});
    // Both amounts are positive; the direction is carried by the type text alone, which the raw
    // side writes to its table as it stands.
    e.charges = {SaleService::SaleCharge{QStringLiteral("Freight (Bhada)"), QStringLiteral("Addition"), Money::fromRupees(40)},
                 SaleService::SaleCharge{QStringLiteral("Cash Discount (Kasar)"), QStringLiteral("Deduction"), Money::fromRupees(10)}};
    // Less than the lines come to, so the sale is partly paid and the save has both a balance owed
    // and a receipt to record.
    e.amountReceived = Money::fromRupees(500);
    return e;
}

// The save's time on the database thread.
double saveByService(benchmark::State& state, const SaleService::SaleEntry& e, double* cpuMs = nullptr)
{
    // The entry is captured by reference and read on the database thread, and callers pass a
    // temporary. The save must therefore have finished by the time savedByService returns.
    return savedByService(state, [&e](DatabaseHandle& db) { return SaleService::saveSale(db, e, 1); }, cpuMs);
}

// The round is local, so it starts from 0 again each time the library calls this function, whether
// to settle the iteration count or for a repetition. The same entries are then saved anew into the
// book that shop() keeps.
void BM_SaveSaleService(benchmark::State& state)
{
    shop();
    int round = 0;
    for (auto _ : state)
        saveByService(state, entry(round++));
}
BENCHMARK(BM_SaveSaleService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same statements, prepared once, bound and stepped by hand on the
// bare-SQL side's connection (in its own process).
class RawSale {
public:
    // The fixed date, the 'Cash' method and the GST flag in the header's SQL repeat what entry()
    // sets, so a change there has to be made here as well. The question marks are bound by
    // position in run(), which ties the column order to the binds.
    explicit RawSale(sqlite3* raw)
        : m_db(raw),
          m_header(prepare(raw, "INSERT INTO transactions (tenant_id, financial_year_id, branch_id, "
                                "account_id, commission_account_id, type, is_pos, date, invoice_no, "
                                "is_gst_bill, subtotal, cgst_amount, sgst_amount, total_amount, "
                                "amount_paid, payment_method) VALUES (1, 1, 0, ?, NULL, 'Sale', 0, "
                                "'2026-01-05', ?, 1, ?, ?, ?, ?, ?, 'Cash')")),
          m_line(prepare(raw, "INSERT INTO transaction_items (transaction_id, product_id, quantity, "
                              "rate, amount, gst_rate, gst_amount) VALUES (?, ?, ?, ?, ?, ?, ?)")),
          m_stock(raw),
          m_charge(prepare(raw, "INSERT INTO transaction_charges (transaction_id, charge_name, type, "
                                "amount) VALUES (?, ?, ?, ?)")),
          m_lines(raw)
    {
    }
    void run(const SaleService::SaleEntry& e, int round)
    {
        sqlite3* raw = m_db;
        // Amounts come from the program's own totals, worked out before the transaction begins, so
        // the write lock is not held during the arithmetic.
        const Documents::Totals t = SaleService::saleTotals(e);
        // IMMEDIATE takes the write lock at once instead of at the first insert, and everything up
        // to the COMMIT is written as one transaction.
        check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
        // The B keeps these numbers apart from the seeded ones: round 7 saves INV-B7 while the
        // book already has INV-7.
        const QByteArray no = QByteArray("INV-B") + QByteArray::number(round);
        bindHeader(m_header, {e.accountId.toLongLong(), no, t.subtotal, t.cgst, t.sgst, t.grandTotal, e.amountReceived});
        step(raw, m_header);
        // Must be read before the next insert, since each line or charge inserted on this
        // connection would replace the value.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
        // The totals' lines are matched to the entry's items by index, so both must keep the same
        // order.
        for (int i = 0; i < e.items.size(); ++i) {
            const auto& item = e.items[i];
            sqlite3_bind_int64(m_line, 1, id);
            sqlite3_bind_int64(m_line, 2, item.productId.toLongLong());
            sqlite3_bind_double(m_line, 3, item.quantity);
            sqlite3_bind_double(m_line, 4, item.rate);
            sqlite3_bind_double(m_line, 5, t.lines[i].gross.rupees());
            sqlite3_bind_double(m_line, 6, item.gstRate);
            sqlite3_bind_double(m_line, 7, t.lines[i].gst.rupees());
            step(raw, m_line);
            m_stock.move(item.productId.toLongLong(), -item.quantity);
        }
        for (const auto& c : e.charges) {
            const QByteArray name = c.name.toUtf8();
            const QByteArray type = c.type.toUtf8();
            sqlite3_bind_int64(m_charge, 1, id);
            sqlite3_bind_text(m_charge, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_charge, 3, type.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(m_charge, 4, c.amount.rupees());
            step(raw, m_charge);
        }
        // The invoice's line, the money received at save, and that money in the cash account.
        const std::string number = no.toStdString();
        m_lines.post(e.accountId.toLongLong(), t.grandTotal.rupees(), 0, "Sale", id, "Sales Invoice " + number,
                     "Sales Invoice", number);
        // The received amount is posted twice, in opposite amount positions: here against the
        // customer and below in the cash account. The two cancel out, leaving the customer owing
        // the grand total less 500.
        m_lines.post(e.accountId.toLongLong(), 0, e.amountReceived.rupees(), "Receipt at Save", id,
                     "Receipt against " + number, "Receipt", number);
        m_lines.post(m_lines.cashAccount(), e.amountReceived.rupees(), 0, "Receipt at Save (Money)", id,
                     "Receipt against " + number, "Receipt", number);
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_header;
    sqlite3_stmt* m_line;
    RawStockMove m_stock;
    sqlite3_stmt* m_charge;
    RawPosting m_lines;
};

// One raw save of the round in args[0]; its statements live as long as the
// side's process.
double rawSale(sqlite3* db, const SqlArgs& args)
{
    // Built from the connection of the first call; later calls ignore their db argument, so the
    // process must keep using that one connection.
    static RawSale* raw = new RawSale(db);
    // Only strings reach this side, so the round travels as text and entry() rebuilds the same
    // sale from it.
    const int round = std::stoi(args.at(0));
    raw->run(entry(round), round);
    return 0;
}

void BM_SaveSaleRawSql(benchmark::State& state)
{
    rawSavesAlone(state, shop().path(), &rawSale);
}
// The saves run in another process, so the reported time is the one handed to the library for each
// iteration, not its own clock around the loop.
BENCHMARK(BM_SaveSaleRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two saves in turns on the wall clock, so a busy spell slows both alike.
void BM_SaveSaleAlternating(benchmark::State& state)
{
    Bench::alternate(state, shop().path(), [&state](int n, double* cpu) { return saveByService(state, entry(n), cpu); }, &rawSale);
}
BENCHMARK(BM_SaveSaleAlternating)->Unit(benchmark::kMillisecond)->Iterations(400);

// The sales register read to its end, window after window, over the same 100,000 sales.
void BM_LoadSalesRegister(benchmark::State& state)
{
    shop();
    for (auto _ : state) {
        // result() blocks until the read on the database thread has ended, so an iteration covers
        // the whole register.
        const auto list = LocalDatabaseService::instance()
                              .run([](DatabaseHandle& db) { return Bench::everySale(db); })
                              .result();
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_LoadSalesRegister)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
