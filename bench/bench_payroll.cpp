// Attendance and payroll of a large staff: 300 employees with two years of
// daily marks (219,000 attendance rows). Each figure is set beside the bare
// SQL of the same work on the same file.
#include "bench_fastest_form.h"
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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

// One day's cards, as the attendance screen loads them, beside the fastest
// plain SQL of the same cards, each in its thread's CPU time (see
// Bench::compareOn). Both give the cards by employee, highest id first, the
// marks stored for them (their count and the sum of their ids), and every
// card's shown texts: the name, the designation and the day's status.
Bench::Figures cardFigures(const QList<AttendanceService::DayRow>& cards)
{
    Bench::Figures f;
    Bench::Digest cells;
    for (const AttendanceService::DayRow& card : cards) {
        f.row(card.employeeId);
        if (card.attendanceId) {
            ++f.paise[0];
            f.paise[1] += *card.attendanceId;
        }
        cells.text(card.name.toStdString());
        cells.text(card.designationName.toStdString());
        cells.text(card.status.toStdString());
    }
    f.cells = cells.value();
    return f;
}

// The bare side's cards: in one statement, each active employee's mark of
// the day found by its key (args[1] "1"), or the day's marks read apart
// along their date and matched in C ("0").
Bench::Figures bareCards(sqlite3* raw, const Bench::SqlArgs& args)
{
    const std::string& dayText = args.at(0);
    Bench::Figures f;
    Bench::Digest cells;
    const auto text = [&cells](sqlite3_stmt* st, int c, const char* none) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL)
            cells.text(none, std::strlen(none));
        else
            cells.text(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
    };
    if (args.at(1) == "1") {
        sqlite3_stmt* st = Bench::kept(raw, "SELECT e.id, e.name, d.name, a.id, a.status FROM employees e "
                                            "LEFT JOIN designations d ON d.id = e.designation_id "
                                            "LEFT JOIN attendance a ON a.employee_id = e.id AND a.date = ?1 "
                                            "WHERE e.status = 'Active' ORDER BY e.id DESC");
        sqlite3_bind_text(st, 1, dayText.c_str(), int(dayText.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            f.row(sqlite3_column_int64(st, 0));
            if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
                ++f.paise[0];
                f.paise[1] += sqlite3_column_int64(st, 3);
            }
            text(st, 1, "Unknown");
            text(st, 2, "Staff");
            text(st, 4, "Present");
        }
        sqlite3_reset(st);
    } else {
        struct Mark {
            sqlite3_int64 employee, id;
            std::string status;
        };
        std::vector<Mark> marks;
        sqlite3_stmt* st = Bench::kept(raw, "SELECT employee_id, id, status FROM attendance WHERE date = ?1 "
                                            "ORDER BY employee_id");
        sqlite3_bind_text(st, 1, dayText.c_str(), int(dayText.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW)
            marks.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                             std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                         size_t(sqlite3_column_bytes(st, 2)))});
        sqlite3_reset(st);
        st = Bench::kept(raw, "SELECT e.id, e.name, d.name FROM employees e LEFT JOIN designations d "
                              "ON d.id = e.designation_id WHERE e.status = 'Active' ORDER BY e.id DESC");
        while (sqlite3_step(st) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(st, 0);
            f.row(id);
            text(st, 1, "Unknown");
            text(st, 2, "Staff");
            const auto m = std::lower_bound(marks.begin(), marks.end(), id,
                                            [](const Mark& k, sqlite3_int64 e) { return k.employee < e; });
            if (m != marks.end() && m->employee == id) {
                ++f.paise[0];
                f.paise[1] += m->id;
                cells.text(m->status);
            } else {
                cells.text("Present", 7);
            }
        }
        sqlite3_reset(st);
    }
    f.cells = cells.value();
    return f;
}

void BM_AttendanceLoadDay(benchmark::State& state)
{
    const QDate day = kFirstDay.addDays(400);
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) { return bareCards(raw, args); };
    const std::optional<Bench::SqlArgs> args = Bench::fastestForm(
        state, staff().path, Bench::sqlSide(bare), {day.toString(Qt::ISODate).toStdString()}, 2);
    if (!args)
        return;
    Bench::compareRead(
        state, staff().path, [&day](DatabaseHandle& db) { return AttendanceService::loadDay(db, day); }, &cardFigures,
        bare, *args);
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

// The generate dialog's proposal: one employee's absences of a month and
// what the dialog shows from them (the basic pay, the deduction, the
// information line), beside the fastest plain SQL of the same in its own
// process: the salary and the count in one statement, the month's marks
// found along the employee's key by the LIKE (form 0) or by a range of the
// date (form 1), the texts made in C. The employee is the one with the most
// absences that month, so that there is a deduction to work out.
constexpr int kProposedMonth = 6, kProposedYear = 2025;

sqlite3_int64 mostAbsent(sqlite3* raw)
{
    sqlite3_stmt* st = Bench::prepare(raw, "SELECT employee_id FROM attendance WHERE status = 'Absent' AND date LIKE "
                                           "'2025-06-%' GROUP BY employee_id ORDER BY COUNT(*) DESC, employee_id LIMIT 1");
    const sqlite3_int64 id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return id;
}

Bench::Figures proposalFigures(const PayrollService::PayProposal& p)
{
    Bench::Figures f;
    f.rows = p.ok ? 1 : 0;
    f.paise[0] = Bench::paiseOf(p.basicSalary);
    f.paise[1] = p.absentDays;
    f.paise[2] = Bench::paiseOf(p.deduction);
    Bench::Digest cells;
    cells.text(p.basicText.toStdString());
    cells.text(p.deductionText.toStdString());
    cells.text(p.infoLine.toStdString());
    f.cells = cells.value();
    return f;
}

Bench::Figures bareProposal(sqlite3* raw, const Bench::SqlArgs& args)
{
    sqlite3_stmt* st =
        Bench::kept(raw, args.at(1) == "1"
                             ? "SELECT e.basic_salary, (SELECT COUNT(*) FROM attendance a WHERE a.employee_id = e.id "
                               "AND a.status = 'Absent' AND a.date >= '2025-06-' AND a.date < '2025-06.') "
                               "FROM employees e WHERE e.id = ?1"
                             : "SELECT e.basic_salary, (SELECT COUNT(*) FROM attendance a WHERE a.employee_id = e.id "
                               "AND a.status = 'Absent' AND a.date LIKE '2025-06-%') FROM employees e WHERE e.id = ?1");
    sqlite3_bind_int64(st, 1, std::stoll(args.at(0)));
    Bench::Figures f;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const double basic = sqlite3_column_double(st, 0);
        const sqlite3_int64 absent = sqlite3_column_int64(st, 1);
        const sqlite3_int64 deduction = Bench::paiseOf(basic * double(absent) / 30.0);
        f.rows = 1;
        f.paise[0] = Bench::paiseOf(basic);
        f.paise[1] = absent;
        f.paise[2] = deduction;
        char basicText[48], deductionText[48], info[160];
        std::snprintf(basicText, sizeof basicText, "%.2f", basic);
        std::snprintf(deductionText, sizeof deductionText, "%s%lld.%02lld", deduction < 0 ? "-" : "",
                      std::llabs(deduction) / 100, std::llabs(deduction) % 100);
        std::snprintf(info, sizeof info, "Base: 30 Days. Absent: %lld. Auto-calculated deduction: \u20b9%s.",
                      static_cast<long long>(absent), deductionText);
        Bench::Digest cells;
        cells.text(basicText, std::strlen(basicText));
        cells.text(deductionText, std::strlen(deductionText));
        cells.text(info, std::strlen(info));
        f.cells = cells.value();
    }
    sqlite3_reset(st);
    return f;
}

void BM_ProposePay(benchmark::State& state)
{
    const qint64 employee = mostAbsent(staff().raw);
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) { return bareProposal(raw, args); };
    const std::optional<Bench::SqlArgs> args =
        Bench::fastestForm(state, staff().path, Bench::sqlSide(bare), {std::to_string(employee)}, 2);
    if (!args)
        return;
    Bench::compareRead(
        state, staff().path,
        [employee](DatabaseHandle& db) { return PayrollService::proposePay(db, employee, kProposedMonth, kProposedYear); },
        &proposalFigures, bare, *args);
    state.counters["absent_days"] = double(
        PayrollService::proposePay(*staff().db, employee, kProposedMonth, kProposedYear).absentDays);
}
BENCHMARK(BM_ProposePay)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
