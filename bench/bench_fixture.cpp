#include "bench_fixture.h"

#include "services/local_db_service.h"
#include "services/sale_service.h"
#include "widgets/placeholder_screen.h"
#include "widgets/register_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <stdexcept>

namespace Bench {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
}

void step(sqlite3* db, sqlite3_stmt* st)
{
    check(sqlite3_step(st), db, "step");
    sqlite3_reset(st);
}

void Insert::row(std::initializer_list<Value> values)
{
    int index = 1;
    for (const Value& v : values) {
        if (const auto* i = std::get_if<sqlite3_int64>(&v))
            sqlite3_bind_int64(m_st, index, *i);
        else if (const auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(m_st, index, *d);
        else if (const auto* t = std::get_if<std::string>(&v))
            sqlite3_bind_text(m_st, index, t->c_str(), int(t->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(m_st, index);
        ++index;
    }
    step(m_db, m_st);
}

SeededDatabase::SeededDatabase(const QString& fileName, const std::function<void(sqlite3*)>& fill)
    : m_path(QDir(m_dir.path()).filePath(fileName))
{
    LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), m_path);
    sqlite3* db = nullptr;
    check(sqlite3_open(m_path.toUtf8().constData(), &db), db, "open");
    try {
        check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
        fill(db);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

SeededDatabase::~SeededDatabase()
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() == m_path)
        service.close();
}

void SeededDatabase::use() const
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() == m_path)
        return;
    service.close();
    service.setDatabasePath(m_path);
}

namespace {
sqlite3* openNoMutex(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db,
          "open");
    return db;
}
} // namespace

sqlite3* openSqlSide(const QString& path)
{
    sqlite3* db = openNoMutex(path);
    const std::string cache = "PRAGMA cache_size = -" + std::to_string(kSqlCacheKib);
    check(sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr), db, "cache");
    return db;
}

sqlite3* openProgramSide(const QString& path)
{
    sqlite3* db = openNoMutex(path);
    LocalDatabaseService::tuneConnection(db);
    return db;
}

double machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
}

double rawSqlMs(const QString& path, const QList<const char*>& sqls)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = openSqlSide(path);
    qint64 bytes = 0;
    for (const char* sql : sqls) {
        sqlite3_stmt* st = prepare(db, sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                bytes += sqlite3_column_bytes(st, c);
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

std::pair<double, double> memoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return {rss, peak};
}

void paintTable(RegisterFrame* frame)
{
    auto* view = frame->findChild<QAbstractItemView*>(QStringLiteral("dataTable"));
    QApplication::processEvents();
    if (view)
        view->viewport()->grab();
}

void windowUp()
{
    PlaceholderScreen screen(QStringLiteral("Kestro ERP"));
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    screen.grab();
}

bool waitSearched(RegisterFrame* frame, int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(frame, &RegisterFrame::searchApplied, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

double searchPaintedMs(RegisterFrame* frame, const QString& query)
{
    frame->searchField()->setText(query);
    QElapsedTimer t;
    t.start();
    QMetaObject::invokeMethod(frame, "applySearch", Qt::DirectConnection);
    if (!waitSearched(frame, 600000))
        return -1;
    paintTable(frame);
    return t.nsecsElapsed() / 1e6;
}

bool waitLoaded(RegisterFrame* frame, int ms)
{
    if (!frame->isLoading())
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(frame, &RegisterFrame::loadFinished, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

RawPosting::RawPosting(sqlite3* db)
    : m_db(db),
      m_type(prepare(db, "SELECT type FROM accounts WHERE id = ?")),
      m_balance(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?")),
      m_khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                  "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                  "VALUES (1, 0, 1, ?1, '2026-01-05', ?2, ?3, ?4, ?5, ?6, 0, ?7)"),
      m_ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                   "voucher_no, ref_type, ref_id) VALUES (1, ?1, '2026-01-05', ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
{
}

RawPosting::~RawPosting()
{
    sqlite3_finalize(m_type);
    sqlite3_finalize(m_balance);
}

void RawPosting::post(sqlite3_int64 account, double debit, double credit, const char* refType, sqlite3_int64 refId,
                      const std::string& particulars, const std::string& voucherType, const std::string& voucherNo)
{
    sqlite3_bind_int64(m_type, 1, account);
    check(sqlite3_step(m_type), m_db, "account type");
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(m_type, 0));
    const bool creditSide = type && std::string(type) == "Supplier";
    sqlite3_reset(m_type);
    sqlite3_bind_double(m_balance, 1, creditSide ? credit - debit : debit - credit);
    sqlite3_bind_int64(m_balance, 2, account);
    step(m_db, m_balance);
    m_khata.row({account, particulars, std::string(refType), refId, debit, credit,
                 std::string(creditSide ? "Cr" : "Dr")});
    m_ledger.row({account, particulars, voucherType, debit, credit, voucherNo, std::string(refType), refId});
}

namespace {
constexpr int kLongestWindow = 25600; // the register frame's longest window
} // namespace

RowTable everyWindow(DatabaseHandle& db, const WindowReader& read)
{
    RowTable rows;
    std::optional<qint64> before;
    for (;;) {
        const RegisterPage::Window window = read(db, QString(), before, kLongestWindow);
        if (window.rows.isEmpty())
            return rows;
        before = window.rows.at(window.rows.size() - 1, window.rows.columnOf(QStringLiteral("id"))).toLongLong();
        if (rows.isEmpty())
            rows = window.rows;
        else
            rows.appendRows(window.rows);
        if (!window.more)
            return rows;
    }
}

QList<SaleService::SaleListing> everySale(DatabaseHandle& db)
{
    QList<SaleService::SaleListing> sales;
    std::optional<qint64> before;
    for (;;) {
        const SaleService::SalesPage page = SaleService::loadSalesPage(db, QString(), before, kLongestWindow);
        sales += page.sales;
        if (!page.more || page.sales.isEmpty())
            return sales;
        before = page.sales.last().id;
    }
}

} // namespace Bench
