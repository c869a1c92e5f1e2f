// Linked into every test executable: runs as the application object is made,
// before any test. Tests never reach the user's real folders: Qt's standard
// paths point at its test folders, and the database service has no default
// folder to fall back to.
#include "services/local_db_service.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {
void enterTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalDatabaseService::instance().allowDefaultFolder(false);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(enterTestMode)
