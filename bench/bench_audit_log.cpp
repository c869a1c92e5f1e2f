// One day of the security log out of 300,000 lines (two years of a busy
// shop): the day index against reading every line and filtering in memory.
#include "services/admin/audit_log.h"
#include "services/local_db_service.h"
#include "support/audit_oracle.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// At 400 lines a day these fill 750 days, from 2024-04-01 to 2026-04-20.
constexpr int kLines = 300000;

// The constructor builds the whole database. The folder and the file in it go when dir is
// destroyed, so path is good only while the fixture lives.
struct AuditFixture {
    QTemporaryDir dir;
    QString path;
    AuditFixture()
    {
        path = QDir(dir.path()).filePath("audit.db");
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO audit_logs (user_name, action, module, description, ip_address, created_at) "
                           "VALUES ('Admin', 'Sign In', 'Authentication', 'Signed in as admin@kestro.local.', "
                           "'localhost', ?)",
                           -1, &st, nullptr);
        for (int i = 0; i < kLines; ++i) {
            const QDate day = QDate(2024, 4, 1).addDays(i / 400);
            const QByteArray at = (day.toString(Qt::ISODate) + "T10:15:30.123").toUtf8();
            sqlite3_bind_text(st, 1, at.constData(), int(at.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error("insert failed");
            // A stepped statement takes no new binding until it is reset.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

AuditFixture& fixture()
{
    // Built at the first call, which both benchmarks make before their timed loop, so the fill is
    // not measured.
    static AuditFixture f;
    return f;
}

const QDate kDay(2025, 1, 15);
// The seeded administrator, the first user of the file.
const AdminAccess::Actor kAdministrator{1, QStringLiteral("Admin")};

void BM_AuditDayByIndex(benchmark::State& state)
{
    // Other benchmarks of this program point the service elsewhere.
    LocalDatabaseService::instance().setDatabasePath(fixture().path);
    for (auto _ : state) {
        const Rows rows = LocalDatabaseService::instance()
                              .run([](DatabaseHandle& db) { return AuditLog::readDay(db, kDay, kAdministrator); })
                              .result();
        benchmark::DoNotOptimize(rows.size());
        // The fill put exactly 400 lines on this day, so any other count fails the benchmark
        // instead of timing a wrong answer.
        if (rows.size() != 400)
            state.SkipWithError("wrong day size");
    }
}
BENCHMARK(BM_AuditDayByIndex)->Unit(benchmark::kMillisecond);

void BM_AuditDayWholeTableInMemory(benchmark::State& state)
{
    // Other benchmarks of this program point the service elsewhere.
    LocalDatabaseService::instance().setDatabasePath(fixture().path);
    for (auto _ : state) {
        const Rows rows = LocalDatabaseService::instance()
                              .run([](DatabaseHandle& db) {
                                  // The filter runs inside the job, so its time counts along with
                                  // the read of the whole table.
                                  return AuditOracle::linesOfDay(db.querySql("SELECT * FROM audit_logs ORDER BY id DESC"), kDay);
                              })
                              .result();
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_AuditDayWholeTableInMemory)->Unit(benchmark::kMillisecond);

} // namespace
