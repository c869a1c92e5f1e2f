// Manufacturing writes and the processing register on a business of 100,000
// products with 150,000 stock rows: completing a work order whose BOM has 50
// lines and posting a processing batch of 20 inputs and 5 outputs, each
// beside the same writes issued as raw SQL; and the register's load of
// 20,000 batches beside its bare SELECT, and one batch opened for the form.
#include "bench_checked.h"
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/local_db_service.h"
#include "services/manufacturing_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

constexpr int kProducts = 100000;
constexpr int kGodownRows = 50000; // second stock rows, on godowns
constexpr int kBatches = 20000;
constexpr int kBomLines = 50;
constexpr int kBomId = 1;

using namespace Bench;

void fill(sqlite3* db)
{
    sqlite3_stmt* prod = prepare(db, "INSERT INTO products (id, tenant_id, name, unit) VALUES (?, 1, ?, 'kg')");
    sqlite3_stmt* inv = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity) VALUES (1, ?, ?, 1000000)");
    for (int i = 1; i <= kProducts; ++i) {
        const std::string name = "Product " + std::to_string(i);
        sqlite3_bind_int(prod, 1, i);
        sqlite3_bind_text(prod, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, prod);
        sqlite3_bind_int(inv, 1, 0);
        sqlite3_bind_int(inv, 2, i);
        step(db, inv);
        if (i <= kGodownRows) {
            sqlite3_bind_int(inv, 1, 1 + i % 5);
            sqlite3_bind_int(inv, 2, i);
            step(db, inv);
        }
    }
    sqlite3_finalize(prod);
    sqlite3_finalize(inv);
    check(sqlite3_exec(db, "INSERT INTO boms (id, tenant_id, name, product_id) VALUES (1, 1, 'Bench BOM', 99999)",
                       nullptr, nullptr, nullptr),
          db, "bom");
    sqlite3_stmt* line = prepare(db, "INSERT INTO bom_items (tenant_id, bom_id, raw_material_product_id, "
                                     "quantity_required) VALUES (1, 1, ?, 0.5)");
    for (int i = 0; i < kBomLines; ++i) {
        sqlite3_bind_int(line, 1, 1000 + i * 37);
        step(db, line);
    }
    sqlite3_finalize(line);
    sqlite3_stmt* batch = prepare(db, "INSERT INTO processings (id, tenant_id, branch_id, date, batch_no, status, "
                                      "labour_cost, other_cost, total_cost) VALUES (?, 1, 0, '2026-01-05', ?, 'Completed', 100, 50, 1000)");
    sqlite3_stmt* input = prepare(db, "INSERT INTO processing_inputs (processing_id, product_id, quantity, cost_rate) VALUES (?, ?, 10, 5)");
    sqlite3_stmt* output = prepare(db, "INSERT INTO processing_outputs (processing_id, product_id, quantity, "
                                       "assigned_cost_rate) VALUES (?, ?, 8, 12)");
    for (int b = 1; b <= kBatches; ++b) {
        const std::string no = "MILL-" + std::to_string(b);
        sqlite3_bind_int(batch, 1, b);
        sqlite3_bind_text(batch, 2, no.c_str(), -1, SQLITE_TRANSIENT);
        step(db, batch);
        for (int k = 0; k < 3; ++k) {
            sqlite3_bind_int(input, 1, b);
            sqlite3_bind_int(input, 2, 1 + (b * 3 + k) % kProducts);
            step(db, input);
        }
        sqlite3_bind_int(output, 1, b);
        sqlite3_bind_int(output, 2, 1 + (b * 7) % kProducts);
        step(db, output);
    }
    sqlite3_finalize(batch);
    sqlite3_finalize(input);
    sqlite3_finalize(output);
}

SeededDatabase& mill()
{
    static SeededDatabase m(QStringLiteral("mfg_bench.db"), fill);
    m.use();
    return m;
}

qint64 newWorkOrder()
{
    return LocalDatabaseService::instance()
        .run([](DatabaseHandle& db) {
            return db.insertRow(QStringLiteral("manufacturing_work_orders"),
                                Row{{QStringLiteral("tenant_id"), 1}, {QStringLiteral("bom_id"), kBomId},
                                    {QStringLiteral("work_order_no"), QStringLiteral("WO-B")},
                                    {QStringLiteral("target_quantity"), 10.0}, {QStringLiteral("status"), QStringLiteral("Draft")}});
        })
        .result();
}

void BM_CompleteWorkOrderService(benchmark::State& state)
{
    mill();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 id = newWorkOrder();
        state.ResumeTiming();
        const Outcome o = LocalDatabaseService::instance()
                              .run([id](DatabaseHandle& db) { return Manufacturing::completeWorkOrder(db, id); })
                              .result();
        if (!o.isDone())
            state.SkipWithError(o.message.toUtf8().constData());
    }
}
BENCHMARK(BM_CompleteWorkOrderService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The completion's reads and writes, prepared once and stepped by hand in
// the bare-SQL side's process; the work order's id in args[0].
double rawCompletion(sqlite3* raw, const SqlArgs& args)
{
    const sqlite3_int64 id = std::stoll(args.at(0));
    check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
    sqlite3_stmt* order = kept(raw, "SELECT bom_id, target_quantity FROM manufacturing_work_orders WHERE id = ?");
    sqlite3_bind_int64(order, 1, id);
    check(sqlite3_step(order), raw, "order");
    const double target = sqlite3_column_double(order, 1);
    sqlite3_reset(order);
    sqlite3_stmt* bom = kept(raw, "SELECT product_id FROM boms WHERE id = 1");
    check(sqlite3_step(bom), raw, "bom");
    const sqlite3_int64 finished = sqlite3_column_int64(bom, 0);
    sqlite3_reset(bom);
    sqlite3_stmt* lines = kept(raw, "SELECT raw_material_product_id, quantity_required FROM bom_items WHERE bom_id = 1 ORDER BY id");
    static RawStockMove* stock = new RawStockMove(raw);
    while (sqlite3_step(lines) == SQLITE_ROW)
        stock->move(sqlite3_column_int64(lines, 0), -sqlite3_column_double(lines, 1) * target);
    stock->move(finished, target);
    sqlite3_stmt* done = kept(raw, "UPDATE manufacturing_work_orders SET status = 'Completed', stock_posted = 1 WHERE id = ?");
    sqlite3_bind_int64(done, 1, id);
    step(raw, done);
    for (sqlite3_stmt* st : {lines, done})
        sqlite3_reset(st);
    check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    return 0;
}

// Nothing: a pass that returns once the side's connection is open.
double sideOpened(sqlite3*, const SqlArgs&)
{
    return 0;
}

// Whether the program reads work order `id` completed with its stock posted.
bool completedAsProgramReads(qint64 id)
{
    return LocalDatabaseService::instance()
        .run([id](DatabaseHandle& db) {
            const Rows rows = db.querySql(QStringLiteral("SELECT status, stock_posted FROM manufacturing_work_orders "
                                                         "WHERE id = ?"),
                                          {id});
            return rows.size() == 1 && rows.first().value(QStringLiteral("status")).toString() == QLatin1String("Completed")
                && rows.first().value(QStringLiteral("stock_posted")).toInt() == 1;
        })
        .result();
}

// Each completion on the wall clock in its own process, a new work order
// made for it first (untimed) by the program, and read back completed after.
// The program's connection is open, and the side's too, before the program
// writes: a side still opening (reading the schema, with no busy wait) while
// the program commits would find the file locked.
void BM_CompleteWorkOrderRawSql(benchmark::State& state)
{
    const QString path = mill().path();
    try {
        programOpened(path);
        SqlProcess sql(path);
        sql.run(&sideOpened);
        for (auto _ : state) {
            const qint64 id = newWorkOrder();
            state.SetIterationTime(sql.run(&rawCompletion, {std::to_string(id)}, SqlClock::Wall).ms / 1e3);
            if (!completedAsProgramReads(id))
                throw std::runtime_error("the bare SQL left the work order uncompleted");
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_CompleteWorkOrderRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

Manufacturing::ProcessingEntry batch(int round)
{
    Manufacturing::ProcessingEntry e;
    e.date = QDate(2026, 1, 5);
    e.batchNo = QStringLiteral("B-%1").arg(round);
    e.status = QStringLiteral("Completed");
    e.labourCost = 100;
    for (int i = 0; i < 20; ++i)
        e.inputs.append({qint64(1 + (round * 25 + i) % kProducts), 2, 5});
    for (int i = 0; i < 5; ++i)
        e.outputs.append({qint64(1 + (round * 25 + 20 + i) % kProducts), 7, 12});
    return e;
}

void BM_PostProcessingService(benchmark::State& state)
{
    mill();
    int round = 0;
    for (auto _ : state) {
        const Manufacturing::ProcessingEntry e = batch(round++);
        const Outcome o = LocalDatabaseService::instance()
                              .run([&e](DatabaseHandle& db) { return Manufacturing::saveProcessing(db, e, 1); })
                              .result();
        if (!o.isDone())
            state.SkipWithError(o.message.toUtf8().constData());
    }
}
BENCHMARK(BM_PostProcessingService)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The batch's writes stepped by hand in the bare-SQL side's process; the
// round in args[0].
double rawProcessing(sqlite3* raw, const SqlArgs& args)
{
    const Manufacturing::ProcessingEntry e = batch(std::stoi(args.at(0)));
    check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
    sqlite3_stmt* header = kept(raw, "INSERT INTO processings (tenant_id, branch_id, date, batch_no, status, "
                                        "labour_cost, other_cost, total_cost, created_at) VALUES "
                                        "(1, 0, '2026-01-05', 'B', 'Completed', 100, 0, 300, '2026-01-05T10:00:00')");
    step(raw, header);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
    sqlite3_stmt* in = kept(raw, "INSERT INTO processing_inputs (processing_id, product_id, quantity, cost_rate) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* out = kept(raw, "INSERT INTO processing_outputs (processing_id, product_id, quantity, assigned_cost_rate) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* find = kept(raw, "SELECT id FROM inventory WHERE product_id = ? AND tenant_id = 1 "
                                      "AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1");
    sqlite3_stmt* take = kept(raw, "UPDATE inventory SET quantity = quantity - ? WHERE id = ?");
    sqlite3_stmt* put = kept(raw, "UPDATE inventory SET quantity = quantity + ?, avg_cost = ? WHERE id = ?");
    auto stockRow = [&](qint64 product) {
        sqlite3_bind_int64(find, 1, product);
        check(sqlite3_step(find), raw, "find");
        const sqlite3_int64 row = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        return row;
    };
    // An input's or output's line: the batch, the product, its quantity and rate.
    const auto addLine = [&](sqlite3_stmt* st, const auto& l) {
        sqlite3_bind_int64(st, 1, id);
        sqlite3_bind_int64(st, 2, *l.productId);
        sqlite3_bind_double(st, 3, l.quantity);
        sqlite3_bind_double(st, 4, l.rate);
        step(raw, st);
    };
    for (const auto& l : e.inputs) {
        addLine(in, l);
        sqlite3_bind_double(take, 1, l.quantity);
        sqlite3_bind_int64(take, 2, stockRow(*l.productId));
        step(raw, take);
    }
    for (const auto& l : e.outputs) {
        addLine(out, l);
        sqlite3_bind_double(put, 1, l.quantity);
        sqlite3_bind_double(put, 2, l.rate);
        sqlite3_bind_int64(put, 3, stockRow(*l.productId));
        step(raw, put);
    }
    for (sqlite3_stmt* st : {header, in, out, find, take, put})
        sqlite3_reset(st);
    check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    return 0;
}

void BM_PostProcessingRawSql(benchmark::State& state)
{
    rawSavesAlone(state, mill().path(), &rawProcessing);
}
BENCHMARK(BM_PostProcessingRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The register reads its own copy of the seeded business: the write
// benchmarks above add thousands of batches to theirs.
SeededDatabase& registerMill()
{
    static SeededDatabase m(QStringLiteral("mfg_register_bench.db"), fill);
    m.use();
    return m;
}

// The register read to its end, window after window, beside its SELECT
// stepped over every row in the bare-SQL side's process: both give the rows
// read (first and last id), the costs summed and every cell the register
// shows (batch number, date, labour, other and total cost, status).
void BM_LoadProcessingRegister(benchmark::State& state)
{
    compareRead(
        state, registerMill().path(),
        [](DatabaseHandle& db) { return Bench::everyWindow(db, &Manufacturing::loadProcessingPage); },
        [](const RowTable& t) {
            Figures f;
            Digest cells;
            const int id = t.columnOf(QStringLiteral("id"));
            const int texts[] = {t.columnOf(QStringLiteral("batch_no")), t.columnOf(QStringLiteral("date"))};
            const int costs[] = {t.columnOf(QStringLiteral("labour_cost")), t.columnOf(QStringLiteral("other_cost")),
                                 t.columnOf(QStringLiteral("total_cost"))};
            const int status = t.columnOf(QStringLiteral("status"));
            for (qsizetype r = 0; r < t.size(); ++r) {
                f.row(t.at(r, id).toLongLong());
                for (const int c : texts)
                    foldCell(cells, t, r, c);
                for (int k = 0; k < 3; ++k) {
                    const sqlite3_int64 paise = paiseOf(t.at(r, costs[k]).toDouble());
                    cells.number(paise);
                    f.paise[k] += paise;
                }
                foldCell(cells, t, r, status);
            }
            f.cells = cells.value();
            return f;
        },
        [](sqlite3* raw) {
            sqlite3_stmt* st = kept(raw, "SELECT id, batch_no, date, labour_cost, other_cost, total_cost, status "
                                         "FROM processings ORDER BY id DESC");
            Figures f;
            Digest cells;
            while (sqlite3_step(st) == SQLITE_ROW) {
                f.row(sqlite3_column_int64(st, 0));
                foldCell(cells, st, 1);
                foldCell(cells, st, 2);
                for (int k = 0; k < 3; ++k) {
                    const sqlite3_int64 paise = paiseOf(sqlite3_column_double(st, 3 + k));
                    cells.number(paise);
                    f.paise[k] += paise;
                }
                foldCell(cells, st, 6);
            }
            sqlite3_reset(st);
            f.cells = cells.value();
            return f;
        });
}
BENCHMARK(BM_LoadProcessingRegister)->Unit(benchmark::kMillisecond)->Iterations(20);

// Opening one batch in the form: its header and both line lists.
void BM_LoadProcessingForForm(benchmark::State& state)
{
    registerMill();
    for (auto _ : state) {
        const std::optional<Row> batch = LocalDatabaseService::instance()
                                             .run([](DatabaseHandle& db) { return Manufacturing::loadProcessing(db, kBatches / 2); })
                                             .result();
        if (!batch)
            state.SkipWithError("batch missing");
    }
}
BENCHMARK(BM_LoadProcessingForForm)->Unit(benchmark::kMicrosecond);

} // namespace
