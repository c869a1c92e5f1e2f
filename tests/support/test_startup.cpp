// Linked into every test executable: runs as the application object is made,
// before any test. Tests never reach the user's real folders: Qt's standard
// paths point at its test folders, and the database service has no default
// folder to fall back to. Passwords are hashed at the least cost: a test that
// signs a user in checks the sign-in, not Argon2id's work factor.
// Temporary folders (each test's database and preferences) live in memory
// where the machine has such a folder: every save commits with a synced
// write, and on a shared virtual disk those syncs took most of the suite's
// time. KESTRO_TEST_TMPDIR names another folder.
#include "app/app_routes.h"
#include "services/crash_trace.h"
#include "services/local_db_service.h"
#include "services/password_hash.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {
void useMemoryForTemporaryFolders()
{
    QString folder = qEnvironmentVariable("KESTRO_TEST_TMPDIR");
    if (folder.isEmpty()) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        // A container's small one (64 MB) would fill up under tests run side by side.
        if (!shm.isDir() || !shm.isWritable() || QStorageInfo(shm.filePath()).bytesAvailable() < (qint64(1) << 30))
            return;
        folder = shm.filePath();
    }
    // Read by QDir::tempPath() at each call, and inherited by the children a test starts.
    qputenv("TMPDIR", QFile::encodeName(folder));
}

void enterTestMode()
{
    useMemoryForTemporaryFolders();
    QStandardPaths::setTestModeEnabled(true);
    LocalDatabaseService::instance().allowDefaultFolder(false);
    PasswordHash::useLeastCostForTests(true);
    // The screens behind the menus and the navigator, as the program has them.
    AppRoutes::install();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(enterTestMode)

// Before main: a crash in a test's own start-up leaves its backtrace too.
[[maybe_unused]] static const bool crashTraceInstalled = (CrashTrace::install(), true);
