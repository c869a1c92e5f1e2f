// Saving a purchase bill of 13 lines, 2 charges and a weighbridge slip on a
// business holding 100,000 purchase bills with 1,000,000 lines, through
// PurchaseService::savePurchase and, side by side, as the same reads and
// writes issued as raw SQL in one transaction with statements prepared once.
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/local_db_service.h"
#include "services/purchase_service.h"
#include "services/stock_moves.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <random>
#include <stdexcept>

namespace {

using Bench::check;
using Bench::prepare;
using Bench::step;
using Bench::RawPosting;
using Bench::SqlArgs;
using Bench::rawSavesAlone;

// The supplier, product and slip counts are shared by fill(), which writes ids 1 to the count, and
// entry(), which picks ids by modulo of the same count. Keep both on these constants, or a save
// could name a row that was never seeded.
constexpr int kSuppliers = 2000;
constexpr int kProducts = 2000;
constexpr int kBills = 100000;
// Lines on each seeded bill, giving 100,000 x 10 = 1,000,000 rows. The bill being saved takes its
// size from kLines instead.
constexpr int kLinesPerBill = 10;
constexpr int kLines = 13;
constexpr int kSlips = 100000;

// Parents go in before the rows that point at them: accounts and products first, then bills with
// their lines. Ids are bound explicitly so that entry() can work them out without a query.
void fill(sqlite3* db)
{
    // A fixed seed gives the same spread of suppliers and products on each run with the same
    // standard library, so timings stay comparable.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> anySupplier(1, kSuppliers);
    std::uniform_int_distribution<int> anyProduct(1, kProducts);

    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?, 1, ?, 'Supplier')");
    for (int i = 1; i <= kSuppliers; ++i) {
        const std::string name = "Supplier " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the statement never points at a string
        // that died with its loop turn.
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // The next turn binds the same statement again, which SQLite refuses until a reset, so the
        // loop relies on step() leaving it reset.
        step(db, acc);
    }
    sqlite3_finalize(acc);
    RawPosting::addCashAccount(db);
    sqlite3_stmt* prod = prepare(db, "INSERT INTO products (id, tenant_id, name, purchase_price) VALUES (?, 1, ?, 100)");
    // Each product gets exactly one stock row, tenant 1 and branch 0, which is the row the raw
    // side's stock lookup expects to find.
    sqlite3_stmt* inv = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
                                    "VALUES (1, 0, ?, 1000, 95)");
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

    // Each seeded bill is unpaid credit with a subtotal of 1000, which matches its ten lines of
    // 100 below.
    sqlite3_stmt* bill = prepare(db, "INSERT INTO transactions (id, tenant_id, financial_year_id, branch_id, "
                                     "account_id, type, date, invoice_no, is_gst_bill, subtotal, cgst_amount, "
                                     "sgst_amount, total_amount, amount_paid, payment_method) "
                                     "VALUES (?, 1, 1, 0, ?, 'Purchase', '2025-06-01', ?, 0, 1000, 0, 0, 1000, 0, "
                                     "'Credit')");
    sqlite3_stmt* line = prepare(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, "
                                     "amount, gst_rate, gst_amount) VALUES (?, ?, 1, 100, 100, 0, 0)");
    for (int i = 1; i <= kBills; ++i) {
        const std::string no = "PUR-" + std::to_string(i);
        sqlite3_bind_int(bill, 1, i);
        sqlite3_bind_int(bill, 2, anySupplier(rng));
        sqlite3_bind_text(bill, 3, no.c_str(), -1, SQLITE_TRANSIENT);
        step(db, bill);
        for (int l = 0; l < kLinesPerBill; ++l) {
            sqlite3_bind_int(line, 1, i);
            sqlite3_bind_int(line, 2, anyProduct(rng));
            step(db, line);
        }
    }
    sqlite3_finalize(bill);
    sqlite3_finalize(line);
    // Slips start with no transaction_id given; a save fills it in when it links its slip to the
    // new bill.
    sqlite3_stmt* slip = prepare(db, "INSERT INTO weighbridge_slips (id, tenant_id, slip_no, net_weight) "
                                     "VALUES (?, 1, ?, 25.5)");
    for (int i = 1; i <= kSlips; ++i) {
        const std::string no = "WB-" + std::to_string(i);
        sqlite3_bind_int(slip, 1, i);
        sqlite3_bind_text(slip, 2, no.c_str(), -1, SQLITE_TRANSIENT);
        step(db, slip);
    }
    sqlite3_finalize(slip);
}

// The book's path, the service pointed at it.
const QString& use()
{
    // The static is built, and filled, on the first call only. Later calls reuse the same database
    // and just point the service at it again.
    static Bench::SeededDatabase mandi(QStringLiteral("purchase_bench.db"), fill);
    mandi.use();
    return mandi.path();
}

// The bill depends on the round number alone, so both sides save identical content for the same
// round. Round 0 is supplier 1, slip 1 and products 1 to 13 at rates 90 to 102; round 1 moves on
// to products 14 to 26.
PurchaseService::PurchaseEntry entry(int round)
{
    PurchaseService::PurchaseEntry e;
    e.accountId = 1 + round % kSuppliers;
    e.date = QDate(2026, 1, 5);
    e.invoiceNo = QStringLiteral("PB-%1").arg(round);
    e.paymentMethod = QStringLiteral("Cash");
    e.slipId = 1 + round % kSlips;
    // Products run on from round to round and wrap at kProducts. Round 153 starts at 153 x 13 =
    // 1989, so its ids are 1990 to 2000, then 1 and 2. With kLines below kProducts, no product
    // repeats within a bill.
    for (int i = 0; i < kLines; ++i)
        e.items.append(PurchaseService::PurchaseItem{1 + (round * kLines + i) % kProducts, 5, double(90 + i), 0});
    e.charges = {PurchaseService::PurchaseCharge{QStringLiteral("Hamali (Labour)"), QStringLiteral("Deduction"), Money::fromRupees(40)},
                 PurchaseService::PurchaseCharge{QStringLiteral("Freight"), QStringLiteral("Addition"), Money::fromRupees(120)}};
    e.amountPaid = Money::fromRupees(500);
    return e;
}

// The save's time on the database thread.
double saveByService(benchmark::State& state, const PurchaseService::PurchaseEntry& e, double* cpuMs = nullptr)
{
    // The lambda holds e by reference, and callers pass a temporary entry, so the save must finish
    // before this function returns.
    return Bench::savedByService(state, [&e](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, 1); },
                                 cpuMs);
}

void BM_SavePurchaseService(benchmark::State& state)
{
    // Called before the timed loop so that building the database on first use is not counted as
    // save time.
    use();
    int round = 0;
    for (auto _ : state)
        saveByService(state, entry(round++));
}
BENCHMARK(BM_SavePurchaseService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reads and writes, prepared once, bound and stepped by hand.
class RawPurchase {
public:
    explicit RawPurchase(sqlite3* raw) : m_db(raw)
    {
        // The list fills Statements by position. All but the last member have the same pointer
        // type, so two swapped entries would still compile and run the wrong SQL; keep this order
        // and the struct's order in step.
        s = Statements{
            prepare(raw, "SELECT id FROM financial_years WHERE is_active = 1 ORDER BY id LIMIT 1"),
            prepare(raw, "INSERT INTO transactions (tenant_id, branch_id, financial_year_id, "
                         "account_id, type, date, invoice_no, is_gst_bill, subtotal, cgst_amount, "
                         "sgst_amount, total_amount, amount_paid, payment_method) VALUES (1, 0, 1, "
                         "?, 'Purchase', '2026-01-05', ?, 0, ?, 0, 0, ?, ?, 'Cash')"),
            prepare(raw, "UPDATE weighbridge_slips SET transaction_id = ? WHERE id = ?"),
            prepare(raw, "INSERT INTO transaction_items (transaction_id, product_id, quantity, "
                         "rate, amount, gst_rate, gst_amount) VALUES (?, ?, ?, ?, ?, 0, 0)"),
            prepare(raw, "SELECT id, quantity, avg_cost FROM inventory WHERE product_id = ? "
                         "AND tenant_id = 1 AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1"),
            prepare(raw, "UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"),
            prepare(raw, "INSERT INTO transaction_charges (transaction_id, charge_name, type, "
                         "amount) VALUES (?, ?, ?, ?)"),
            new RawPosting(raw),
        };
    }
    void run(const PurchaseService::PurchaseEntry& e)
    {
        // Totals come from the service's own function, so both sides store the same figures. This
        // arithmetic runs before the transaction opens.
        const Documents::Totals t = PurchaseService::purchaseTotals(e);
        sqlite3* raw = m_db;
        // IMMEDIATE takes the write lock at once, so the stock read further down cannot be
        // overtaken by another writer before its update.
        check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
        // The year found is not used, as the header insert has year 1 written in; the query runs
        // so that its cost is counted. The reset makes the next run start from the first row
        // again.
        check(sqlite3_step(s.year), raw, "year");
        sqlite3_reset(s.year);
        const QByteArray no = e.invoiceNo.toUtf8();
        sqlite3_bind_int64(s.header, 1, e.accountId.toLongLong());
        sqlite3_bind_text(s.header, 2, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s.header, 3, t.subtotal.rupees());
        sqlite3_bind_double(s.header, 4, t.grandTotal.rupees());
        sqlite3_bind_double(s.header, 5, e.amountPaid.rupees());
        step(raw, s.header);
        // Must be read before the line inserts, since each of those replaces the connection's last
        // rowid. The slip, lines, charges and postings all carry this id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
        sqlite3_bind_int64(s.slip, 1, id);
        sqlite3_bind_int64(s.slip, 2, e.slipId.toLongLong());
        step(raw, s.slip);
        // Items and t.lines are walked by one index, so the totals must hold one line per item in
        // the same order.
        for (int i = 0; i < e.items.size(); ++i) {
            const auto& item = e.items[i];
            sqlite3_bind_int64(s.line, 1, id);
            sqlite3_bind_int64(s.line, 2, item.productId.toLongLong());
            sqlite3_bind_double(s.line, 3, item.quantity);
            sqlite3_bind_double(s.line, 4, item.rate);
            sqlite3_bind_double(s.line, 5, t.lines[i].gross.rupees());
            step(raw, s.line);
            sqlite3_bind_int64(s.findStock, 1, item.productId.toLongLong());
            // The three columns are copied out before the reset, after which they can no longer be
            // read. In round 0 the first line finds 1000 held at 95 and passes them on with the 5
            // bought at 90.
            check(sqlite3_step(s.findStock), raw, "find stock");
            const sqlite3_int64 stockId = sqlite3_column_int64(s.findStock, 0);
            const double held = sqlite3_column_double(s.findStock, 1);
            const double average = sqlite3_column_double(s.findStock, 2);
            sqlite3_reset(s.findStock);
            const auto next = StockMoves::weightedAverage(held, average, item.quantity, item.rate);
            sqlite3_bind_double(s.setStock, 1, next.quantity);
            sqlite3_bind_double(s.setStock, 2, next.avgCost);
            sqlite3_bind_int64(s.setStock, 3, stockId);
            // Written before the next line is looked up, so a product appearing twice on a bill
            // would have its second line build on the first.
            step(raw, s.setStock);
        }
        for (const auto& c : e.charges) {
            const QByteArray name = c.name.toUtf8();
            const QByteArray type = c.type.toUtf8();
            sqlite3_bind_int64(s.charge, 1, id);
            sqlite3_bind_text(s.charge, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s.charge, 3, type.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(s.charge, 4, c.amount.rupees());
            step(raw, s.charge);
        }
        // The bill's line, the money paid at save, and that money out of the cash account.
        const std::string number = no.toStdString();
        // The second and third arguments are opposite sides of the posting. The bill total goes on
        // the third for the supplier, the payment on the second for the supplier, and the same
        // payment on the third for the cash account.
        s.lines->post(e.accountId.toLongLong(), 0, t.grandTotal.rupees(), "Purchase", id, "Purchase Bill " + number,
                      "Purchase Bill", number);
        s.lines->post(e.accountId.toLongLong(), e.amountPaid.rupees(), 0, "Payment at Save", id,
                      "Payment against " + number, "Payment", number);
        s.lines->post(s.lines->cashAccount(), 0, e.amountPaid.rupees(), "Payment at Save (Money)", id,
                      "Payment against " + number, "Payment", number);
        // Header, slip link, lines, stock, charges and postings become permanent together here, so
        // the cost of the commit belongs to the measured save.
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    }

private:
    sqlite3* m_db;
    struct Statements {
        sqlite3_stmt* year;
        sqlite3_stmt* header;
        sqlite3_stmt* slip;
        sqlite3_stmt* line;
        sqlite3_stmt* findStock;
        sqlite3_stmt* setStock;
        sqlite3_stmt* charge;
        // Posts the account lines, unlike line above, which inserts the bill's items.
        RawPosting* lines;
    };
    Statements s{};
};

// One raw save of the round in args[0]; its statements live as long as the
// side's process.
double rawPurchase(sqlite3* db, const SqlArgs& args)
{
    // Prepared on the first call with that call's connection and kept. A different db passed later
    // would be ignored, so the connection must stay the same and stay open.
    static RawPurchase* raw = new RawPurchase(db);
    raw->run(entry(std::stoi(args.at(0))));
    return 0;
}

void BM_SavePurchaseRawSql(benchmark::State& state)
{
    rawSavesAlone(state, use(), &rawPurchase);
}
// With manual time, the figures reported are those handed to the benchmark state, not the loop's
// own wall clock.
BENCHMARK(BM_SavePurchaseRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two saves in turns on the wall clock, so a busy spell slows both alike.
void BM_SavePurchaseAlternating(benchmark::State& state)
{
    // Turn n builds the same entry(n) that the raw side builds from its argument, and the cpu
    // pointer is passed through for the service's save to fill.
    Bench::alternate(state, use(), [&state](int n, double* cpu) { return saveByService(state, entry(n), cpu); }, &rawPurchase);
}
BENCHMARK(BM_SavePurchaseAlternating)->Unit(benchmark::kMillisecond)->Iterations(400);

// The purchases register read to its end, window after window, over the same 100,000 bills.
void BM_LoadPurchasesRegister(benchmark::State& state)
{
    use();
    for (auto _ : state) {
        // result() waits for the work queued on the database side, so an iteration covers the
        // whole read and not just its queuing.
        const RowTable list = LocalDatabaseService::instance()
                                  .run([](DatabaseHandle& db) {
                                      return Bench::everyWindow(db, &PurchaseService::loadPurchasesPage);
                                  })
                                  .result();
        // Uses the row count in a way the compiler must honour, so the loaded list cannot be
        // treated as dead.
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_LoadPurchasesRegister)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
