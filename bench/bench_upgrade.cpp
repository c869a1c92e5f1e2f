// A file of the schema-5 release with n sales (10,000 parties, a receipt
// line for every tenth sale, half the sales paid at save) brought up to date
// as the program opens it: one transaction, every step. The time of the
// whole upgrade, wall and this thread's CPU.
#include "bench_fixture.h"
#include "services/database_handle.h"
#include "services/local_db_service.h"
#include "services/schema_upgrade.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using namespace Bench;

QString schema5Fixture()
{
    // The path hangs off __FILE__, fixed at compile time, so the source tree must still be where
    // it was built.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/fixtures/schema/v5.db"));
}

// The schema-5 file filled once per size.
class Schema5Book {
public:
    // Fills a private copy of the fixture, so the file in the source tree is never written.
    explicit Schema5Book(int sales)
    {
        m_path = m_dir.filePath(QStringLiteral("v5.db"));
        if (!QFile::copy(schema5Fixture(), m_path))
            throw std::runtime_error("the schema-5 fixture could not be copied");
        // QFile::copy carries the source's permissions over, so a read-only fixture would give a
        // book that SQLite could not fill.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        check(sqlite3_open(m_path.toUtf8().constData(), &db), db, "open");
        const std::string n = std::to_string(sales), receipts = std::to_string(sales / 10);
        // Sale i goes to party 100001 + i % 10000 and receipt i to the party of sale 10 * i. With
        // 100,000 sales each party gets 10, so its balance becomes 100 * 10 - 500 = 500. Odd sales
        // are paid in full, even ones not at all. synchronous=OFF holds for this connection only
        // and does not slow or speed the upgrade's own.
        const std::string sql =
            "PRAGMA synchronous=OFF; BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO accounts (id, tenant_id, name, type, account_group_id, current_balance, current_balance_type) "
            "SELECT 100000 + i, 1, 'Customer ' || printf('%05d', i), 'Customer', 11, 0, 'Dr' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
            "INSERT INTO transactions (tenant_id, financial_year_id, type, is_pos, account_id, invoice_no, date, "
            "total_amount, amount_paid, payment_method) SELECT 1, 1, 'Sale', 0, 100001 + i % 10000, "
            "printf('INV-%08d', i), date('2025-04-01', '+' || (i % 365) || ' days'), 100, IIF(i % 2, 100, 0), 'Credit' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + receipts + ") "
            "INSERT INTO party_ledgers (tenant_id, branch_id, account_id, date, particulars, ref_type, ref_id, debit, "
            "credit, running_balance, balance_type) SELECT 1, 0, 100001 + (i * 10) % 10000, '2025-06-01', 'Receipt', "
            "'Receipt', i * 10 + 3, 0, 50, 0, 'Dr' FROM n;"
            "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, voucher_no, "
            "ref_type, ref_id) SELECT tenant_id, account_id, date, particulars, 'Receipt', debit, credit, 'R', ref_type, "
            "ref_id FROM party_ledgers WHERE id > 3;"
            "UPDATE accounts SET current_balance = (SELECT 100 * count(*) FROM transactions t "
            "WHERE t.account_id = accounts.id) - 500 WHERE id > 100000;"
            "COMMIT";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "fill");
        // The book is copied later as a plain file, so its connection is closed first.
        sqlite3_close(db);
    }
    const QString& path() const { return m_path; }
    QString copy(const QString& name) const
    {
        const QString to = m_dir.filePath(name);
        // QFile::copy won't overwrite, so the last run's copy must go first.
        QFile::remove(to);
        if (!QFile::copy(m_path, to))
            throw std::runtime_error("the book could not be copied");
        return to;
    }

private:
    // Deletes the directory with the object, so paths from copy() are good only while the book
    // lives.
    QTemporaryDir m_dir;
    QString m_path;
};

void BM_UpgradeSchema5(benchmark::State& state)
{
    const int sales = int(state.range(0));
    static std::unique_ptr<Schema5Book> book;
    static int madeSales = 0;
    if (!book || madeSales != sales) {
        // The old book's directory goes before the new one is filled, so two never take up disk
        // together.
        book.reset();
        book = std::make_unique<Schema5Book>(sales);
        madeSales = sales;
    }
    double wallS = 0, cpuS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = book->copy(QStringLiteral("upgrading.db"));
        sqlite3* raw = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), raw,
              "open");
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuMs();
        {
            // The block ends the handle before the clocks are read, while raw stays open for the
            // calls below.
            DatabaseHandle db(raw);
            SchemaUpgrade::bringUpToDate(db, QString::fromLatin1(LocalDatabaseService::kAssetPath));
        }
        // Assigned, not summed: the counters hold the last pass, which is the whole run at one
        // iteration.
        cpuS = (cpuMs() - cpu) / 1000;
        wallS = wall.nsecsElapsed() / 1e9;
        // sqlite3_close refuses while prepared statements remain. Both calls count in the
        // benchmark's own time but not in the two counters.
        releaseStatements(raw);
        sqlite3_close(raw);
    }
    state.counters["upgrade_s"] = wallS;
    state.counters["upgrade_cpu_s"] = cpuS;
}
BENCHMARK(BM_UpgradeSchema5)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
