// Attendance and payroll of a large staff: 300 employees with two years of
// daily marks (219,000 attendance rows). Each figure is set beside the bare
// SQL of the same work on the same file.
#include "bench_checked.h"
#include "bench_fixture.h"
#include "services/attendance_service.h"
#include "services/local_db_service.h"
#include "services/row_table.h"
#include "services/payroll_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kEmployees = 300;
constexpr int kDays = 730;
const QDate kFirstDay(2024, 1, 1);

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void fill(sqlite3* db)
{
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* emp = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO employees (id, name, basic_salary, status) VALUES (?, ?, ?, ?)", -1, &emp,
                             nullptr),
          db, "prepare");
    for (int i = 1; i <= kEmployees; ++i) {
        const std::string name = "Employee " + std::to_string(i);
        sqlite3_bind_int(emp, 1, i);
        sqlite3_bind_text(emp, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(emp, 3, 15000 + i * 50);
        sqlite3_bind_text(emp, 4, i % 10 == 0 ? "Inactive" : "Active", -1, SQLITE_STATIC);
        check(sqlite3_step(emp), db, "employee");
        sqlite3_reset(emp);
    }
    sqlite3_finalize(emp);

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> roll(0, 19);
    const char* kinds[] = {"Absent", "Half Day", "Leave"};
    sqlite3_stmt* mark = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO attendance (employee_id, date, status) VALUES (?, ?, ?)", -1, &mark,
                             nullptr),
          db, "prepare");
    for (int d = 0; d < kDays; ++d) {
        const std::string date = kFirstDay.addDays(d).toString(Qt::ISODate).toStdString();
        for (int i = 1; i <= kEmployees; ++i) {
            const int r = roll(rng);
            sqlite3_bind_int(mark, 1, i);
            sqlite3_bind_text(mark, 2, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(mark, 3, r < 3 ? kinds[r] : "Present", -1, SQLITE_STATIC);
            check(sqlite3_step(mark), db, "attendance");
            sqlite3_reset(mark);
        }
    }
    sqlite3_finalize(mark);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// Its own connection: the benchmark needs no database thread.
struct Staff {
    QTemporaryDir dir;
    QString path;
    sqlite3* raw = nullptr;
    std::unique_ptr<DatabaseHandle> db;
    Staff()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("staff.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
        fill(raw);
        db = std::make_unique<DatabaseHandle>(raw);
    }
    ~Staff()
    {
        db.reset();
        releaseStatements(raw);
        sqlite3_close(raw);
    }
};

Staff& staff()
{
    static Staff s;
    return s;
}

int countRows(sqlite3* db, const char* sql, const std::string& arg1, int arg2 = -1)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    int n = 0;
    if (arg2 >= 0) {
        sqlite3_bind_int(st, 1, arg2);
        sqlite3_bind_text(st, 2, arg1.c_str(), -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_text(st, 1, arg1.c_str(), -1, SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        n += sqlite3_column_count(st) > 0 ? 1 : 0;
    sqlite3_finalize(st);
    return n;
}

// One day's cards, as the attendance screen loads them, beside the bare SQL
// of the same rows (the employees with their designation, the day's marks),
// alternating, each in its thread's CPU time (see Bench::compareOn).
void BM_AttendanceLoadDay(benchmark::State& state)
{
    const QDate day = kFirstDay.addDays(400);
    const std::string dayText = day.toString(Qt::ISODate).toStdString();
    // The cards by employee, highest id first, and the marks stored for them
    // (their count and the sum of their ids).
    Bench::compareOn(
        state, staff().path,
        [&day](DatabaseHandle& db) {
            Bench::Figures f;
            for (const AttendanceService::DayRow& card : AttendanceService::loadDay(db, day)) {
                f.row(card.employeeId);
                if (card.attendanceId) {
                    ++f.paise[0];
                    f.paise[1] += *card.attendanceId;
                }
            }
            return f;
        },
        [](sqlite3* raw, const Bench::SqlArgs& args) {
            const std::string& dayText = args.at(0);
            // The columns a card shows: the name, the designation, the day's status.
            size_t n = 0;
            Bench::Figures f;
            std::vector<sqlite3_int64> active;
            sqlite3_stmt* st = Bench::kept(raw, "SELECT e.id, e.name, d.name FROM employees e LEFT JOIN designations d "
                                                "ON d.id = e.designation_id WHERE e.status = 'Active' ORDER BY e.id DESC");
            while (sqlite3_step(st) == SQLITE_ROW) {
                f.row(sqlite3_column_int64(st, 0));
                active.push_back(sqlite3_column_int64(st, 0));
                n += size_t(sqlite3_column_bytes(st, 1)) + (sqlite3_column_text(st, 2) ? 1 : 0);
            }
            sqlite3_reset(st);
            std::sort(active.begin(), active.end());
            st = Bench::kept(raw, "SELECT id, employee_id, status FROM attendance WHERE date = ? ORDER BY id DESC");
            sqlite3_bind_text(st, 1, dayText.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                n += size_t(sqlite3_column_bytes(st, 2));
                if (std::binary_search(active.begin(), active.end(), sqlite3_column_int64(st, 1))) {
                    ++f.paise[0];
                    f.paise[1] += sqlite3_column_int64(st, 0);
                }
            }
            sqlite3_reset(st);
            benchmark::DoNotOptimize(n);
            return f;
        },
        {dayText});
}
BENCHMARK(BM_AttendanceLoadDay)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Saving a whole day of 270 cards in one transaction.
void BM_AttendanceSaveDay(benchmark::State& state)
{
    Staff& s = staff();
    const QDate day = kFirstDay.addDays(401);
    auto rows = AttendanceService::loadDay(*s.db, day);
    for (auto _ : state) {
        const Outcome o = AttendanceService::saveDay(*s.db, day, rows, 1);
        if (!o.isDone())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_AttendanceSaveDay)->Unit(benchmark::kMillisecond);

// The generate dialog's proposal: one employee's absences of a month, beside
// the bare SQL of the same rows in its own process; both give the days absent.
void BM_ProposePay(benchmark::State& state)
{
    Bench::compareChecked(
        state, staff().path, [](DatabaseHandle& db) { return PayrollService::proposePay(db, 150, 6, 2025).absentDays; },
        [](sqlite3* raw) {
            benchmark::DoNotOptimize(countRows(raw, "SELECT * FROM employees WHERE id = ? AND name <> ?", "", 150));
            sqlite3_stmt* st = Bench::kept(raw, "SELECT COUNT(*) FROM attendance WHERE employee_id = ? AND status = 'Absent' "
                                                   "AND date LIKE ?");
            sqlite3_bind_int(st, 1, 150);
            sqlite3_bind_text(st, 2, "2025-06-%", -1, SQLITE_STATIC);
            const sqlite3_int64 absent = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
            sqlite3_reset(st);
            return absent;
        });
}
BENCHMARK(BM_ProposePay)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
