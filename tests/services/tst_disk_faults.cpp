#include "services/api_service.h"
#include "services/clock.h"
#include "services/durable_disk.h"
#include "services/local_db_service.h"
#include "services/money.h"
#include "services/pos_service.h"
#include "services/sale_service.h"
#include "services/saving.h"
#include "services/sqlite_shim.h"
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
#include <mutex>

// A disk as Linux keeps it, under the program's own layer: a VFS over
// SQLite's "unix" one, made the default before the program opens its book.
// The files on the (memory) disk are the page cache; beside each, the model
// keeps what is durable. A sync that succeeds makes every page written since
// durable; a failed one drops those pages as Linux does: they stay readable
// in memory, never reach the disk unless written again, and the next sync
// reports success. A power cut leaves only what is durable.
namespace Disk {

enum class Target { Log, Book };
enum class Fault {
    None,
    WriteFails, // the next write is refused and writes nothing
    SyncFails,  // the next sync is refused; what was written stays in memory only
};

constexpr qint64 kPage = 4096;

std::atomic<Fault> armed{Fault::None};
std::atomic<Target> target{Target::Log};
std::atomic<bool> keeps{false}; // the fault stays armed after it has struck
std::atomic<int> struck{0};

void arm(Target t, Fault fault, bool keep)
{
    struck = 0;
    keeps = keep;
    target = t;
    armed = fault;
}
// Disarms, answering how often the fault struck.
int disarm()
{
    armed = Fault::None;
    return struck;
}

// What the disk holds of a file, and the pages of it written since its last sync.
struct Image {
    QByteArray durable;
    QSet<qint64> dirty;
};
std::mutex lock;
QHash<QString, Image> images;

struct File {
    SqliteShim::File shim;
    QString* path; // the book or its log; null for anything else
    Target target;
};
static_assert(sizeof(File) % 8 == 0);

sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

File* mine(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}
sqlite3_file* real(sqlite3_file* f)
{
    return SqliteShim::realOf(f);
}

bool strikes(sqlite3_file* f, Fault fault)
{
    if (!mine(f)->path || armed != fault || target != mine(f)->target)
        return false;
    if (!keeps)
        armed = Fault::None;
    ++struck;
    return true;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int xClose(sqlite3_file* f)
{
    delete mine(f)->path;
    return real(f)->pMethods->xClose(real(f));
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    if (strikes(f, Fault::WriteFails))
        return SQLITE_IOERR_WRITE;
    const int rc = real(f)->pMethods->xWrite(real(f), buf, n, at);
    if (mine(f)->path && n > 0) {
        std::lock_guard guard(lock);
        Image& image = images[*mine(f)->path];
        for (qint64 page = at / kPage; page <= (at + n - 1) / kPage; ++page)
            image.dirty.insert(page);
    }
    return rc;
}
int xSync(sqlite3_file* f, int flags)
{
    if (strikes(f, Fault::SyncFails)) {
        // Linux marks the pages it failed to write clean: they are gone
        // from the disk's future, though still read from memory.
        std::lock_guard guard(lock);
        images[*mine(f)->path].dirty.clear();
        return SQLITE_IOERR_FSYNC;
    }
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (rc == SQLITE_OK && mine(f)->path) {
        const QString& path = *mine(f)->path;
        const QByteArray memory = contentOf(path);
        std::lock_guard guard(lock);
        Image& image = images[path];
        // The size is the file's own record, synced with it; pages that
        // never reached the disk read as what it held there before, or zeros.
        image.durable.resize(memory.size(), '\0');
        for (qint64 page : std::as_const(image.dirty)) {
            const qint64 from = page * kPage;
            if (from < memory.size())
                std::memcpy(image.durable.data() + from, memory.constData() + from,
                            size_t(std::min(kPage, memory.size() - from)));
        }
        image.dirty.clear();
    }
    return rc;
}
int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = mine(file);
    f->path = nullptr;
    const int rc = SqliteShim::openWrapped(unixVfs, name, file, int(sizeof(File)), flags, outFlags);
    if (!SqliteShim::wrappedOpen(file))
        return rc;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        f->path = new QString(QString::fromUtf8(name));
        f->target = (flags & SQLITE_OPEN_WAL) ? Target::Log : Target::Book;
        std::lock_guard guard(lock);
        // A file met for the first time is on the disk as it stands.
        if (!images.contains(*f->path))
            images.insert(*f->path, Image{contentOf(*f->path), {}});
    }
    f->shim.base.pMethods = &methods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    {
        std::lock_guard guard(lock);
        images.remove(QString::fromUtf8(name));
    }
    return unixVfs->xDelete(unixVfs, name, syncDir);
}

// Made the default VFS: the program's layer, registered after it, goes
// through it.
void install()
{
    unixVfs = sqlite3_vfs_find("unix");
    Q_ASSERT(unixVfs);
    vfs = SqliteShim::over(unixVfs, "kestro_test_disk", int(sizeof(File)), &xOpen);
    vfs.xDelete = &xDelete;
    methods = SqliteShim::forwarding();
    methods.xClose = &xClose;
    methods.xWrite = &xWrite;
    methods.xSync = &xSync;
    sqlite3_vfs_register(&vfs, 1);
}

// The book and its log as they would be found at the next start, in `folder`:
// after a kill, as memory holds them; after a power cut, only what is durable.
enum class Ending { Killed, PowerCut };
QString leftBehind(const QString& book, const QString& folder, Ending ending)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("left.db"));
    for (const char* suffix : {"", "-wal"}) {
        const QString from = book + QLatin1String(suffix);
        if (!QFile::exists(from))
            continue;
        QByteArray bytes = contentOf(from);
        if (ending == Ending::PowerCut) {
            std::lock_guard guard(lock);
            bytes = images.value(from).durable;
        }
        QFile to(copy + QLatin1String(suffix));
        if (!to.open(QIODevice::WriteOnly) || to.write(bytes) != bytes.size())
            qFatal("cannot write the copy %s", qPrintable(to.fileName()));
    }
    return copy;
}

} // namespace Disk

namespace {

using VoucherService::VoucherEntry;
using VoucherService::VoucherLine;

// Every row of every table, in a fixed order: two books alike here hold the
// same entries.
QStringList dump(sqlite3* db)
{
    QStringList out;
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr)
        != SQLITE_OK)
        return {QStringLiteral("unreadable: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        QStringList rows;
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\"";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            out << table + QStringLiteral(" unreadable");
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const int type = sqlite3_column_type(st, c);
                const QByteArray bytes(reinterpret_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                cells << QString::number(type) + QLatin1Char(':')
                             + QString::fromLatin1(type == SQLITE_BLOB ? bytes.toHex() : bytes);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE)
            rows << QStringLiteral("read failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        rows.sort();
        out << table + QLatin1Char(':') << rows;
    }
    return out;
}

// A book as the next start finds it: opened on the plain disk, its
// integrity check's verdict and its rows.
struct Found {
    QString integrity;
    QStringList rows;
};
Found foundAtStart(const QString& path)
{
    sqlite3* db = nullptr;
    Found found;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        found.integrity = QStringLiteral("cannot open: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return found;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        QStringList verdict;
        while (sqlite3_step(st) == SQLITE_ROW)
            verdict << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        found.integrity = verdict.join(QLatin1Char(' '));
    } else {
        found.integrity = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    found.rows = dump(db);
    sqlite3_close(db);
    return found;
}

// A customer with rice in stock, a sale of his on the books already, the
// cash and bank accounts a voucher moves, and an account of no use, for the
// request facade to remove.
struct Shop {
    TestEnv env;
    qint64 customer = 0;
    qint64 rice = 0;
    qint64 earlierSale = 0;
    qint64 cash = 0;
    qint64 bank = 0;
    qint64 spare = 0;

    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        customer = env.insert("accounts", Row{{"name", "Ramesh Traders"}, {"type", "Customer"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 55.0}, {"is_active", 1}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}});
        cash = env.insert("accounts", Row{{"name", "Cash"}, {"type", "Cash"}, {"current_balance", 1000.0}});
        bank = env.insert("accounts", Row{{"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 0.0}});
        spare = env.insert("accounts", Row{{"name", "Old Supplier"}, {"type", "Supplier"}});
        const Outcome earlier = env.db([this](DatabaseHandle& db) { return SaleService::saveSale(db, sale("INV-OLD"), 1); });
        Q_ASSERT(earlier.isDone());
        earlierSale = earlier.id;
    }
    ~Shop()
    {
        Clock::setFixed(QDateTime());
        DurableDisk::forgetStops();
    }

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
    PosService::CheckoutEntry counterSale(DatabaseHandle& db) const
    {
        PosService::CheckoutEntry e;
        for (const Row& p : PosService::loadCatalogue(db).products.toRows())
            if (p.value("id").toLongLong() == rice)
                e.cart.add(p);
        e.customerId = customer;
        e.now = QDateTime(QDate(2026, 1, 5), QTime(11, 0));
        return e;
    }
    QStringList rows()
    {
        return env.db([](DatabaseHandle& db) { return dump(db.raw()); });
    }
};

// A write as the clerk makes it, and the words of its refusal's act.
struct Write {
    std::function<Outcome(DatabaseHandle&, const Shop&)> run;
    Saving::Act act = Saving::Act::Save;
    const char* facadeFailure = nullptr; // the request facade's own words, for its writes
};

const Write& writeOf(const QString& kind)
{
    static const QHash<QString, Write> writes{
        {"sale", {[](DatabaseHandle& db, const Shop& s) { return SaleService::saveSale(db, s.sale("INV-NEW"), 1); }}},
        {"receipt",
         {[](DatabaseHandle& db, const Shop& s) {
             return SaleService::receivePayment(db, s.earlierSale, Money::fromRupees(55), 1, QDate(2026, 1, 6));
         }}},
        {"voucher", {[](DatabaseHandle& db, const Shop& s) { return VoucherService::postVoucher(db, s.contra(), 1); }}},
        {"POS checkout",
         {[](DatabaseHandle& db, const Shop& s) { return PosService::checkout(db, s.counterSale(db), 1); }}},
        {"sale edited",
         {[](DatabaseHandle& db, const Shop& s) {
             SaleService::SaleEntry e = s.sale("INV-OLD");
             e.saleId = s.earlierSale;
             e.items = {SaleService::SaleItem{s.rice, 3, 55, 0}};
             return SaleService::saveSale(db, e, 1);
         }}},
        {"sale deleted",
         {[](DatabaseHandle& db, const Shop& s) { return SaleService::deleteSale(db, s.earlierSale, 1); },
          Saving::Act::Delete}},
        {"facade save",
         {[](DatabaseHandle& db, const Shop&) {
              return Outcome::fromEnvelope(ApiService::postApiOn(
                  db, "accounts", {{"name", "Meena Stores"}, {"type", "Customer"}}, std::nullopt));
          },
          Saving::Act::Save, "Local DB Error: disk I/O error"}},
        {"facade delete",
         {[](DatabaseHandle& db, const Shop& s) {
              return Outcome::fromEnvelope(ApiService::deleteApiOn(db, QStringLiteral("accounts/%1").arg(s.spare)));
          },
          Saving::Act::Delete, "Delete failed"}},
    };
    return writes.find(kind).value();
}

struct FaultRow {
    const char* name;
    Disk::Target target;
    Disk::Fault fault;
    bool keeps;
    bool freshLog;
    bool lands;   // the write stands: the failure came after its commit was durable
    bool stopped; // the mending failed too, and the book is stopped
};
const FaultRow kFaults[] = {
    // Nothing of the commit reaches the log.
    {"log write fails", Disk::Target::Log, Disk::Fault::WriteFails, false, false, false, false},
    // The log holds the commit in memory only; the layer zeros it and syncs again.
    {"log sync fails", Disk::Target::Log, Disk::Fault::SyncFails, false, false, false, false},
    // ... and that second sync fails too.
    {"log sync keeps failing", Disk::Target::Log, Disk::Fault::SyncFails, true, false, false, true},
    // A log begun afresh syncs its header before any page.
    {"fresh log's sync fails", Disk::Target::Log, Disk::Fault::SyncFails, false, true, false, false},
    // A checkpoint right after the commit: the book file's sync fails.
    {"book file's sync fails", Disk::Target::Book, Disk::Fault::SyncFails, false, false, true, false},
    {"book file's sync keeps failing", Disk::Target::Book, Disk::Fault::SyncFails, true, false, true, true},
};

enum class Then { GoesOn, Killed, PowerCut };

} // namespace

class TestDiskFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Disk::install();
        // The program's layer goes over the model, not beside it.
        QVERIFY(DurableDisk::vfsName());
        QVERIFY(sqlite3_vfs_find(DurableDisk::vfsName())->szOsFile > sqlite3_vfs_find("kestro_test_disk")->szOsFile);
    }
    void cleanup() { Disk::disarm(); }

    // What the clerk is told of a write the disk failed is what the book
    // holds at the next start, whether the program goes on working, is
    // killed, or the power goes: the book whole, every earlier row as it
    // was, and the write in it exactly when it was answered done.
    void answerMatchesTheBook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("then");
        const struct {
            const char* name;
            Then then;
        } endings[] = {{"goes on", Then::GoesOn}, {"killed", Then::Killed}, {"power cut", Then::PowerCut}};
        for (const char* kind : {"sale", "receipt", "voucher", "POS checkout", "sale edited", "sale deleted",
                                 "facade save", "facade delete"})
            for (int f = 0; f < int(std::size(kFaults)); ++f)
                for (const auto& e : endings)
                    QTest::addRow("%s, %s, %s", kind, kFaults[f].name, e.name)
                        << QString::fromLatin1(kind) << f << int(e.then);
    }
    void answerMatchesTheBook()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(int, then);
        const FaultRow& f = kFaults[fault];
        const Write& write = writeOf(kind);
        Shop shop;
        if (f.freshLog)
            shop.env.query("PRAGMA wal_checkpoint(TRUNCATE)");
        // A checkpoint after every commit, as one after a thousand pages would.
        if (f.target == Disk::Target::Book)
            shop.env.query("PRAGMA wal_autocheckpoint = 1");
        const QStringList before = shop.rows();

        Disk::arm(f.target, f.fault, f.keeps);
        const Outcome answer = shop.env.db([&](DatabaseHandle& db) { return write.run(db, shop); });
        QVERIFY(Disk::disarm() > 0);
        const QString book = shop.env.dbPath();

        // The answer.
        QCOMPARE(answer.isDone(), f.lands);
        QCOMPARE(DurableDisk::stopped(book), f.stopped);
        QCOMPARE(QFile::exists(DurableDisk::markPath(book)), f.stopped);
        if (write.facadeFailure) {
            if (!f.lands)
                QVERIFY2(answer.message.startsWith(QLatin1String(write.facadeFailure)), qPrintable(answer.message));
        } else {
            QCOMPARE(answer.diskFailed, !f.lands || f.stopped);
            if (!f.lands)
                QCOMPARE(answer.message, QStringLiteral("Error: disk I/O error. ") + Saving::notDone(write.act, f.stopped));
            else if (f.stopped)
                QVERIFY(answer.notice.endsWith(Saving::stoppedNotice()));
        }
        const QStringList live = shop.rows();
        QCOMPARE(live != before, answer.isDone());

        QTemporaryDir folder;
        QString left;
        QStringList expected = live;
        if (Then(then) == Then::GoesOn) {
            // The clerk goes on: another sale, the log merged into the file,
            // and one more sale after it; then the power goes.
            const Outcome next = shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, shop.sale("INV-NEXT"), 1); });
            QCOMPARE(next.isDone(), !f.stopped);
            if (f.stopped)
                QCOMPARE(next.message, QStringLiteral("Error: disk I/O error. ") + Saving::notDone(Saving::Act::Save, true));
            // A stopped book takes no checkpoint either.
            try {
                shop.env.query("PRAGMA wal_checkpoint(PASSIVE)");
                QVERIFY(!f.stopped);
            } catch (const DatabaseError& e) {
                QVERIFY2(f.stopped, qPrintable(e.message()));
            }
            const Outcome last = shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, shop.sale("INV-LAST"), 1); });
            QCOMPARE(last.isDone(), !f.stopped);
            expected = shop.rows();
            QCOMPARE(expected == live, f.stopped);
            left = Disk::leftBehind(book, folder.path(), Disk::Ending::PowerCut);
        } else {
            left = Disk::leftBehind(book, folder.path(),
                                    Then(then) == Then::Killed ? Disk::Ending::Killed : Disk::Ending::PowerCut);
        }
        const Found found = foundAtStart(left);
        QCOMPARE(found.integrity, QStringLiteral("ok"));
        QCOMPARE(found.rows, expected);
    }

    // A book left marked by a stop is checked whole at the next opening: a
    // sound one opens and loses its mark; a damaged one is not opened, keeps
    // its mark and is left as it is. Without a mark nothing is checked.
    void markedBookIsCheckedAtOpening_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("marked, sound") << true << false;
        QTest::newRow("marked, damaged") << true << true;
        QTest::newRow("not marked, damaged") << false << true;
    }
    void markedBookIsCheckedAtOpening()
    {
        QFETCH(bool, marked);
        QFETCH(bool, damaged);
        TestEnv env;
        env.insert("accounts", Row{{"name", "Ramesh Traders"}, {"type", "Customer"}});
        const QString book = env.dbPath();
        LocalDatabaseService::instance().close();
        QVERIFY(!QFile::exists(book + "-wal"));
        if (damaged) {
            // The first page of the accounts' name index made no b-tree page at all.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'accounts'"
                                   " AND rootpage > 1 LIMIT 1", -1, &st, nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            const qint64 root = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            const qint64 pageSize = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
            QFile file(book);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((root - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(1, '\x77')), 1);
        }
        if (marked) {
            QFile mark(DurableDisk::markPath(book));
            QVERIFY(mark.open(QIODevice::WriteOnly));
            mark.write("stopped\n");
        }
        const QByteArray bytes = Disk::contentOf(book);

        const bool refused = marked && damaged;
        QString error;
        try {
            env.query("SELECT 1");
        } catch (const DatabaseError& e) {
            error = e.message();
        }
        QCOMPARE(!error.isEmpty(), refused);
        QCOMPARE(QFile::exists(DurableDisk::markPath(book)), refused);
        if (refused) {
            QVERIFY2(error.contains(QLatin1String("was left by a failing disk, and its check finds it damaged")),
                     qPrintable(error));
            QCOMPARE(Disk::contentOf(book), bytes);
            QVERIFY(!QFile::exists(book + "-wal"));
        }
        QFile::remove(DurableDisk::markPath(book));
    }

    // A book stopped in this run is not opened again in it: its log would be
    // read afresh from memory.
    void stoppedBookIsNotOpenedAgain()
    {
        Shop shop;
        Disk::arm(Disk::Target::Log, Disk::Fault::SyncFails, true);
        shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, shop.sale("INV-NEW"), 1); });
        QVERIFY(Disk::disarm() > 0);
        QVERIFY(DurableDisk::stopped(shop.env.dbPath()));
        LocalDatabaseService::instance().close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, shop.env.query("SELECT 1"));
        QFile::remove(DurableDisk::markPath(shop.env.dbPath()));
    }

    // What the disk failed shows until the clerk dismisses it: red for a
    // write not done, amber for one done before the book was stopped; any
    // other ending keeps its usual time.
    void diskFailureStaysShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("diskFailed");
        QTest::addColumn<int>("noticeKind");
        QTest::addColumn<int>("ms");
        QTest::newRow("not saved") << int(Outcome::Kind::Failed) << true << int(NoticeKind::Error) << Notice::kUntilDismissed;
        QTest::newRow("saved, book stopped") << int(Outcome::Kind::Done) << true << int(NoticeKind::Warning)
                                             << Notice::kUntilDismissed;
        QTest::newRow("other failure") << int(Outcome::Kind::Failed) << false << int(NoticeKind::Error) << Notice::kShownMs;
        QTest::newRow("saved") << int(Outcome::Kind::Done) << false << int(NoticeKind::Success) << Notice::kShownMs;
    }
    void diskFailureStaysShown()
    {
        QFETCH(int, kind);
        QFETCH(bool, diskFailed);
        QFETCH(int, noticeKind);
        QFETCH(int, ms);
        QWidget window;
        Outcome outcome = Outcome::Kind(kind) == Outcome::Kind::Done ? Outcome::done(7) : Outcome::failed("Error: disk I/O error");
        outcome.diskFailed = diskFailed;
        Notice::resetLast();
        SaveEnding::report(&window, outcome, "Sale Saved!");
        QCOMPARE(int(Notice::last().kind), noticeKind);
        QCOMPARE(Notice::last().ms, ms);
    }
};

QTEST_MAIN(TestDiskFaults)
#include "tst_disk_faults.moc"
