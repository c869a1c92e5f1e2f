// Linked into every test executable: runs as the application object is made,
// before any test. Tests never reach the user's real folders: Qt's standard
// paths point at its test folders, and the database service has no default
// folder to fall back to. Passwords are hashed at the least cost: a test that
// signs a user in checks the sign-in, not Argon2id's work factor.
#include "app/app_routes.h"
#include "services/local_db_service.h"
#include "services/password_hash.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {
void enterTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalDatabaseService::instance().allowDefaultFolder(false);
    PasswordHash::useLeastCostForTests(true);
    // The screens behind the menus and the navigator, as the program has them.
    AppRoutes::install();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(enterTestMode)
