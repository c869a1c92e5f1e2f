#include "services/durable_disk.h"

#include "services/clock.h"
#include "services/format.h"
#include "services/sqlite_shim.h"

#include <sqlite3.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace DurableDisk {

namespace {

// Byte spans of a file written since its last sync that succeeded, merged
// where they meet. The log is written front to back, so a commit is one span.
class Spans {
public:
    void add(sqlite3_int64 begin, sqlite3_int64 end)
    {
        if (begin >= end)
            return;
        if (m_spans.empty() || begin > m_spans.back().second) {
            m_spans.emplace_back(begin, end);
            return;
        }
        // The first span that ends at or after `begin`: it meets the new one
        // unless it starts after `end`.
        auto it = std::lower_bound(m_spans.begin(), m_spans.end(), begin,
                                   [](const Span& s, sqlite3_int64 at) { return s.second < at; });
        if (end < it->first) {
            m_spans.insert(it, Span(begin, end));
            return;
        }
        it->first = std::min(it->first, begin);
        it->second = std::max(it->second, end);
        auto next = it + 1;
        while (next != m_spans.end() && next->first <= it->second) {
            it->second = std::max(it->second, next->second);
            ++next;
        }
        m_spans.erase(it + 1, next);
    }
    void clear() { m_spans.clear(); }
    bool empty() const { return m_spans.empty(); }
    using Span = std::pair<sqlite3_int64, sqlite3_int64>;
    const std::vector<Span>& spans() const { return m_spans; }

private:
    std::vector<Span> m_spans;
};

enum class Kind {
    Book,    // the database file itself
    Log,     // its write-ahead log
    Journal, // its rollback journal
    Other,   // temporary files: passed through
};

struct State {
    Kind kind = Kind::Other;
    QString book;
    Spans unsynced;
    bool truncated = false; // a size change not yet synced
};

struct File {
    SqliteShim::File shim;
    State* state;
};
static_assert(sizeof(File) % 8 == 0);

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

std::mutex g_stopLock;
QSet<QString> g_stops;
std::atomic<int> g_stopCount{0};

// One name for a book however its path was written (a link, a relative path).
QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

File* mine(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}
sqlite3_file* real(sqlite3_file* f)
{
    return SqliteShim::realOf(f);
}
State* stateOf(sqlite3_file* f)
{
    return mine(f)->state;
}

bool isStopped(const State* s)
{
    if (!s || s->kind == Kind::Other || g_stopCount.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard guard(g_stopLock);
    return g_stops.contains(s->book);
}

// Written, synced and closed with plain calls: the mark must not go through
// the book's own layer, nor wait on anything of it.
void writeMark(const QString& book, const QString& text)
{
    const QByteArray path = QFile::encodeName(markPath(book));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        qWarning().noquote() << "Cannot write the mark" << markPath(book) << ":" << strerror(errno);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    const QByteArray folder = QFile::encodeName(QFileInfo(markPath(book)).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        written = ::fsync(dir) == 0 && written;
        ::close(dir);
    }
    if (!written)
        qWarning().noquote() << "The mark" << markPath(book) << "may not have reached the disk";
}

void stop(const State& s, const QString& why)
{
    {
        std::lock_guard guard(g_stopLock);
        if (g_stops.contains(s.book))
            return;
        g_stops.insert(s.book);
        g_stopCount.fetch_add(1);
    }
    qWarning().noquote() << "Writing to" << s.book << "stopped:" << why;
    writeMark(s.book, QStringLiteral("Writing to this book was stopped at %1: %2. The next opening checks the book.\n")
                          .arg(Format::isoTimestamp(Clock::now()), why));
}

// After a failed sync of `f`: its unsynced spans made durable as they must
// stand (the log's as zeros, anything else as memory holds it) and synced.
bool mend(sqlite3_file* f, int syncFlags)
{
    State& s = *stateOf(f);
    sqlite3_file* r = real(f);
    sqlite3_int64 size = 0;
    if (r->pMethods->xFileSize(r, &size) != SQLITE_OK)
        return false;
    constexpr sqlite3_int64 kChunk = 64 * 1024;
    std::vector<char> buffer;
    for (const Spans::Span& span : s.unsynced.spans()) {
        const sqlite3_int64 end = std::min(span.second, size);
        for (sqlite3_int64 at = span.first; at < end; at += kChunk) {
            const int n = int(std::min(kChunk, end - at));
            buffer.assign(size_t(n), 0);
            if (s.kind != Kind::Log && r->pMethods->xRead(r, buffer.data(), n, at) != SQLITE_OK)
                return false;
            if (r->pMethods->xWrite(r, buffer.data(), n, at) != SQLITE_OK)
                return false;
        }
    }
    if (s.truncated && r->pMethods->xTruncate(r, size) != SQLITE_OK)
        return false;
    return r->pMethods->xSync(r, syncFlags) == SQLITE_OK;
}

int xClose(sqlite3_file* f)
{
    delete stateOf(f);
    mine(f)->state = nullptr;
    return real(f)->pMethods->xClose(real(f));
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    State* s = stateOf(f);
    if (isStopped(s))
        return SQLITE_IOERR_WRITE;
    // Noted even when the write fails: part of it may have landed in memory.
    if (s && s->kind != Kind::Other)
        s->unsynced.add(at, at + n);
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    State* s = stateOf(f);
    if (isStopped(s))
        return SQLITE_IOERR_TRUNCATE;
    if (s && s->kind != Kind::Other)
        s->truncated = true;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    State* s = stateOf(f);
    if (isStopped(s))
        return SQLITE_IOERR_FSYNC;
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (!s || s->kind == Kind::Other)
        return rc;
    if (rc == SQLITE_OK) {
        s->unsynced.clear();
        s->truncated = false;
        return rc;
    }
    const char* what = s->kind == Kind::Log ? "log" : s->kind == Kind::Journal ? "journal" : "file";
    qWarning().noquote() << QStringLiteral("The sync of the book's %1 failed (%2): mending it").arg(QLatin1String(what)).arg(rc);
    if (mend(f, flags)) {
        s->unsynced.clear();
        s->truncated = false;
    } else {
        stop(*s, QStringLiteral("the disk failed the %1's sync and then its mending").arg(QLatin1String(what)));
    }
    // SQLite still hears of the failure: the commit is rolled back, a
    // checkpoint is left to be done again.
    return rc;
}
int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = mine(file);
    f->state = nullptr;
    const int rc = SqliteShim::openWrapped(g_base, name, file, int(sizeof(File)), flags, outFlags);
    if (!SqliteShim::wrappedOpen(file))
        return rc;
    auto* s = new (std::nothrow) State;
    if (!s) {
        real(file)->pMethods->xClose(real(file));
        return SQLITE_NOMEM;
    }
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        s->kind = Kind::Book;
        s->book = canonical(QString::fromUtf8(name));
    } else if (name && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
        s->kind = (flags & SQLITE_OPEN_WAL) ? Kind::Log : Kind::Journal;
        s->book = canonical(QString::fromUtf8(sqlite3_filename_database(name)));
    }
    f->state = s;
    f->shim.base.pMethods = &g_methods;
    return rc;
}

} // namespace

const char* vfsName()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        Q_ASSERT(g_base);
        g_vfs = SqliteShim::over(g_base, "kestro_durable", int(sizeof(File)), &xOpen);
        g_methods = SqliteShim::forwarding();
        g_methods.xClose = &xClose;
        g_methods.xWrite = &xWrite;
        g_methods.xTruncate = &xTruncate;
        g_methods.xSync = &xSync;
        sqlite3_vfs_register(&g_vfs, 0);
    });
    return g_vfs.zName;
}

bool stopped(const QString& bookPath)
{
    if (g_stopCount.load() == 0 || bookPath.isEmpty())
        return false;
    const QString book = canonical(bookPath);
    std::lock_guard guard(g_stopLock);
    return g_stops.contains(book);
}

QString markPath(const QString& bookPath)
{
    return bookPath + QStringLiteral(".needs-check");
}

void forgetStops()
{
    std::lock_guard guard(g_stopLock);
    g_stops.clear();
    g_stopCount = 0;
}

} // namespace DurableDisk
