// Reading a long register: the products register's rows as maps, compactly
// and as bare SQL; a frame showing rows that have arrived; and the pick-list
// over 10,000 products. (The registers themselves: bench_register_windows.)
#include "bench_fixture.h"
#include "bench_ledger_window.h"
#include "services/local_db_service.h"
#include "services/product_service.h"
#include "services/row_table.h"
#include "widgets/placeholder_screen.h"
#include "widgets/register_frame.h"
#include "widgets/searchable_list_modal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <optional>
#include <vector>
#include <memory>

namespace {

using namespace Bench;

// A database of n products (in 40 categories and 12 brands) and n accounts.
void fillBusiness(sqlite3* db, int n)
{
    check(sqlite3_exec(db, "DELETE FROM accounts; DELETE FROM products;", nullptr, nullptr, nullptr), db, "clear");
    Insert category(db, "INSERT INTO product_categories (id, name, type) VALUES (?, ?, 'Raw_Crop')");
    for (int i = 1; i <= 40; ++i)
        category.row({sqlite3_int64(1000 + i), "Category " + std::to_string(i)});
    Insert brand(db, "INSERT INTO product_brands (id, name) VALUES (?, ?)");
    for (int i = 1; i <= 12; ++i)
        brand.row({sqlite3_int64(1000 + i), "Brand " + std::to_string(i)});
    Insert product(db, "INSERT INTO products (tenant_id, category_id, brand_id, name, product_type, hsn_code, "
                       "purchase_price, sale_price, mrp, unit, default_gst_rate, is_active) "
                       "VALUES (1, ?, ?, ?, 'Goods', ?, 100, 120, 130, 'Kg', 5, 1)");
    for (int i = 1; i <= n; ++i)
        product.row({sqlite3_int64(1001 + i % 40), i % 3 ? Value(sqlite3_int64(1001 + i % 12)) : Value(),
                     "Product number " + std::to_string(i), std::to_string(1000 + i % 9000)});
    Insert account(db, "INSERT INTO accounts (tenant_id, name, type, account_group_id, phone, current_balance, "
                       "current_balance_type) VALUES (1, ?, 'Customer', 11, ?, ?, ?)");
    for (int i = 1; i <= n; ++i)
        account.row({"Party " + std::to_string(i), "98" + std::to_string(10000000 + i), 17.5 * i,
                     std::string(i % 3 ? "Dr" : "Cr")});
}

SeededDatabase& business(int n)
{
    static std::map<int, std::unique_ptr<SeededDatabase>> made;
    auto& b = made[n];
    if (!b)
        b = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"),
                                             [n](sqlite3* db) { fillBusiness(db, n); });
    b->use();
    // The program opens its database once at start-up; a register's figures
    // leave that out (the raw SQL's open costs next to nothing).
    LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql(QStringLiteral("SELECT 1")).size(); }).result();
    return *b;
}

template <typename Signal, typename Sender>
bool waitFor(Sender* sender, Signal signal, int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

// The same SELECTs the registers run.
#define KESTRO_PRODUCTS_SQL "SELECT p.id, p.name, p.image, p.hsn_code, p.unit, p.default_gst_rate, " \
                           "c.name AS category_name, b.name AS brand_name FROM products p " \
                           "LEFT JOIN product_categories c ON p.category_id = c.id " \
                           "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1 ORDER BY p.id DESC"
const char* kProductsSql = KESTRO_PRODUCTS_SQL;
const char* kProductsFirstWindowSql = KESTRO_PRODUCTS_SQL " LIMIT 200";

// The products register as the screen reads it over 100,000 products: its
// first window (arg 0), and every window to the end, each twice the last, as
// a clerk scrolled to the end (arg 1); beside the bare SQL of the same rows
// in its own process. Both give the rows read (first and last id) and every
// cell the register shows, in its order: the picture and the name, the
// category and the brand, the HSN code and the unit, the GST rate.
std::vector<RowTable> productWindows(DatabaseHandle& db, bool toTheEnd)
{
    std::vector<RowTable> windows;
    std::optional<qint64> before;
    for (int limit = 200;; limit *= 2) {
        RegisterPage::Window w = ProductService::loadRegisterPage(db, QString(), before, limit);
        const qsizetype size = w.rows.size();
        if (size > 0)
            before = w.rows.at(size - 1, w.rows.columnOf(QStringLiteral("id"))).toLongLong();
        windows.push_back(std::move(w.rows));
        if (!toTheEnd || !w.more || size == 0)
            break;
    }
    return windows;
}

Figures productFigures(const std::vector<RowTable>& windows)
{
    Figures f;
    Digest cells;
    for (const RowTable& t : windows) {
        const int id = t.columnOf(QStringLiteral("id"));
        const int shown[] = {t.columnOf(QStringLiteral("image")),         t.columnOf(QStringLiteral("name")),
                             t.columnOf(QStringLiteral("category_name")), t.columnOf(QStringLiteral("brand_name")),
                             t.columnOf(QStringLiteral("hsn_code")),      t.columnOf(QStringLiteral("unit")),
                             t.columnOf(QStringLiteral("default_gst_rate"))};
        for (qsizetype r = 0; r < t.size(); ++r) {
            f.row(t.at(r, id).toLongLong());
            for (const int c : shown)
                foldCell(cells, t, r, c);
        }
    }
    f.cells = cells.value();
    return f;
}

Figures bareProducts(sqlite3* raw, const SqlArgs& args)
{
    sqlite3_stmt* st = kept(raw, args.at(0) == "1" ? kProductsSql : kProductsFirstWindowSql);
    Figures f;
    Digest cells;
    // The listing's columns in the order the register shows them.
    static const int shown[] = {2, 1, 6, 7, 3, 4, 5};
    while (sqlite3_step(st) == SQLITE_ROW) {
        f.row(sqlite3_column_int64(st, 0));
        for (const int c : shown)
            foldCell(cells, st, c);
    }
    sqlite3_reset(st);
    f.cells = cells.value();
    return f;
}

void BM_ProductsRegisterRead(benchmark::State& state)
{
    const bool toTheEnd = state.range(0) == 1;
    compareRead(
        state, business(100000).path(), [toTheEnd](DatabaseHandle& db) { return productWindows(db, toTheEnd); },
        &productFigures, [](sqlite3* raw, const SqlArgs& args) { return bareProducts(raw, args); },
        {std::to_string(state.range(0))});
}
BENCHMARK(BM_ProductsRegisterRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Rows handed straight to a frame: the time from their arrival to the
// first rows painted, with no database in the way.
void BM_FrameShowsArrivedRows(benchmark::State& state)
{
    const int n = int(state.range(0));
    Rows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(Row{{QStringLiteral("id"), i}, {QStringLiteral("name"), QStringLiteral("Row %1").arg(i)}});
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        auto* frame = new RegisterFrame(&window);
        frame->resize(1280, 800);
        frame->setColumns({{QStringLiteral("Name")}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value(QStringLiteral("name")).toString()); });
        frame->setLoader(
            [rows] {
                QPromise<std::optional<Rows>> p;
                p.start();
                p.addResult(std::optional<Rows>(rows));
                p.finish();
                return p.future();
            },
            QString());
        window.show();
        QElapsedTimer t;
        t.start();
        frame->reload();
        if (frame->isLoading())
            waitFor(frame, &RegisterFrame::loadFinished, 600000);
        paintTable(frame);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_FrameShowsArrivedRows)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The pick-list over 10,000 products: opened and painted.
void BM_PickListOpens(benchmark::State& state)
{
    const int n = int(state.range(0));
    Rows items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.append(Row{{QStringLiteral("id"), i},
                         {QStringLiteral("name"), QStringLiteral("Product number %1").arg(i)},
                         {QStringLiteral("sale_price"), 120.0 + i}});
    QWidget window;
    window.resize(1280, 800);
    window.show();
    double searchMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        SearchableListModal::Options o;
        o.title = QStringLiteral("Select Product");
        o.items = items;
        o.priceKey = QStringLiteral("sale_price");
        o.subtitleBuilder = [](const Row& r) -> std::optional<QString> {
            return QStringLiteral("Stock: %1").arg(r.value(QStringLiteral("id")).toInt() % 50);
        };
        QDialog* d = SearchableListModal::show(&window, o);
        QApplication::processEvents();
        auto* list = d->findChild<QListView*>(QStringLiteral("itemsList"));
        if (list)
            list->viewport()->grab();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        QElapsedTimer s;
        s.start();
        if (auto* m = d->findChild<SearchableListModal*>()) {
            m->searchField()->setText(QStringLiteral("number 42"));
            QApplication::processEvents();
            if (list)
                list->viewport()->grab();
        }
        searchMs = s.nsecsElapsed() / 1e6;
        d->close();
        delete d;
        QApplication::processEvents();
    }
    state.counters["search_ms"] = searchMs;
}
BENCHMARK(BM_PickListOpens)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
