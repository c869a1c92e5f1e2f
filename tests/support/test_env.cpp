#include "support/test_env.h"

#include "services/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {
// One seeded template per process: hashing the administrator password is
// deliberately slow, so tests copy this file instead of seeding each time.
QString templatePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("template.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), p);
        return p;
    }();
    return path;
}
} // namespace

TestEnv::TestEnv(bool seeded)
{
    Q_ASSERT(m_dir.isValid());
    Preferences::setFilePath(prefsPath());
    resetDatabase(seeded);
}

TestEnv::~TestEnv()
{
    auto& service = LocalDatabaseService::instance();
    // close() waits for the queued work; with no path left, later work fails
    // instead of making the folder again or reaching a real one.
    service.close();
    service.allowDefaultFolder(false);
    service.setDatabasePath({});
    service.setAssetPath(QString::fromLatin1(LocalDatabaseService::kAssetPath));
}

QString TestEnv::dbPath() const
{
    return QDir(m_dir.path()).filePath(QString::fromLatin1(LocalDatabaseService::kFileName));
}

QString TestEnv::prefsPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini"));
}

void TestEnv::resetDatabase(bool seeded)
{
    auto& service = LocalDatabaseService::instance();
    service.close();
    // A log left beside the old file would be read into the fresh copy.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(dbPath() + QLatin1String(suffix));
    if (seeded)
        QFile::copy(templatePath(), dbPath());
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    service.setDatabasePath(dbPath());
}

Rows TestEnv::query(const QString& sql, const QVariantList& args)
{
    return db([&](DatabaseHandle& h) { return h.querySql(sql, args); });
}

qint64 TestEnv::insert(const QString& table, const Row& row)
{
    return db([&](DatabaseHandle& h) { return h.insertRow(table, row); });
}

void TestEnv::exec(const QString& sql)
{
    db([&](DatabaseHandle& h) { h.execute(sql); });
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        // A barrier, not a call: a call would open (or first-launch) the database.
        LocalDatabaseService::instance().barrier().waitForFinished();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qWait(10);
    }
}

int posixMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
