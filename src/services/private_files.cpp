#include "services/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace PrivateFiles {
namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Clears the group and other bits; the owner's stay as they are. A path its
// owner made read-only is left exactly as it is.
bool clearOthers(const QString& path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & kOthers) || !(now & QFileDevice::WriteOwner))
        return true;
    return QFile::setPermissions(path, now & ~kOthers);
}

QString userName(uint id)
{
    if (const passwd* user = ::getpwuid(uid_t(id)); user && user->pw_name)
        return QString::fromLocal8Bit(user->pw_name);
    return QStringLiteral("user %1").arg(id);
}

QString readOnlyText(const QString& path)
{
    const QFileInfo info(path);
    Access a;
    a.folder = info.isDir();
    a.owner = info.ownerId();
    a.runningUser = uint(::geteuid());
    a.ownerName = userName(a.owner);
    a.runningName = userName(a.runningUser);
    return readOnlyText(path, a);
}

} // namespace

QString readOnlyText(const QString& path, const Access& access)
{
    const QString what = access.folder ? QStringLiteral("folder") : QStringLiteral("file");
    const QString shown = QDir::toNativeSeparators(path);
    // Root writes whatever it owns or not: only the owner's bit stops it.
    if (access.owner == access.runningUser || access.runningUser == 0)
        return QStringLiteral("The %1 %2 is read-only. Give its owner write permission, then try again.").arg(what, shown);
    return QStringLiteral("The %1 %2 belongs to another user (%3), and %4, who runs this program, may not write to it. "
                          "Give %4 write permission to it, then try again.")
        .arg(what, shown, access.ownerName, access.runningName);
}

bool makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return clearOthers(folder);
}

bool narrow(const QString& file)
{
    if (!QFileInfo::exists(file))
        return true;
    return clearOthers(file);
}

QStringList databaseFiles(const QString& path)
{
    QStringList files;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        files.append(path + QLatin1String(suffix));
    return files;
}

void narrowDatabase(const QString& path)
{
    for (const QString& file : databaseFiles(path))
        narrow(file);
}

bool isReadOnly(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!(info.permissions() & QFileDevice::WriteOwner))
        return true;
    // The kernel's own answer for the user running the program: a file or
    // folder of another user (root's 0644 database in the user's folder)
    // would open, and then refuse every write.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

std::optional<QString> firstReadOnly(const QStringList& paths)
{
    for (const QString& path : paths)
        if (isReadOnly(path))
            return path;
    return std::nullopt;
}

ReadOnlyError::ReadOnlyError(const QString& path) : DatabaseError(readOnlyText(path)) {}

void requireWritable(const QStringList& paths)
{
    if (auto path = firstReadOnly(paths))
        throw ReadOnlyError(*path);
}

} // namespace PrivateFiles
