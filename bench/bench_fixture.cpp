/*
 * Measures the program's work against the same work done in bare SQL, and checks that both leave
 * the same data behind. SqlProcess starts this executable again as a child, where serveSqlSide
 * waits on a pipe; run sends it a function's offset and its arguments, and gets back times, page
 * faults, a value and the Figures that function reported. The program's own saves are timed on the
 * database service's thread by timedSave. savedState, addedDifference and touchedDifference then
 * compare the two files, and the remaining helpers seed and copy databases, pin threads to one
 * core and time widget painting.
 */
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

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <stdexcept>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Bench {

// CPU time of the calling thread alone, so only the difference of two readings taken on the same
// thread means anything. Time spent asleep, for example waiting on a disk sync, is not in it.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Page faults of the calling thread that were served without disk reads, counted since the thread
// began. Like cpuMs, it is read before and after the work on the same thread and subtracted.
double minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

std::string Figures::text() const
{
    std::string t = std::to_string(rows) + " rows (ids " + std::to_string(first) + " to " + std::to_string(last)
                    + "), paise";
    for (const sqlite3_int64 p : paise)
        t += " " + std::to_string(p);
    // A digest of zero stands for no digest taken, so it is left out of the text.
    if (cells != 0) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(cells));
        t += ", cells " + std::string(hex);
    }
    return t;
}

// Rounds in two steps, first to millionths and then to paise, half away from zero. The first step
// removes binary noise: 1.005 times 100 is just under 100.5 and would round to 100, while here it
// becomes 1005000 millionths and then (1005000 + 5000) / 10000 = 101 paise. Infinities and NaN
// give 0.
sqlite3_int64 paiseOf(double rupees)
{
    if (!std::isfinite(rupees))
        return 0;
    // The clamp keeps the value inside the 64-bit range, with room left for the 5000 added below;
    // converting a larger double to an integer would be undefined.
    const double millionths = std::round(std::clamp(rupees * 1e6, -9.0e18, 9.0e18));
    // The sign is taken off first because integer division truncates toward zero; adding 5000 to a
    // negative number would round it the wrong way. So -1.005 gives -101, the mirror of 1.005.
    const auto m = sqlite3_int64(millionths < 0 ? -millionths : millionths);
    const sqlite3_int64 paise = (m + 5000) / 10000;
    return millionths < 0 ? -paise : paise;
}

// Folds by the type the value is stored as, not by the column's declared type. The RowTable
// overload below has to fold a value of each kind the same way, or equal data read through the two
// routes would give different digests.
void foldCell(Digest& d, sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: d.blank(); break;
    case SQLITE_INTEGER: d.text(std::to_string(sqlite3_column_int64(st, column))); break;
    case SQLITE_FLOAT: foldMoney(d, sqlite3_column_double(st, column)); break;
    default:
        d.text(reinterpret_cast<const char*>(sqlite3_column_text(st, column)), size_t(sqlite3_column_bytes(st, column)));
    }
}

// The counterpart for rows the program has read: null as a blank, integers as decimal text, reals
// through foldMoney, texts and blobs as their bytes. A change to one overload needs the same
// change in the other.
void foldCell(Digest& d, const RowTable& rows, qsizetype row, int column)
{
    switch (rows.kindAt(row, column)) {
    case RowTable::Kind::Null: d.blank(); break;
    case RowTable::Kind::Integer: d.text(std::to_string(rows.at(row, column).toLongLong())); break;
    case RowTable::Kind::Real: foldMoney(d, rows.at(row, column).toDouble()); break;
    case RowTable::Kind::Text:
    case RowTable::Kind::Blob: {
        const QByteArrayView b = rows.bytesAt(row, column);
        d.text(b.data(), size_t(b.size()));
        break;
    }
    default: d.text(rows.at(row, column).toString().toStdString());
    }
}

namespace {
Figures g_reported; // this pass's figures, in a bare-SQL side's process
} // namespace

// Replaces the figures rather than adding to them. serveSqlSide clears them before each run of a
// side and sends what stands there after the last, so a side that reports nothing sends empty
// Figures.
void reportFigures(const Figures& figures)
{
    g_reported = figures;
}

namespace {
// Keyed by connection and SQL text together, since a statement belongs to the connection it was
// prepared on. The text is held as a string of its own, so a caller's buffer may go away. There is
// no lock around the map.
std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*>& keptStatements()
{
    static std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*> made;
    return made;
}
} // namespace

// Has to run before sqlite3_close on a connection that used kept, because that call refuses to
// close while statements are open. It also drops the map entries, which would otherwise match a
// later connection allocated at the same address.
void releaseKept(sqlite3* db)
{
    auto& made = keptStatements();
    for (auto it = made.begin(); it != made.end();) {
        if (it->first.first == db) {
            sqlite3_finalize(it->second);
            it = made.erase(it);
        } else {
            ++it;
        }
    }
}

sqlite3_stmt* kept(sqlite3* db, const char* sql)
{
    // A reference into the map, so the prepared statement is stored by the assignment below. If
    // prepare throws, the slot stays null and the next call tries again.
    sqlite3_stmt*& st = keptStatements()[{db, sql}];
    if (!st)
        st = prepare(db, sql);
    // A statement may come back half read from its last use. Resetting rewinds it but keeps the
    // bound values, so those are cleared separately and unbound parameters read as null.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
}

// Row and done count as success beside OK, so the result of a step can be passed straight in. The
// message is read from the connection at once, before another call on it can replace it.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The caller owns the statement and finalizes it, unless it came through kept. A failure carries
// the SQL text itself in the exception.
sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
}

// For statements whose rows are not needed. The reset readies the statement for its next bindings,
// which SQLite refuses on one that has been stepped and not reset.
void step(sqlite3* db, sqlite3_stmt* st)
{
    check(sqlite3_step(st), db, "step");
    sqlite3_reset(st);
}

// Texts are bound as transient, so SQLite takes its own copy; the values often live in a temporary
// list that is gone before the statement is used again. An alternative other than integer, double
// or text binds as null.
void bindValue(sqlite3_stmt* st, int index, const Value& v)
{
    if (const auto* i = std::get_if<sqlite3_int64>(&v))
        sqlite3_bind_int64(st, index, *i);
    else if (const auto* d = std::get_if<double>(&v))
        sqlite3_bind_double(st, index, *d);
    else if (const auto* t = std::get_if<std::string>(&v))
        sqlite3_bind_text(st, index, t->c_str(), int(t->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, index);
}

// Values go to the placeholders in order, starting at 1 as SQLite counts them. Give a value for
// each placeholder: bindings survive the reset in step, so one left out would keep what the
// previous row bound.
void Insert::row(std::initializer_list<Value> values)
{
    int index = 1;
    for (const Value& v : values)
        bindValue(m_st, index++, v);
    step(m_db, m_st);
}

// Creates the file from the program's seed asset, then lets `fill` add rows over a plain
// connection. `fill` runs inside an open transaction, so it must not begin or commit one, and it
// must finalize its statements or the close will be refused.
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

// Runs before the members are destroyed, so the service lets go of the file while its directory
// still exists. A service since pointed at another file is left alone.
SeededDatabase::~SeededDatabase()
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() == m_path)
        service.close();
}

// Calling it again for the same file keeps the service's open connection and whatever it has
// cached. For another file the old connection is closed before the path changes.
void SeededDatabase::use() const
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() == m_path)
        return;
    service.close();
    service.setDatabasePath(m_path);
}

namespace {
// Without SQLite's own locking the connection must be used by one thread at a time. The create
// flag is absent, so a missing file is an error instead of a new empty database.
sqlite3* openNoMutex(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db,
          "open");
    return db;
}
} // namespace

// The connection for bare SQL. A negative cache_size is a size in KiB rather than a number of
// pages.
sqlite3* openSqlSide(const QString& path)
{
    sqlite3* db = openNoMutex(path);
    // A save's rows are synced at commit as the program syncs its own.
    const std::string pragmas = "PRAGMA cache_size = -" + std::to_string(kSqlCacheKib) + "; PRAGMA synchronous = FULL";
    check(sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr), db, "cache");
    return db;
}

// Takes its settings from the service's own tuneConnection, so a change there reaches this
// connection without an edit here.
sqlite3* openProgramSide(const QString& path)
{
    sqlite3* db = openNoMutex(path);
    LocalDatabaseService::tuneConnection(db);
    return db;
}

// The first field of the file, the load average over one minute: a line starting "0.42 0.30" gives
// 0.42. An unreadable file gives 0.
double machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
}

namespace {

// The SELECTs in `args` on the side's own connection, each statement kept
// (prepared at the first, untimed pass), every column of every row read as
// a reader must (texts as bytes, numbers as numbers); returns what was read.
double rawSelects(sqlite3* db, const SqlArgs& args)
{
    // Adds the byte length of each text and 1 for each number that is not zero. A row of 'abc', 0
    // and 7 adds 3 + 0 + 1 = 4; a null reads as 0 and adds nothing.
    qint64 read = 0;
    for (const std::string& sql : args) {
        sqlite3_stmt* st = kept(db, sql.c_str());
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                read += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                                  : qint64(sqlite3_column_double(st, c) != 0);
        }
        sqlite3_reset(st);
    }
    return double(read);
}

// Pipes of the side's process: its requests arrive on this descriptor, its
// answers leave on the next.
constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;
constexpr const char* kSideFlag = "--kestro-sql-side";
// The highest mmap threshold glibc's own adjustment reaches on 64 bits.
constexpr int kLongLivedMmapThreshold = 32 * 1024 * 1024;
// Memory the side's heap is warmed with, under the trim threshold (twice the
// mmap threshold).
constexpr int kWarmHeapMib = 56;

} // namespace

// Setting either threshold by hand turns off glibc's own adjustment, so both are set together.
// Blocks under 32 MiB then come from the heap instead of a mapping of their own, and the heap's
// free top is given back only beyond 64 MiB.
void keepAllocatorLongLived()
{
    mallopt(M_MMAP_THRESHOLD, kLongLivedMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * kLongLivedMmapThreshold);
}

void warmThisThreadsHeap()
{
    // Freed below the trim threshold, the touched memory stays with the
    // thread's arena.
    std::vector<void*> blocks;
    for (int i = 0; i < kWarmHeapMib; ++i) {
        // Blocks of 1 MiB, all held until the loop ends; freeing each at once would hand the same
        // block out again. Writing to them makes the kernel supply the pages now. They stay on the
        // heap only when the mmap threshold is above their size, which is why serveSqlSide calls
        // keepAllocatorLongLived first.
        blocks.push_back(std::malloc(1 << 20));
        if (blocks.back())
            std::memset(blocks.back(), 0, 1 << 20);
    }
    for (void* b : blocks)
        std::free(b);
}

namespace {

// Where sides are found: their offset from this function, the same in every
// process of this executable.
std::intptr_t anchor()
{
    return reinterpret_cast<std::intptr_t>(&serveSqlSide);
}

// A pipe may accept part of the data, so it goes on from where the last write stopped. A reader
// that has gone shows as a failed write, provided SIGPIPE is ignored, as SqlProcess's constructor
// arranges.
void writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("the bare-SQL side's pipe closed");
        p += n;
        size -= size_t(n);
    }
}

// False at the end of the stream before any byte.
bool readAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of stream is orderly only between messages. After some bytes have arrived it
        // falls through to the throw below.
        if (n == 0 && got == 0)
            return false;
        if (n <= 0)
            throw std::runtime_error("the bare-SQL side's pipe closed mid-message");
        got += size_t(n);
    }
    return true;
}

// Copies the value's bytes as they lie in memory. Both ends are the same executable, so sizes,
// padding and byte order agree; the type must be trivially copyable, with no pointers that matter
// to the reader.
template <typename T>
void put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// For a value that has to come: the end of the stream is an error here, while serveSqlSide reads
// the first field of a request with readAll, where the end means to leave.
template <typename T>
T take(int fd)
{
    T v{};
    if (!readAll(fd, &v, sizeof v))
        throw std::runtime_error("the bare-SQL side ended");
    return v;
}

// Text travels as a 32-bit length and then its bytes, with no terminator; run and serveSqlSide
// write it in that form.
std::string takeText(int fd)
{
    std::string text(take<std::uint32_t>(fd), '\0');
    if (!text.empty() && !readAll(fd, text.data(), text.size()))
        throw std::runtime_error("the bare-SQL side ended");
    return text;
}

// A descriptor moved above the ones the child is given, closed on exec.
int highFd(int fd)
{
    // The new number is 10 or above. If the answer pipe's end already sat on descriptor 3, placing
    // the request end there would overwrite it before it could be moved to 4.
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    if (high < 0)
        throw std::runtime_error("fcntl failed");
    return high;
}

} // namespace

SqlProcess::SqlProcess(const QString& path)
{
    // A side that died is reported by the next read, not by a signal.
    signal(SIGPIPE, SIG_IGN);
    int request[2], answer[2];
    // All the ends close on exec, and the copies the child gets on 3 and 4 do not carry that flag.
    // Were this process's end of the requests inherited by a child, the side would not see its
    // stream end and the wait in the destructor would hang.
    if (pipe2(request, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    for (int* fd : {&request[0], &request[1], &answer[0], &answer[1]})
        *fd = highFd(*fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, request[0], kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, answer[1], kAnswerFd);
    const std::string file = path.toStdString();
    // The running executable itself, which is what makes a function's offset valid in the child.
    // The strings are locals because argv needs writable characters that last until the spawn
    // returns.
    std::string exe = "/proc/self/exe";
    std::string flag = kSideFlag;
    char* argv[] = {exe.data(), flag.data(), const_cast<char*>(file.c_str()), nullptr};
    // Its environment less anything preloaded into this process.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    // Once spawned, the child has its own copies, so the child's ends are closed here. If this
    // process kept the writing end of the answers, a read after the side's death would block
    // instead of ending.
    posix_spawn_file_actions_destroy(&actions);
    ::close(request[0]);
    ::close(answer[1]);
    // A constructor that throws runs no destructor, so the two ends left are closed by hand before
    // the throw.
    if (rc != 0) {
        ::close(request[1]);
        ::close(answer[0]);
        throw std::runtime_error("cannot start the bare-SQL side's process");
    }
    m_pid = pid;
    m_to = request[1];
    m_from = answer[0];
}

// The closing has to come before the wait, since the side leaves its loop when its request stream
// ends. Waiting also reaps the child, and a wait broken by a signal is taken up again.
SqlProcess::~SqlProcess()
{
    ::close(m_to); // the side's end of its requests: it closes its file and leaves
    ::close(m_from);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// One request and one answer, in lock step. A request is the offset, the clock, the repeat count,
// the number of arguments and each argument as text; serveSqlSide reads the fields in this order
// and widths, so the two change together. An exception thrown by the side comes back as text, and
// the process can take another request after it.
SqlProcess::Pass SqlProcess::run(SqlFn side, const SqlArgs& args, SqlClock clock, int repeat)
{
    // A function in a shared library has another load base, so its offset from the anchor would
    // not hold in the child. The check compares the bases of the objects the two addresses lie in.
    Dl_info here{}, there{};
    if (!dladdr(reinterpret_cast<void*>(&serveSqlSide), &here)
        || !dladdr(reinterpret_cast<void*>(side), &there) || here.dli_fbase != there.dli_fbase)
        throw std::logic_error("a bare-SQL side must be a function of the benchmark executable");
    std::string out;
    // The child may be loaded elsewhere, but the distance stays. With the anchor at 0x5000 here
    // and the side at 0x5400, 0x400 is sent; a child whose anchor is at 0x9000 calls 0x9400.
    put(out, std::int64_t(reinterpret_cast<std::intptr_t>(side) - anchor()));
    put(out, std::uint8_t(clock == SqlClock::Wall));
    // Zero or a negative count is sent as 1, because the side runs at least once and divides its
    // times by this number.
    put(out, std::uint32_t(std::max(repeat, 1)));
    put(out, std::uint32_t(args.size()));
    for (const std::string& a : args) {
        put(out, std::uint32_t(a.size()));
        out += a;
    }
    writeAll(m_to, out.data(), out.size());
    // The first byte tells the form of the answer: 0 for the figures below, anything else for an
    // error text.
    if (take<std::uint8_t>(m_from) != 0)
        throw std::runtime_error("bare SQL: " + takeText(m_from));
    Pass pass{};
    // Read in the order serveSqlSide puts them. Four of them are doubles, so an exchange of two
    // would go unnoticed by the compiler.
    pass.ms = take<double>(m_from);
    pass.value = take<double>(m_from);
    pass.cpuMs = take<double>(m_from);
    pass.faults = take<double>(m_from);
    pass.figures = take<Figures>(m_from);
    return pass;
}

// Returns false, touching nothing, when the arguments are not those SqlProcess passes, and the
// caller goes on as usual. On true the process has served its requests and should end with
// exitCode, which is 1 when the file could not be opened or the pipe failed.
bool serveSqlSide(int argc, char** argv, int& exitCode)
{
    if (argc != 3 || std::strcmp(argv[1], kSideFlag) != 0)
        return false;
    exitCode = 0;
    keepAllocatorLongLived();
    warmThisThreadsHeap();
    // Stays null when the open throws; closing a null connection at the end does nothing.
    sqlite3* db = nullptr;
    try {
        db = openSqlSide(QString::fromLocal8Bit(argv[2]));
        for (;;) {
            std::int64_t offset = 0;
            if (!readAll(kRequestFd, &offset, sizeof offset))
                break; // the benchmark let it go
            const bool wall = take<std::uint8_t>(kRequestFd) != 0;
            const std::uint32_t repeat = take<std::uint32_t>(kRequestFd);
            SqlArgs args(take<std::uint32_t>(kRequestFd));
            for (std::string& a : args)
                a = takeText(kRequestFd);
            const auto side = reinterpret_cast<SqlFn>(anchor() + offset);
            std::string out;
            try {
                // The wall clock starts first and is read last, so it spans the CPU and fault
                // readings too.
                const auto wallStart = std::chrono::steady_clock::now();
                g_reported = Figures{};
                const double cpuStart = cpuMs();
                const double faultsStart = minorFaults();
                double value = side(db, args);
                const Figures first = g_reported;
                // The figures are cleared before each repeat and compared with the first run's, so
                // a repeat that reads something else, or reports nothing, fails the pass. The
                // value sent back is the last run's.
                for (std::uint32_t r = 1; r < repeat; ++r) {
                    g_reported = Figures{};
                    value = side(db, args);
                    if (!(g_reported == first))
                        throw std::runtime_error("the reads of one pass differ: " + first.text() + " and "
                                                 + g_reported.text());
                }
                // Figures are per run: 4 repeats that take 10 ms together report 2.5 ms.
                const double cpu = (cpuMs() - cpuStart) / repeat;
                const double faults = (minorFaults() - faultsStart) / repeat;
                const double ms =
                    wall ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count()
                               / repeat
                         : cpu;
                put(out, std::uint8_t(0));
                put(out, ms);
                put(out, value);
                put(out, cpu);
                put(out, faults);
                put(out, g_reported);
            } catch (const std::exception& e) {
                // Nothing has been put into the answer when a side throws, so it starts with the
                // error byte. The loop then goes on to the next request.
                const std::string message = e.what();
                put(out, std::uint8_t(1));
                put(out, std::uint32_t(message.size()));
                out += message;
            }
            writeAll(kAnswerFd, out.data(), out.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare-SQL side: %s\n", e.what());
        exitCode = 1;
    }
    // Statements a side keeps for its passes stay with the process.
    sqlite3_close_v2(db);
    return true;
}

// One process serves all the passes, so the statements and the page cache of the first are there
// for the timed ones. The best of three wall times is returned, as interruptions can only add to a
// time.
double rawSqlMs(const QString& path, const QList<const char*>& sqls)
{
    SqlArgs args;
    for (const char* sql : sqls)
        args.emplace_back(sql);
    SqlProcess side(path);
    side.run(&rawSelects, args, SqlClock::Wall); // untimed: the statements are prepared here
    double best = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 3; ++pass)
        best = std::min(best, side.run(&rawSelects, args, SqlClock::Wall).ms);
    return best;
}

OneCore::OneCore(int pid)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    if (sched_getaffinity(0, sizeof before, &before) != 0)
        throw std::runtime_error("the benchmark's cores cannot be read");
    // Saved as raw bytes, which the destructor copies back into a cpu_set_t of the same size.
    m_mask.assign(reinterpret_cast<const unsigned char*>(&before),
                  reinterpret_cast<const unsigned char*>(&before) + sizeof before);
    // The core this thread is on at the moment, or core 0 if the call fails. Both sides are then
    // held on it, so they run on the same core and its caches.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0 || sched_setaffinity(pid, sizeof one, &one) != 0)
        throw std::runtime_error("the two sides cannot be held on one core");
}

// Zero means the calling thread, so the object must be destroyed on the thread that made it. The
// other process is not given its cores back.
OneCore::~OneCore()
{
    cpu_set_t before;
    std::memcpy(&before, m_mask.data(), sizeof before);
    sched_setaffinity(0, sizeof before, &before);
}

// Saves run on the service's database thread, so it is that thread which shares the core with the
// raw side; the calling thread keeps its own mask. The core is picked here, outside the lambda, so
// both are given the same one.
OneCoreForSaves::OneCoreForSaves(int pid)
{
    const int cpu = sched_getcpu();
    // Inside the lambda zero means the database thread. Taking the result waits for it, so that
    // thread is pinned and its old mask saved before the raw side is pinned.
    m_mask = LocalDatabaseService::instance()
                 .run([cpu](DatabaseHandle&) {
                     cpu_set_t before;
                     CPU_ZERO(&before);
                     sched_getaffinity(0, sizeof before, &before);
                     cpu_set_t one;
                     CPU_ZERO(&one);
                     CPU_SET(cpu < 0 ? 0 : cpu, &one);
                     if (sched_setaffinity(0, sizeof one, &one) != 0)
                         throw std::runtime_error("the database thread cannot be held on one core");
                     return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&before),
                                                       reinterpret_cast<const unsigned char*>(&before) + sizeof before);
                 })
                 .result();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    if (sched_setaffinity(pid, sizeof one, &one) != 0)
        throw std::runtime_error("the raw side cannot be held on one core");
}

OneCoreForSaves::~OneCoreForSaves()
{
    // The lambda gets a copy of the mask rather than this object. The wait makes sure the database
    // thread has its cores back before the destructor returns.
    const std::vector<unsigned char> mask = m_mask;
    LocalDatabaseService::instance()
        .run([mask](DatabaseHandle&) {
            cpu_set_t before;
            std::memcpy(&before, mask.data(), sizeof before);
            sched_setaffinity(0, sizeof before, &before);
            return 0;
        })
        .waitForFinished();
}

// Copies through SQLite's backup interface rather than as a plain file, so committed pages still
// in the write-ahead log are included. The copy sits beside the original under its name with a
// suffix.
TwinFile::TwinFile(const QString& path) : m_path(path + QStringLiteral(".twin"))
{
    sqlite3* from = openSqlSide(path);
    sqlite3* to = nullptr;
    const int rc = sqlite3_open(m_path.toUtf8().constData(), &to);
    sqlite3_backup* copy = rc == SQLITE_OK ? sqlite3_backup_init(to, "main", from, "main") : nullptr;
    // A count of -1 copies all the pages in one call; any result but done means the copy is
    // incomplete.
    const bool copied = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    if (copy)
        sqlite3_backup_finish(copy);
    // Read before the close, because the message belongs to the connection.
    const std::string error = copied ? std::string() : std::string(sqlite3_errmsg(to));
    sqlite3_close(to);
    sqlite3_close(from);
    if (!copied)
        throw std::runtime_error("copy of the benchmark's file: " + error);
    // The copy goes to disk now, not at the raw side's first checkpoint,
    // whose sync would then write the whole file inside its timing.
    QFile twin(m_path);
    // Opening for reading and writing leaves the contents in place, where write-only would
    // truncate them.
    if (!twin.open(QIODevice::ReadWrite) || ::fsync(twin.handle()) != 0)
        throw std::runtime_error("cannot sync the copy of the benchmark's file");
}

// Removes the log and shared-memory files SQLite may keep beside a database as well. Removing one
// that is not there just fails quietly.
TwinFile::~TwinFile()
{
    for (const char* end : {"", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(end));
}

namespace {
// The columns of `table` that hold whole numbers or reals, by their declared type.
std::vector<std::string> numberColumns(sqlite3* db, const std::string& table)
{
    std::vector<std::string> names;
    const std::string sql = "PRAGMA table_info(\"" + table + "\")";
    sqlite3_stmt* st = prepare(db, sql.c_str());
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Column 2 of table_info is the declared type and column 1 the name. A column declared
        // without a type gives an empty string here and is passed over.
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2) ? sqlite3_column_text(st, 2)
                                                                                     : reinterpret_cast<const unsigned char*>(""));
        for (char& ch : type)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // Parts of type names, looked for anywhere in the upper-cased type: "bigint" matches INT
        // and "decimal(12,2)" matches DEC. The break lists a column once even when two parts
        // match.
        for (const char* kind : {"INT", "REAL", "NUM", "DEC", "FLOA", "DOUB"}) {
            if (type.find(kind) != std::string::npos) {
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                break;
            }
        }
    }
    sqlite3_finalize(st);
    return names;
}

// A stored value as a number: a whole number as it is, a real in
// ten-thousandths, a null as the least number, a text as its digest.
void appendValue(std::vector<sqlite3_int64>& values, sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: values.push_back(sqlite3_column_int64(st, c)); break;
    // Rounding hides noise from a different order of additions: 0.1 + 0.2 and 0.3 both become
    // 3000.
    case SQLITE_FLOAT: values.push_back(std::llround(sqlite3_column_double(st, c) * 1e4)); break;
    case SQLITE_NULL: values.push_back(std::numeric_limits<sqlite3_int64>::min()); break;
    default: {
        Digest d;
        d.text(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
        values.push_back(sqlite3_int64(d.value()));
    }
    }
}

// Reads the number columns of the rows above rowid `since`, in rowid order, so that two files can
// be compared position by position. The values form one flat list, row after row, as wide as
// `columns`; a table without number columns gives an empty result.
AddedRows addedRows(sqlite3* db, const std::string& table, sqlite3_int64 since)
{
    AddedRows rows;
    rows.columns = numberColumns(db, table);
    if (rows.columns.empty())
        return rows;
    std::string sql = "SELECT ";
    // Builds a quoted list; columns id and debit give "id", "debit".
    for (size_t c = 0; c < rows.columns.size(); ++c)
        sql += (c ? ", \"" : "\"") + rows.columns[c] + "\"";
    sql += " FROM \"" + table + "\" WHERE rowid > ? ORDER BY rowid";
    sqlite3_stmt* st = prepare(db, sql.c_str());
    sqlite3_bind_int64(st, 1, since);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < int(rows.columns.size()); ++c)
            appendValue(rows.values, st, c);
    }
    sqlite3_finalize(st);
    return rows;
}

// Every value of the rows `sql` reads for `document`, then the count of rows
// of each of `tables`, in the file at `path`.
std::vector<sqlite3_int64> touchedValues(const QString& path, const std::vector<std::string>& tables,
                                         const std::vector<std::string>& selects, sqlite3_int64 document)
{
    std::vector<sqlite3_int64> values;
    sqlite3* db = openSqlSide(path);
    try {
        for (const std::string& sql : selects) {
            sqlite3_stmt* st = prepare(db, sql.c_str());
            sqlite3_bind_int64(st, 1, document);
            int rows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    appendValue(values, st, c);
            }
            sqlite3_finalize(st);
            // The row count closes each select's values, so one that reads no rows still leaves a
            // mark in the list.
            values.push_back(rows);
        }
        for (const std::string& table : tables) {
            sqlite3_stmt* st = prepare(db, ("SELECT COUNT(*) FROM \"" + table + "\"").c_str());
            check(sqlite3_step(st), db, "count");
            // The table counts come last, one for each table in order; touchedDifference finds
            // them by counting back from the end.
            values.push_back(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
        }
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return values;
}
} // namespace

// Sums up a file in three weighted totals and the highest rowid of each table. With an earlier
// state in `since`, it also reads the rows added after it; `tables` must then be the same list in
// the same order, as the highest rowids are matched by position.
SavedState savedState(const QString& file, const std::vector<std::string>& tables, const SavedState* since)
{
    // The weight id % 997 + 1 makes an amount posted to the wrong row show, which a plain sum
    // would miss. Balances count double their paise, plus 1 on the credit side: account 5 with
    // 12.50 Cr adds 6 * (1250 * 2 + 1) = 15006. Stock counts in thousandths, and online sales
    // weigh three times cash, so an amount moved between the two shows.
    std::string sql = "SELECT (SELECT IFNULL(SUM((id % 997 + 1) * (CAST(round(current_balance * 100) AS INTEGER) * 2 "
                      "+ (current_balance_type IS 'Cr'))), 0) FROM accounts), "
                      "(SELECT IFNULL(SUM((id % 997 + 1) * CAST(round(quantity * 1000) AS INTEGER)), 0) FROM inventory), "
                      "(SELECT IFNULL(SUM((id % 997 + 1) * CAST(round((IFNULL(total_cash_sales, 0) + "
                      "IFNULL(total_online_sales, 0) * 3) * 100) AS INTEGER)), 0) FROM pos_registers)";
    // One more column for each table, after the three totals, which is why they are read from
    // index 3 on. An empty table gives 0, and then all its rows with a positive rowid count as
    // added.
    for (const std::string& table : tables)
        sql += ", (SELECT IFNULL(MAX(rowid), 0) FROM " + table + ")";
    sqlite3* db = openSqlSide(file);
    SavedState state;
    try {
        sqlite3_stmt* st = prepare(db, sql.c_str());
        check(sqlite3_step(st), db, sql.c_str());
        state.balances = sqlite3_column_int64(st, 0);
        state.stock = sqlite3_column_int64(st, 1);
        state.takings = sqlite3_column_int64(st, 2);
        for (int t = 0; t < int(tables.size()); ++t)
            state.highest.push_back(sqlite3_column_int64(st, 3 + t));
        sqlite3_finalize(st);
        if (since) {
            for (size_t t = 0; t < tables.size(); ++t)
                state.added.push_back(addedRows(db, tables[t], since->highest.at(t)));
        }
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return state;
}

// Returns the first difference found, or an empty string for none. It goes only as far as the
// shortest of the lists, so states taken without `since`, which hold no added rows, compare as
// equal.
std::string addedDifference(const std::vector<std::string>& tables, const SavedState& a, const SavedState& b)
{
    for (size_t t = 0; t < tables.size() && t < a.added.size() && t < b.added.size(); ++t) {
        const AddedRows& x = a.added[t];
        const AddedRows& y = b.added[t];
        const size_t width = x.columns.size();
        if (x.values.size() != y.values.size())
            return tables[t] + " holds " + std::to_string(width ? x.values.size() / width : 0) + " and "
                   + std::to_string(width ? y.values.size() / width : 0) + " rows added";
        // Turns a flat position back into a place: with 3 columns, position 7 is column 7 % 3 = 1
        // and row 7 / 3 + 1 = 3. The width cannot be zero here, as rows without columns hold no
        // values.
        for (size_t i = 0; i < x.values.size(); ++i) {
            if (x.values[i] != y.values[i])
                return tables[t] + "." + x.columns[i % width] + " of row " + std::to_string(i / width + 1)
                       + " added: " + std::to_string(x.values[i]) + " and " + std::to_string(y.values[i]);
        }
    }
    return {};
}

// Reads the document of this round from both files and returns an empty string when all the values
// agree. Otherwise it names the first table whose row count differs, and failing that says the
// selected rows differ.
std::string touchedDifference(const QString& a, const QString& b, const std::vector<std::string>& tables,
                              const Touched& touched, int round)
{
    const sqlite3_int64 document = touched.document(round);
    const std::vector<sqlite3_int64> x = touchedValues(a, tables, touched.selects, document);
    const std::vector<sqlite3_int64> y = touchedValues(b, tables, touched.selects, document);
    if (x == y)
        return {};
    // Where the table counts begin: 12 values with 2 tables put them at 10. They are compared only
    // when both lists have the same length, since this position is worked out from the first.
    const size_t counts = x.size() >= tables.size() ? x.size() - tables.size() : 0;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (x.size() == y.size() && x.at(counts + t) != y.at(counts + t))
            return tables[t] + " holds " + std::to_string(x.at(counts + t)) + " and " + std::to_string(y.at(counts + t))
                   + " rows";
    }
    return "the rows of document " + std::to_string(document) + " read by its selects differ";
}

// Opens a connection for this one question and closes it whether `expect` returns or throws.
// `expect` must finalize its statements before it returns.
Expected expectedOn(const QString& path, const Touched& touched, int round)
{
    sqlite3* db = openSqlSide(path);
    try {
        Expected expected = touched.expect(db, touched.document(round));
        sqlite3_close(db);
        return expected;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

void programOpened(const QString& path)
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    if (service.databasePath() != path)
        throw std::logic_error("the database service is not pointed at the benchmark's file");
    // The database thread's heap as a long-running program's is: its page
    // cache and statements have long since come and gone in touched memory
    // (the bare side's is warmed alike).
    service
        .run([](DatabaseHandle&) {
            // Kept per thread, so the heap is warmed once for the database thread and again should
            // a new thread take its place.
            thread_local bool warm = false;
            if (!warm)
                warmThisThreadsHeap();
            warm = true;
            return 0;
        })
        .waitForFinished();
}

namespace {
// Sorts its own copy. An even count gives the upper of the two middle values, so 1, 2, 3, 4 gives
// 3; an empty list gives 0.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

// Reports the time the side's process measured, not the time of the loop, so the benchmark has to
// be registered with manual time. The round number is the side's one argument and rises with each
// save.
void rawSavesAlone(benchmark::State& state, const QString& path, SqlFn raw)
{
    std::vector<double> cpu, faults;
    try {
        programOpened(path);
        SqlProcess sql(path);
        int round = 0;
        for (auto _ : state) {
            const SqlProcess::Pass pass = sql.run(raw, {std::to_string(round++)}, SqlClock::Wall);
            // Written as a negation so that NaN is refused as well as zero.
            if (!(pass.ms > 0))
                throw std::runtime_error("a raw save measured no time");
            // The library takes seconds, the pass holds milliseconds.
            state.SetIterationTime(pass.ms / 1e3);
            cpu.push_back(pass.cpuMs);
            faults.push_back(pass.faults);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["sql_cpu_ms"] = medianOf(cpu);
    state.counters["sql_faults"] = medianOf(faults);
}

namespace {
double g_lastSaveFaults = 0;
} // namespace

// Both the save and the readings around it happen in the lambda on the database thread, because
// the CPU and fault counters belong to the thread that asks. Time spent waiting for that thread is
// therefore left out. Taking the save by reference is sound as result() waits for it to finish.
double timedSave(const std::function<void(DatabaseHandle&)>& save, double* cpuMs)
{
    struct Times {
        double wall, cpu, faults;
    };
    const Times times = LocalDatabaseService::instance()
                            .run([&save](DatabaseHandle& db) {
                                QElapsedTimer t;
                                t.start();
                                // Qualified because the parameter cpuMs, a pointer, hides the
                                // function of that name.
                                const double cpuStart = Bench::cpuMs();
                                const double faultsStart = Bench::minorFaults();
                                save(db);
                                // A braced list is evaluated from left to right, so the wall time
                                // is read before the other two counters.
                                return Times{t.nsecsElapsed() / 1e6, Bench::cpuMs() - cpuStart,
                                             Bench::minorFaults() - faultsStart};
                            })
                            .result();
    if (cpuMs)
        *cpuMs = times.cpu;
    g_lastSaveFaults = times.faults;
    return times.wall;
}

// Faults of the latest timedSave that finished, or 0 before the first; read it before the next
// save replaces it.
double lastSaveFaults()
{
    return g_lastSaveFaults;
}

// Resident memory now and at its highest, from the kernel's kB figures divided by 1024. Either is
// 0 if its line cannot be read.
std::pair<double, double> memoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Both labels are six characters long, hence mid(6): "VmRSS: 204800 kB" leaves 204800,
            // which gives 200.
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return {rss, peak};
}

// Pending events go first, so layout and model changes are in place; grab then paints the viewport
// at once instead of waiting for a paint event. Without a view of that name only the events are
// handled.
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

// True when the signal comes, false after `ms`. A signal emitted before this call is not seen, so
// it must be called before control returns to the event loop. The loop is the context of both
// connections, so a late timer has nothing left to call.
bool waitSearched(RegisterFrame* frame, int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(frame, &RegisterFrame::searchApplied, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

// Times the search from the direct call of applySearch to the painted table; setting the text
// comes before the clock starts. Returns -1 if the search has not been applied within ten minutes.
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
    // A load already finished will not signal again, and waiting for it would last until the
    // timeout.
    if (!frame->isLoading())
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(frame, &RegisterFrame::loadFinished, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

// Prepares the posting statements once, so later posts pay only for binding and running them. The
// numbered placeholders are filled by position in post, seven for the party ledger and eight for
// the ledger.
RawPosting::RawPosting(sqlite3* db)
    : m_db(db),
      m_cash(prepare(db, "SELECT id FROM accounts WHERE type = 'Cash' ORDER BY id LIMIT 1")),
      m_type(prepare(db, "SELECT type FROM accounts WHERE id = ?")),
      m_balance(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?")),
      m_khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                  "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                  "VALUES (1, 0, 1, ?1, '2026-01-05', ?2, ?3, ?4, ?5, ?6, 0, ?7)"),
      m_ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                   "voucher_no, ref_type, ref_id) VALUES (1, ?1, '2026-01-05', ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
{
}

// Finalizes the three statements prepared directly here; the connection must still be open at this
// point.
RawPosting::~RawPosting()
{
    sqlite3_finalize(m_cash);
    sqlite3_finalize(m_type);
    sqlite3_finalize(m_balance);
}

// One posting is a balance update and a row in each of the two ledgers. It opens no transaction,
// so a caller that wants them to stand or fall together wraps the call in one.
void RawPosting::post(sqlite3_int64 account, double debit, double credit, const char* refType, sqlite3_int64 refId,
                      const std::string& particulars, const std::string& voucherType, const std::string& voucherNo)
{
    sqlite3_bind_int64(m_type, 1, account);
    check(sqlite3_step(m_type), m_db, "account type");
    // The text belongs to the statement and is gone after the reset, so the comparison is made
    // before it. An account that is missing or has no type counts as debit side.
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(m_type, 0));
    const bool creditSide = type && std::string(type) == "Supplier";
    sqlite3_reset(m_type);
    // A supplier's balance grows with credit, any other account's with debit. A credit of 100 adds
    // 100 to a supplier and takes 100 off another account. The update rounds to two places, so
    // fractions do not build up over many posts.
    sqlite3_bind_double(m_balance, 1, creditSide ? credit - debit : debit - credit);
    sqlite3_bind_int64(m_balance, 2, account);
    step(m_db, m_balance);
    m_khata.row({account, particulars, std::string(refType), refId, debit, credit,
                 std::string(creditSide ? "Cr" : "Dr")});
    m_ledger.row({account, particulars, voucherType, debit, credit, voucherNo, std::string(refType), refId});
}

// Gives the cash account with the lowest id, and creates one when there is none. The next call
// then finds the created account.
sqlite3_int64 RawPosting::cashAccount()
{
    sqlite3_int64 id = 0;
    if (check(sqlite3_step(m_cash), m_db, "cash account"), sqlite3_data_count(m_cash) > 0)
        id = sqlite3_column_int64(m_cash, 0);
    // Reset before the insert, so no read is left open on the table about to be written.
    sqlite3_reset(m_cash);
    if (id != 0)
        return id;
    addCashAccount(m_db);
    return sqlite3_last_insert_rowid(m_db);
}

// Starts at a zero debit balance. The group is looked up by name and is left null when no such
// group exists.
void RawPosting::addCashAccount(sqlite3* db)
{
    check(sqlite3_exec(db,
                       "INSERT INTO accounts (tenant_id, name, type, account_group_id, current_balance, "
                       "current_balance_type) VALUES (1, 'Cash-in-Hand', 'Cash', (SELECT id FROM account_groups "
                       "WHERE name = 'Cash-in-Hand' ORDER BY id LIMIT 1), 0, 'Dr')",
                       nullptr, nullptr, nullptr),
          db, "cash account");
}

namespace {
constexpr int kLongestWindow = 25600; // the register frame's longest window
} // namespace

// Reads a register to its end, window by window: the id of each window's last row is where the
// next one starts, and the first has no such bound. The reader must therefore put last the row to
// go on from, and its rows need an "id" column.
RowTable everyWindow(DatabaseHandle& db, const WindowReader& read)
{
    RowTable rows;
    std::optional<qint64> before;
    for (;;) {
        const RegisterPage::Window window = read(db, QString(), before, kLongestWindow);
        if (window.rows.isEmpty())
            return rows;
        before = window.rows.at(window.rows.size() - 1, window.rows.columnOf(QStringLiteral("id"))).toLongLong();
        // The first window is taken whole, which gives the table its columns; later ones are
        // appended to it.
        if (rows.isEmpty())
            rows = window.rows;
        else
            rows.appendRows(window.rows);
        if (!window.more)
            return rows;
    }
}

// The same walk over the sales listing, with the last sale's id as the next bound.
QList<SaleService::SaleListing> everySale(DatabaseHandle& db)
{
    QList<SaleService::SaleListing> sales;
    std::optional<qint64> before;
    for (;;) {
        const SaleService::SalesPage page = SaleService::loadSalesPage(db, QString(), before, kLongestWindow);
        sales += page.sales;
        // The empty page is tested before last() is called, which needs at least one sale.
        if (!page.more || page.sales.isEmpty())
            return sales;
        before = page.sales.last().id;
    }
}

} // namespace Bench
