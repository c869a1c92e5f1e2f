#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/money.h"
#include "services/sale_service.h"
#include "services/saving.h"
#include "services/voucher_service.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "widgets/save_ending.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <functional>

// A disk that refuses the log on demand: a VFS over SQLite's "unix" one,
// made the default so that the program's connection opens through it. Only
// the write-ahead log and the rollback journal are touched; the file, its
// index and every other call pass straight through.
namespace FaultDisk {

enum class Fault {
    None,
    WriteFails, // the next write of the log is refused and writes nothing
    SyncFails,  // the next sync of the log is refused; what was written stays
};

std::atomic<Fault> armed{Fault::None};
std::atomic<bool> keeps{false}; // the fault stays armed after it has struck
std::atomic<int> struck{0};

void arm(Fault fault, bool keep)
{
    struck = 0;
    keeps = keep;
    armed = fault;
}
// Disarms, answering how often the fault struck.
int disarm()
{
    armed = Fault::None;
    return struck;
}

struct File {
    sqlite3_file base;
    sqlite3_file* real; // the unix VFS's own, right after this one
    bool log;
};
static_assert(sizeof(File) % 8 == 0);

sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

bool strikes(sqlite3_file* f, Fault fault)
{
    if (!reinterpret_cast<File*>(f)->log || armed != fault)
        return false;
    if (!keeps)
        armed = Fault::None;
    ++struck;
    return true;
}

int xClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    if (strikes(f, Fault::WriteFails))
        return SQLITE_IOERR_WRITE;
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    if (strikes(f, Fault::SyncFails))
        return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* mine = reinterpret_cast<File*>(file);
    mine->real = reinterpret_cast<sqlite3_file*>(mine + 1);
    mine->log = (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    const int rc = unixVfs->xOpen(unixVfs, name, mine->real, flags, outFlags);
    mine->base.pMethods = mine->real->pMethods ? &methods : nullptr;
    return rc;
}

// Made the default VFS: every connection opened from then on without a VFS
// of its own goes through it.
void install()
{
    unixVfs = sqlite3_vfs_find("unix");
    Q_ASSERT(unixVfs);
    vfs = *unixVfs;
    vfs.zName = "kestro_fault_disk";
    vfs.szOsFile = int(sizeof(File)) + unixVfs->szOsFile;
    vfs.xOpen = &xOpen;
    methods = sqlite3_io_methods{3,      &xClose,   &xRead,     &xWrite,      &xTruncate,   &xSync,
                                 &xFileSize, &xLock, &xUnlock,  &xCheckReservedLock, &xFileControl, &xSectorSize,
                                 &xDeviceCharacteristics, &xShmMap, &xShmLock, &xShmBarrier, &xShmUnmap, &xFetch,
                                 &xUnfetch};
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace FaultDisk

namespace {

using FaultDisk::Fault;
using VoucherService::VoucherEntry;
using VoucherService::VoucherLine;

// How many rows `countSql` finds in the file at `path`, read by a connection
// of its own on the plain disk, as the next start of the program reads it.
int countIn(const QString& path, const QString& countSql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    int n = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, countSql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The file and its log as a sudden stop would leave them (the log's index is
// rebuilt at a start), copied into `folder`; the copy's path.
QString copyAsLeft(const QString& path, const QString& folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.db"));
    for (const char* suffix : {"", "-wal"}) {
        const QString from = path + QLatin1String(suffix);
        if (QFile::exists(from))
            QFile::copy(from, copy + QLatin1String(suffix));
    }
    return copy;
}

// A customer with rice in stock, a sale of his on the books already, and the
// cash and bank accounts a voucher moves.
struct Shop {
    TestEnv env;
    qint64 customer = 0;
    qint64 rice = 0;
    qint64 earlierSale = 0;
    qint64 cash = 0;
    qint64 bank = 0;

    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        customer = env.insert("accounts", Row{{"name", "Ramesh Traders"}, {"type", "Customer"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 55.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}});
        cash = env.insert("accounts", Row{{"name", "Cash"}, {"type", "Cash"}, {"current_balance", 1000.0}});
        bank = env.insert("accounts", Row{{"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 0.0}});
        const Outcome earlier = env.db([this](DatabaseHandle& db) { return SaleService::saveSale(db, sale("INV-OLD"), 1); });
        Q_ASSERT(earlier.isDone());
        earlierSale = earlier.id;
    }
    ~Shop() { Clock::setFixed(QDateTime()); }

    // One bag of rice on credit: Ramesh Traders, 55.00.
    SaleService::SaleEntry sale(const QString& invoiceNo) const
    {
        SaleService::SaleEntry e;
        e.accountId = customer;
        e.date = QDate(2026, 1, 5);
        e.invoiceNo = invoiceNo;
        e.paymentMethod = "Credit";
        e.items = {SaleService::SaleItem{rice, 1, 55, 0}};
        return e;
    }
    VoucherEntry contra() const
    {
        VoucherEntry e;
        e.type = "Contra";
        e.date = QDate(2026, 1, 5);
        e.refNo = "C-1";
        e.lines = {VoucherLine{bank, "HDFC", "200", "0"}, VoucherLine{cash, "Cash", "0", "200"}};
        return e;
    }
};

// A write of the table: how it is saved, the count that finds its document,
// and that count once the write is in the book and while it is not.
struct Write {
    std::function<Outcome(DatabaseHandle&, const Shop&)> save;
    QString countSql;
    int written;
    int former;
};

const Write& writeOf(const QString& kind)
{
    static const QHash<QString, Write> writes{
        {"sale",
         {[](DatabaseHandle& db, const Shop& s) { return SaleService::saveSale(db, s.sale("INV-NEW"), 1); },
          "SELECT COUNT(*) FROM transactions WHERE invoice_no = 'INV-NEW'", 1, 0}},
        {"receipt",
         {[](DatabaseHandle& db, const Shop& s) {
              return SaleService::receivePayment(db, s.earlierSale, Money::fromRupees(55), 1, QDate(2026, 1, 6));
          },
          "SELECT COUNT(*) FROM vouchers WHERE type = 'Receipt'", 1, 0}},
        {"voucher",
         {[](DatabaseHandle& db, const Shop& s) { return VoucherService::postVoucher(db, s.contra(), 1); },
          "SELECT COUNT(*) FROM vouchers WHERE ref_no = 'C-1'", 1, 0}},
        {"sale deleted",
         {[](DatabaseHandle& db, const Shop& s) { return SaleService::deleteSale(db, s.earlierSale, 1); },
          "SELECT COUNT(*) FROM transactions WHERE invoice_no = 'INV-OLD'", 0, 1}},
    };
    return writes.find(kind).value();
}

} // namespace

class TestDiskFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FaultDisk::install(); }
    void cleanup() { FaultDisk::disarm(); }

    // What the clerk is told of a save whose commit the disk refused is what
    // the next start finds: the book read afresh, and a copy of the file and
    // its log taken right after the answer. A save told "not saved" and made
    // again is in the book once.
    void answerMatchesTheBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<bool>("freshLog");
        QTest::addColumn<bool>("lands");
        const struct {
            const char* name;
            Fault fault;
            bool keeps;
            bool freshLog;
            bool lands;
        } faults[] = {
            // Nothing of the commit reaches the log.
            {"log write fails", Fault::WriteFails, false, false, false},
            // The log holds the commit whole; only its sync was refused.
            {"log sync fails", Fault::SyncFails, false, false, true},
            // As above, and every later sync fails too (the check's own checkpoint).
            {"log sync keeps failing", Fault::SyncFails, true, false, true},
            // A log begun afresh syncs its header before any page: refused
            // there, the commit never reaches it.
            {"fresh log's sync fails", Fault::SyncFails, false, true, false},
        };
        for (const char* kind : {"sale", "receipt", "voucher", "sale deleted"})
            for (const auto& f : faults)
                QTest::addRow("%s, %s", kind, f.name)
                    << QString::fromLatin1(kind) << int(f.fault) << f.keeps << f.freshLog << f.lands;
    }
    void answerMatchesTheBook()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(bool, keeps);
        QFETCH(bool, freshLog);
        QFETCH(bool, lands);
        const Write& write = writeOf(kind);
        Shop shop;
        QCOMPARE(countIn(shop.env.dbPath(), write.countSql), write.former);
        if (freshLog)
            shop.env.query("PRAGMA wal_checkpoint(TRUNCATE)");

        FaultDisk::arm(Fault(fault), keeps);
        const Outcome answer = shop.env.db([&](DatabaseHandle& db) { return write.save(db, shop); });
        QVERIFY(FaultDisk::disarm() > 0);

        // Right after the answer, before any other write: as a kill would leave it.
        QTemporaryDir copyDir;
        const QString copy = copyAsLeft(shop.env.dbPath(), copyDir.path());

        const int expected = answer.isDone() ? write.written : write.former;
        QCOMPARE(countIn(copy, write.countSql), expected);
        QCOMPARE(countIn(shop.env.dbPath(), write.countSql), expected);
        QCOMPARE(answer.isDone(), lands);
        if (answer.isDone()) {
            QVERIFY(Saving::keptDespiteDiskError(answer));
            QVERIFY(answer.id > 0);
        } else {
            QCOMPARE(answer.message, QStringLiteral("Error: disk I/O error"));
            // The clerk saves it again on the same run.
            const Outcome again = shop.env.db([&](DatabaseHandle& db) { return write.save(db, shop); });
            QVERIFY(again.isDone());
            QVERIFY(!Saving::keptDespiteDiskError(again));
            QCOMPARE(countIn(shop.env.dbPath(), write.countSql), write.written);
        }
        // The program's own connection reads what the file holds.
        QCOMPARE(shop.env.query(write.countSql).first().first().toInt(),
                 countIn(shop.env.dbPath(), write.countSql));
    }

    // The connection opened afresh to read the book back is the one the
    // database thread goes on with: the same settings as at the start, and
    // saves and ledger reads work on it.
    void connectionAfterTheCheck_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("write fails") << int(Fault::WriteFails);
        QTest::newRow("sync fails") << int(Fault::SyncFails);
    }
    void connectionAfterTheCheck()
    {
        QFETCH(int, fault);
        Shop shop;
        const auto settings = [&shop] {
            QStringList values;
            for (const char* pragma : {"journal_mode", "synchronous", "cache_size", "foreign_keys", "busy_timeout"})
                values << shop.env.query(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma))).first().first().toString();
            return values;
        };
        const QStringList atStart = settings();
        QCOMPARE(atStart.first(), QStringLiteral("wal"));

        FaultDisk::arm(Fault(fault), false);
        shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, shop.sale("INV-NEW"), 1); });
        QVERIFY(FaultDisk::disarm() > 0);

        QCOMPARE(settings(), atStart);
        const Outcome next = shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, shop.sale("INV-NEXT"), 1); });
        QVERIFY2(next.isDone(), qPrintable(next.message));
        QCOMPARE(shop.env.query("SELECT COUNT(*) FROM transactions").first().first().toInt(),
                 fault == int(Fault::SyncFails) ? 3 : 2);
    }

    // A connection that cannot be opened afresh (no opener, as a tool's own)
    // cannot tell what the book holds, and says so instead of "not saved".
    void noWayToReadBack()
    {
        TestEnv env;
        LocalDatabaseService::instance().close();
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(env.dbPath()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        {
            DatabaseHandle db(raw);
            db.execute("PRAGMA journal_mode=WAL");
            db.execute("PRAGMA synchronous=FULL");
            FaultDisk::arm(Fault::SyncFails, false);
            const Outcome answer = Saving::save(db, {}, "test: ", [](DatabaseHandle& tx) {
                return Outcome::done(tx.insertRow("accounts", Row{{"name", "Meena Stores"}, {"type", "Customer"}}));
            });
            QVERIFY(FaultDisk::disarm() > 0);
            QVERIFY(answer.isFailed());
            QCOMPARE(answer.message, QStringLiteral("Error: disk I/O error") + Saving::unknownEnding());
        }
        releaseStatements(raw);
        sqlite3_close(raw);
    }

    // A save the disk complained of but the book holds shows amber, with the
    // form's own words first; any other done save stays green.
    void keptSaveIsShownAsAWarning()
    {
        QWidget window;
        Outcome kept = Outcome::done(7);
        kept.notice = Saving::keptNotice();
        kept.keptDespiteDiskError = true;
        Notice::resetLast();
        QVERIFY(SaveEnding::report(&window, kept, "Sale Saved!"));
        QCOMPARE(Notice::last().kind, NoticeKind::Warning);
        QCOMPARE(Notice::last().text, QStringLiteral("Sale Saved! ") + Saving::keptNotice());
        QVERIFY(SaveEnding::report(&window, Outcome::done(7), "Sale Saved!"));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
    }
};

QTEST_MAIN(TestDiskFaults)
#include "tst_disk_faults.moc"
