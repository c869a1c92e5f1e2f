// The point-of-sale counter on a business holding 100,000 POS sales with
// 1,000,000 lines and 10,000 active products: the checkout of a 10-line cart,
// the terminal opening, the search filter and the barcode look-up, each beside
// bare SQL of the same work in the same run.
#include "bench_checked.h"
#include "bench_fastest_form.h"
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "bench_window.h"
#include "services/local_db_service.h"
#include "services/pos_service.h"
#include "views/pos/pos_terminal_screen.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bench::check;
using Bench::prepare;
using Bench::step;
using Bench::RawPosting;

constexpr int kCustomers = 2000;
constexpr int kProducts = 10000;
constexpr int kSales = 100000;
constexpr int kLinesPerSale = 10;
constexpr int kCartLines = 10;

void fill(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> anyCustomer(1, kCustomers);
    std::uniform_int_distribution<int> anyProduct(1, kProducts);

    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?, 1, ?, 'Customer')");
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string name = i == 1 ? std::string("Walk-in Customer") : "Customer " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, acc);
    }
    sqlite3_finalize(acc);
    RawPosting::addCashAccount(db);
    sqlite3_stmt* cat = prepare(db, "INSERT INTO product_categories (id, tenant_id, name) VALUES (?, 1, ?)");
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "Category " + std::to_string(i);
        sqlite3_bind_int(cat, 1, i);
        sqlite3_bind_text(cat, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, cat);
    }
    sqlite3_finalize(cat);
    sqlite3_stmt* prod = prepare(db, "INSERT INTO products (id, tenant_id, name, category_id, sale_price, "
                                     "wholesale_price, mrp, default_gst_rate, barcode, is_active) "
                                     "VALUES (?, 1, ?, ?, 100, 90, 110, 18, ?, 1)");
    sqlite3_stmt* inv = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity) "
                                    "VALUES (1, ?, ?, 100000)");
    for (int i = 1; i <= kProducts; ++i) {
        const std::string name = "Product " + std::to_string(i) + (i % 7 == 0 ? " Rice" : " Item");
        const std::string code = "89" + std::to_string(10000000000 + i);
        sqlite3_bind_int(prod, 1, i);
        sqlite3_bind_text(prod, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(prod, 3, 1 + i % 20);
        sqlite3_bind_text(prod, 4, code.c_str(), -1, SQLITE_TRANSIENT);
        step(db, prod);
        sqlite3_bind_int(inv, 1, 0);
        sqlite3_bind_int(inv, 2, i);
        step(db, inv);
        if (i % 5 == 0) { // some products also sit in a godown
            sqlite3_bind_int(inv, 1, 1);
            sqlite3_bind_int(inv, 2, i);
            step(db, inv);
        }
    }
    sqlite3_finalize(prod);
    sqlite3_finalize(inv);

    sqlite3_stmt* sale = prepare(db, "INSERT INTO transactions (id, tenant_id, financial_year_id, account_id, type, "
                                     "is_pos, date, invoice_no, is_gst_bill, subtotal, cgst_amount, sgst_amount, "
                                     "total_amount, amount_paid, payment_method, created_at) "
                                     "VALUES (?, 1, 1, ?, 'Sale', 1, '2025-06-01', ?, 1, 1000, 90, 90, 1180, 1180, "
                                     "'Cash', '2025-06-01T10:00:00.000')");
    sqlite3_stmt* line = prepare(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, "
                                     "amount, gst_rate, gst_amount) VALUES (?, ?, 1, 100, 118, 18, 18)");
    for (int i = 1; i <= kSales; ++i) {
        const std::string no = "POS-" + std::to_string(i);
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
    // Closed shifts of two years, and the open one.
    sqlite3_stmt* shift = prepare(db, "INSERT INTO pos_registers (tenant_id, opened_at, status) VALUES (1, "
                                      "'2025-06-01T09:00:00.000', ?)");
    for (int i = 0; i < 700; ++i) {
        sqlite3_bind_text(shift, 1, i == 699 ? "Open" : "Closed", -1, SQLITE_STATIC);
        step(db, shift);
    }
    sqlite3_finalize(shift);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct BigCounter {
    QTemporaryDir dir;
    QString path;
    PosService::Catalogue catalogue;
    BigCounter()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("pos_bench.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fill(path);
        LocalDatabaseService::instance().setDatabasePath(path);
        catalogue = LocalDatabaseService::instance()
                        .run([](DatabaseHandle& db) { return PosService::loadCatalogue(db); })
                        .result();
    }
    ~BigCounter()
    {
        LocalDatabaseService& service = LocalDatabaseService::instance();
        if (service.databasePath() == path)
            service.close();
    }
};

// The counter's file, the database service pointed at it on every call:
// another benchmark run between two of these may have pointed it elsewhere.
BigCounter& counter()
{
    static BigCounter c;
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() != c.path) {
        service.close();
        service.setDatabasePath(c.path);
    }
    return c;
}

PosService::CheckoutEntry cartOf(int round, const PosService::Catalogue& catalogue)
{
    PosService::CheckoutEntry e;
    const auto& products = catalogue.products;
    for (int i = 0; i < kCartLines; ++i)
        e.cart.add(products.row((round * kCartLines + i) % products.size()));
    e.cart.gstOn = true;
    e.cart.calculate();
    e.customerId = 1 + round % kCustomers;
    e.payMode = round % 2 ? QStringLiteral("Credit") : QStringLiteral("Cash");
    e.billNo = QStringLiteral("POS-B%1").arg(round);
    e.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    return e;
}

PosService::CheckoutEntry cartOf(int round)
{
    return cartOf(round, counter().catalogue);
}

// The checkout's time on the database thread.
double checkoutByService(benchmark::State& state, const PosService::CheckoutEntry& e, double* cpuMs = nullptr)
{
    return Bench::savedByService(state, [&e](DatabaseHandle& db) { return PosService::checkout(db, e, 1); }, cpuMs);
}

void BM_PosCheckoutService(benchmark::State& state)
{
    counter();
    int round = 0;
    for (auto _ : state)
        checkoutByService(state, cartOf(round++));
}
BENCHMARK(BM_PosCheckoutService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same writes, prepared once, bound and stepped by hand on the bare-SQL
// side's connection (in its own process).
class RawCheckout {
public:
    explicit RawCheckout(sqlite3* raw) : m_db(raw)
    {
        m_header = prepare(raw, "INSERT INTO transactions (tenant_id, financial_year_id, account_id, type, "
                                "is_pos, date, invoice_no, is_gst_bill, subtotal, discount_amount, "
                                "discount_type, discount_value, cgst_amount, sgst_amount, total_amount, "
                                "amount_paid, payment_method, commission_account_id, created_at) VALUES "
                                "(1, 1, ?, 'Sale', 1, '2026-12-14', ?, 1, ?, 0, 'None', 0, ?, ?, ?, ?, ?, "
                                "NULL, '2026-12-14T10:00:00.000')");
        m_shift = prepare(raw, "SELECT id FROM pos_registers WHERE status = 'Open' ORDER BY id DESC LIMIT 1");
        m_addShift = prepare(raw, "UPDATE pos_registers SET total_cash_sales = total_cash_sales + ? WHERE id = ?");
        m_line = prepare(raw, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, "
                              "discount_type, discount_value, discount_amount, amount, gst_rate, "
                              "gst_amount) VALUES (?, ?, ?, ?, 'None', 0, 0, ?, ?, ?)");
        m_stock = new Bench::RawStockMove(raw);
        m_lines = new RawPosting(raw);
    }
    RawCheckout(const RawCheckout&) = delete;
    RawCheckout& operator=(const RawCheckout&) = delete;

    void run(const PosService::CheckoutEntry& e)
    {
        sqlite3* raw = m_db;
        const PosService::Cart& c = e.cart;
        const bool credit = e.payMode == QLatin1String("Credit");
        check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
        const QByteArray no = e.billNo.toUtf8();
        const QByteArray mode = e.payMode.toUtf8();
        Bench::bindHeader(m_header, {e.customerId.toLongLong(), no, c.subtotal, c.cgst, c.sgst, c.grandTotal,
                                     credit ? Money() : c.grandTotal});
        sqlite3_bind_text(m_header, 8, mode.constData(), -1, SQLITE_TRANSIENT);
        step(raw, m_header);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
        if (!credit) {
            check(sqlite3_step(m_shift), raw, "shift");
            const sqlite3_int64 shift = sqlite3_column_int64(m_shift, 0);
            sqlite3_reset(m_shift);
            sqlite3_bind_double(m_addShift, 1, c.grandTotal.rupees());
            sqlite3_bind_int64(m_addShift, 2, shift);
            step(raw, m_addShift);
        }
        for (const PosService::CartLine& l : c.lines) {
            sqlite3_bind_int64(m_line, 1, id);
            sqlite3_bind_int64(m_line, 2, l.productId());
            sqlite3_bind_double(m_line, 3, l.qty);
            sqlite3_bind_double(m_line, 4, l.rate);
            sqlite3_bind_double(m_line, 5, (l.lineTotal - l.taxAmount).rupees());
            sqlite3_bind_double(m_line, 6, l.gstRate);
            sqlite3_bind_double(m_line, 7, l.taxAmount.rupees());
            step(raw, m_line);
            m_stock->move(l.productId(), -l.qty);
        }
        // The sale's line and, when paid, the money received and
        // that money in the cash account.
        const std::string number = no.toStdString();
        m_lines->post(e.customerId.toLongLong(), c.grandTotal.rupees(), 0, "Sale", id, "Sales Invoice " + number,
                      "Sales Invoice", number);
        if (!credit) {
            m_lines->post(e.customerId.toLongLong(), 0, c.grandTotal.rupees(), "Receipt at Save", id,
                          "Receipt against " + number, "Receipt", number);
            m_lines->post(m_lines->cashAccount(), c.grandTotal.rupees(), 0, "Receipt at Save (Money)", id,
                          "Receipt against " + number, "Receipt", number);
        }
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_header = nullptr;
    sqlite3_stmt* m_shift = nullptr;
    sqlite3_stmt* m_addShift = nullptr;
    sqlite3_stmt* m_line = nullptr;
    Bench::RawStockMove* m_stock = nullptr;
    RawPosting* m_lines = nullptr;
};

// One raw checkout of the round in args[0], its cart made from the catalogue
// as the side's process reads it once; its statements live as long as the
// process.
double rawCheckout(sqlite3* db, const Bench::SqlArgs& args)
{
    static RawCheckout* raw = new RawCheckout(db);
    static const PosService::Catalogue* catalogue = [db] {
        DatabaseHandle handle(db);
        return new PosService::Catalogue(PosService::loadCatalogue(handle));
    }();
    raw->run(cartOf(std::stoi(args.at(0)), *catalogue));
    return 0;
}

void BM_PosCheckoutRawSql(benchmark::State& state)
{
    Bench::rawSavesAlone(state, counter().path, &rawCheckout);
}
BENCHMARK(BM_PosCheckoutRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two saves in turns, each timed on the wall clock as the cashier waits:
// a busy machine then slows both alike, where the two runs above can fall in
// quieter and busier spells. Reports each side's median and their ratio.
void BM_PosCheckoutAlternating(benchmark::State& state)
{
    Bench::alternate(
        state, counter().path, [&state](int n, double* cpu) { return checkoutByService(state, cartOf(n), cpu); }, &rawCheckout);
}
BENCHMARK(BM_PosCheckoutAlternating)->Unit(benchmark::kMillisecond)->Iterations(400);

// The terminal opening: catalogue read, grid filled and shown.
void BM_PosTerminalOpens(benchmark::State& state)
{
    counter();
    for (auto _ : state) {
        auto* screen = new PosTerminalScreen;
        screen->resize(1280, 720);
        screen->show();
        bool ready = false;
        QObject::connect(screen, &PosTerminalScreen::ready, [&ready] { ready = true; });
        while (!ready)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents(); // the grid paints its first tiles
        if (screen->grid()->model()->rowCount() != kProducts)
            state.SkipWithError("grid not filled");
        state.PauseTiming();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PosTerminalOpens)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same opening in the program's window, over the dashboard, as the side
// menu opens it: the page frame around the terminal is the window's own.
void BM_PosTerminalOpensInWindow(benchmark::State& state)
{
    counter();
    Bench::ShellWindow shell;
    bool ready = false;
    shell.timeOpens(
        state,
        [&ready] {
            ready = false;
            auto* screen = new PosTerminalScreen;
            QObject::connect(screen, &PosTerminalScreen::ready, [&ready] { ready = true; });
            return screen;
        },
        [&ready](QWidget*) { return ready; });
}
BENCHMARK(BM_PosTerminalOpensInWindow)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// What the terminal shows of a product, in the catalogue's columns: its
// name, picture and category (the chip that filters it), its barcode (a
// scan), its price under each tier, its GST rate (in the cart) and its stock
// (in thousandths), in that order.
enum CatalogueColumn { Id, Name, Category, Active, SalePrice, Wholesale, Mrp, GstRate, Barcode, Image, Stock };

void foldProduct(Bench::Digest& d, const RowTable& products, qsizetype r)
{
    for (const int c : {Name, Image, Category, Barcode})
        Bench::foldCell(d, products, r, c);
    for (const int c : {SalePrice, Wholesale, Mrp, GstRate})
        Bench::foldMoney(d, products.at(r, c).toDouble());
    d.number(std::llround(products.at(r, Stock).toDouble() * 1000));
}

// The catalogue's figures: the active products by id, the sum of their sale
// prices in paise and of their stock in thousandths, the categories and
// accounts, and every cell: each category chip's name, each account's name
// in the customer list, each product as foldProduct folds it.
Bench::Figures catalogueFigures(const PosService::Catalogue& c)
{
    Bench::Figures f;
    Bench::Digest cells;
    for (const Row& category : c.categories) {
        const QVariant name = category.value(QStringLiteral("name"));
        if (name.isNull())
            cells.blank();
        else
            cells.text(name.toString().toStdString());
    }
    const int accountName = c.accounts.columnOf(QStringLiteral("name"));
    for (qsizetype r = 0; r < c.accounts.size(); ++r)
        Bench::foldCell(cells, c.accounts, r, accountName);
    for (qsizetype r = 0; r < c.products.size(); ++r) {
        f.row(c.products.at(r, Id).toLongLong());
        f.paise[0] += Bench::paiseOf(c.products.at(r, SalePrice).toDouble());
        f.paise[1] += std::llround(c.products.at(r, Stock).toDouble() * 1000);
        foldProduct(cells, c.products, r);
    }
    f.paise[2] = c.categories.size();
    f.paise[3] = c.accounts.size();
    f.cells = cells.value();
    return f;
}

// The catalogue by plain SQL: the categories' and accounts' names, each
// product's summed stock, then the active products in id order, both reads
// in id order so the stock rows are walked once.
Bench::Figures bareCatalogue(sqlite3* raw)
{
    Bench::Figures f;
    Bench::Digest cells;
    sqlite3_stmt* st = Bench::kept(raw, "SELECT name FROM product_categories");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Bench::foldCell(cells, st, 0);
        ++f.paise[2];
    }
    sqlite3_reset(st);
    st = Bench::kept(raw, "SELECT name FROM accounts");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Bench::foldCell(cells, st, 0);
        ++f.paise[3];
    }
    sqlite3_reset(st);
    thread_local std::vector<std::pair<sqlite3_int64, double>> stock;
    stock.clear();
    st = Bench::kept(raw, "SELECT product_id, SUM(IFNULL(quantity, 0)) FROM inventory GROUP BY product_id");
    while (sqlite3_step(st) == SQLITE_ROW)
        stock.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1));
    sqlite3_reset(st);
    st = Bench::kept(raw, "SELECT id, name, category_id, sale_price, wholesale_price, mrp, default_gst_rate, barcode, "
                          "image_url FROM products WHERE is_active = 1 ORDER BY id");
    size_t next = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(st, 0);
        f.row(id);
        while (next < stock.size() && stock[next].first < id)
            ++next;
        const double quantity = next < stock.size() && stock[next].first == id ? stock[next].second : 0.0;
        for (const int c : {1, 8, 2, 7})
            Bench::foldCell(cells, st, c);
        for (const int c : {3, 4, 5, 6})
            Bench::foldMoney(cells, sqlite3_column_double(st, c));
        cells.number(std::llround(quantity * 1000));
        f.paise[0] += Bench::paiseOf(sqlite3_column_double(st, 3));
        f.paise[1] += std::llround(quantity * 1000);
    }
    sqlite3_reset(st);
    f.cells = cells.value();
    return f;
}

// The terminal's reads as the service builds them, beside the same reads as
// bare SQL, alternating, each in its thread's CPU time (see Bench::compareRead).
void BM_PosCatalogueLoad(benchmark::State& state)
{
    Bench::compareRead(
        state, counter().path, [](DatabaseHandle& db) { return PosService::loadCatalogue(db); }, &catalogueFigures,
        [](sqlite3* raw) { return bareCatalogue(raw); });
}
BENCHMARK(BM_PosCatalogueLoad)->Unit(benchmark::kMillisecond)->Iterations(300);

// The terminal searches the catalogue it read when it opened, at every
// keystroke and every scan, without going to the file. The bare side does the
// same: its first (untimed) pass copies the active products into a table in
// its own memory (the lower-cased name and barcode made there, as the
// terminal makes its own at the first search, with an index on the barcode
// as stored and as lowered, and a trigram index of the lowered names), and
// every pass after searches that copy.
void shelveCatalogue(sqlite3* raw)
{
    // Made once per process: the side's one connection.
    static sqlite3* shelved = nullptr;
    if (shelved == raw)
        return;
    check(sqlite3_exec(raw,
                       "ATTACH ':memory:' AS shelf; "
                       "CREATE TABLE shelf.products AS SELECT p.id, p.name, lower(p.name) AS lower_name, p.barcode, "
                       "lower(p.barcode) AS lower_barcode, p.sale_price, p.image_url, "
                       "IFNULL((SELECT SUM(IFNULL(i.quantity, 0)) FROM main.inventory i WHERE i.product_id = p.id), 0) "
                       "AS stock FROM main.products p WHERE p.is_active = 1 ORDER BY p.id; "
                       "CREATE INDEX shelf.products_barcode ON products (barcode); "
                       "CREATE INDEX shelf.products_lower_barcode ON products (lower_barcode); "
                       "CREATE VIRTUAL TABLE shelf.names USING fts5(lower_name, tokenize = 'trigram'); "
                       "INSERT INTO shelf.names (rowid, lower_name) SELECT rowid, lower_name FROM shelf.products;",
                       nullptr, nullptr, nullptr),
          raw, "shelve the catalogue");
    shelved = raw;
}

// The cells a product's tile shows: its name, price, stock (in thousandths)
// and picture.
void foldTile(Bench::Digest& d, const RowTable& products, int index)
{
    Bench::foldCell(d, products, index, products.columnOf(QStringLiteral("name")));
    Bench::foldMoney(d, products.at(index, products.columnOf(QStringLiteral("sale_price"))).toDouble());
    d.number(std::llround(products.at(index, products.columnOf(QStringLiteral("stock"))).toDouble() * 1000));
    Bench::foldCell(d, products, index, products.columnOf(QStringLiteral("image_url")));
}

void foldTile(Bench::Digest& d, sqlite3_stmt* st)
{
    Bench::foldCell(d, st, 1);
    Bench::foldMoney(d, sqlite3_column_double(st, 2));
    d.number(std::llround(sqlite3_column_double(st, 3) * 1000));
    Bench::foldCell(d, st, 4);
}

// The catalogue as the terminal reads it when it opens, read now (untimed):
// the checkouts run before may have moved the stock since the counter was
// filled, and the bare side copies the file as it stands at its first pass.
PosService::Catalogue catalogueNow()
{
    counter();
    return LocalDatabaseService::instance().run([](DatabaseHandle& db) { return PosService::loadCatalogue(db); }).result();
}

constexpr const char* kTyped = "12 rice";

// A typed search over the 10,000 products, as the grid filters them, beside
// the same filter as bare SQL over the side's copy, in the fastest of two
// forms (sql_form): 0 tests every product's name and barcode, 1 asks the
// trigram index for the names (it serves a search of three characters or
// more, as this one is) and the barcode index for the code. Both give the
// products shown, in the grid's order, and every tile's cells.
void BM_PosSearchFilter(benchmark::State& state)
{
    const PosService::Catalogue c = catalogueNow();
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) {
        shelveCatalogue(raw);
        sqlite3_stmt* st = Bench::kept(raw, args.at(0) == "0"
                                                ? "SELECT id, name, sale_price, stock, image_url FROM shelf.products "
                                                  "WHERE instr(lower_name, ?1) > 0 OR lower_barcode = ?1 ORDER BY rowid"
                                                : "SELECT id, name, sale_price, stock, image_url FROM shelf.products WHERE rowid IN "
                                                  "(SELECT rowid FROM shelf.names WHERE names MATCH '\"' || ?1 || '\"' "
                                                  "UNION SELECT rowid FROM shelf.products WHERE lower_barcode = ?1) "
                                                  "ORDER BY rowid");
        sqlite3_bind_text(st, 1, kTyped, -1, SQLITE_STATIC);
        Bench::Figures f;
        Bench::Digest cells;
        while (sqlite3_step(st) == SQLITE_ROW) {
            f.row(sqlite3_column_int64(st, 0));
            foldTile(cells, st);
        }
        sqlite3_reset(st);
        f.cells = cells.value();
        return f;
    };
    const std::optional<Bench::SqlArgs> form = Bench::fastestForm(state, counter().path, Bench::sqlSide(bare), {}, 2);
    if (!form)
        return;
    Bench::compareOn(
        state, counter().path,
        [&c](DatabaseHandle&) {
            Bench::Figures f;
            Bench::Digest cells;
            const int id = c.products.columnOf(QStringLiteral("id"));
            for (const int i : PosService::filterProducts(c, 0, QString::fromLatin1(kTyped))) {
                f.row(c.products.at(i, id).toLongLong());
                foldTile(cells, c.products, i);
            }
            f.cells = cells.value();
            return f;
        },
        bare, *form);
}
BENCHMARK(BM_PosSearchFilter)->Unit(benchmark::kMillisecond)->Iterations(100);

// The barcodes a pass scans: one product in a hundred, spread over the catalogue.
constexpr int kScans = kProducts / 100;

QByteArray scannedCode(int scan)
{
    return "89" + QByteArray::number(10000000000LL + 1 + scan * 100);
}

// The scans of a pass looked up in the catalogue, beside the same look-ups as
// bare SQL over the side's copy (the statement prepared once, bound for each
// code, two rows asked for so that a code on two products shows): both give
// the codes found, the products' ids in scan order and their tiles' cells.
// Not a ratio: the program finds a code in the catalogue it already holds,
// while plain SQL can only look each one up in an index, so the two figures
// are reported apart (program_ms, indexed_sql_ms).
void BM_PosBarcodeLookup(benchmark::State& state)
{
    const PosService::Catalogue c = catalogueNow();
    Bench::compareOn(
        state, counter().path,
        [&c](DatabaseHandle&) {
            Bench::Figures f;
            Bench::Digest cells;
            const int id = c.products.columnOf(QStringLiteral("id"));
            for (int i = 0; i < kScans; ++i) {
                const PosService::BarcodeMatch m = PosService::findBarcode(c, QString::fromLatin1(scannedCode(i)));
                if (m.status != PosService::BarcodeStatus::Found)
                    continue;
                f.row(c.products.at(m.index, id).toLongLong());
                Bench::Digest tile;
                foldTile(tile, c.products, m.index);
                cells.then(tile.value());
            }
            f.cells = cells.value();
            return f;
        },
        [](sqlite3* raw) {
            shelveCatalogue(raw);
            sqlite3_stmt* st = Bench::kept(raw, "SELECT id, name, sale_price, stock, image_url FROM shelf.products WHERE barcode = ? LIMIT 2");
            Bench::Figures f;
            Bench::Digest cells;
            for (int i = 0; i < kScans; ++i) {
                const QByteArray code = scannedCode(i);
                sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_STATIC);
                // The first match's tile is folded apart until the second row says whether the code is on two products.
                int matches = 0;
                sqlite3_int64 product = 0;
                Bench::Digest tile;
                while (sqlite3_step(st) == SQLITE_ROW && ++matches == 1) {
                    product = sqlite3_column_int64(st, 0);
                    foldTile(tile, st);
                }
                sqlite3_reset(st);
                if (matches != 1)
                    continue;
                f.row(product);
                cells.then(tile.value());
            }
            f.cells = cells.value();
            return f;
        });
    state.counters["indexed_sql_ms"] = state.counters["sql_ms"];
    state.counters.erase("sql_ms");
    state.counters.erase("ratio");
}
BENCHMARK(BM_PosBarcodeLookup)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
