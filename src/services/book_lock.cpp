#include "services/book_lock.h"

#include "services/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString bookLockError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

BookLock::BookLock(const QString& folder) : m_path(QDir(folder).filePath(QString::fromLatin1(kFileName)))
{
    if (!QFileInfo::exists(folder) && !PrivateFiles::makeFolder(folder)) {
        m_reason = QStringLiteral("the folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return;
    }
    // flock needs no more than a descriptor open for reading: an existing file
    // locks in a read-only folder too. A new one is made only where its owner
    // may write (root ignores the mode, which still says the owner's wish).
    // Close-on-exec: a child the program starts must not keep the lock alive
    // after the program is gone.
    const QByteArray name = QFile::encodeName(m_path);
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0 && errno == ENOENT && !PrivateFiles::isReadOnly(folder))
        m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (m_fd < 0) {
        m_reason = bookLockError(errno);
        return;
    }
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK) {
            m_state = State::HeldElsewhere;
        } else {
            m_reason = bookLockError(error);
        }
        return;
    }
    m_state = State::Held;
    // Made 0600 above, less the umask; a file left wider is narrowed, as every file here is.
    PrivateFiles::narrow(m_path);
}

BookLock::~BookLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString BookLock::refusalText()
{
    return QStringLiteral("Kestro ERP is already open in another window on this computer, on the same books. "
                          "Use that window, or close it and start Kestro ERP again.");
}
