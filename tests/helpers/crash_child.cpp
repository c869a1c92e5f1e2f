// A child process for the crash tests, killed with SIGKILL by its parent.
//   crash_child save DB       commits rows into DB, then writes more in one big transaction, says
//                             "ready" once pages have reached the file, then waits
//   crash_child sign-in PREFS signs in and out over and over until killed
#include "services/api_service.h"
#include "services/preferences.h"

#include <sqlite3.h>

#include <QFile>
#include <QVariantMap>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

int saveForever(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    // Books with rows of their own, committed: a replayed journal brings them back.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 300; ++i) {
        const QByteArray sql = "INSERT INTO product_brands (name, description) VALUES ('Kept brand " + QByteArray::number(i)
                               + "', '" + QByteArray(200, 'k') + "')";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // A tiny cache makes SQLite spill changed pages into the file mid-transaction,
    // as a long save does: the file then depends on its journal.
    sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray sql = "INSERT INTO product_brands (name, description) VALUES ('Old brand " + QByteArray::number(i)
                               + "', '" + QByteArray(200, 'x') + "')";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause(); // until the test's kill
}

int signInForever(const char* prefs)
{
    Preferences::setFilePath(QFile::decodeName(prefs));
    const QVariantMap user{{"id", 7}, {"name", "Meena"}, {"tenant_id", 3}};
    // Signed in once before "ready": a kill at any later moment meets a record
    // being cleared or written.
    ApiService::writeSignedIn(user, QStringLiteral("Administrator"));
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        Preferences::clear();
        ApiService::writeSignedIn(user, QStringLiteral("Administrator"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "save") == 0)
        return saveForever(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "sign-in") == 0)
        return signInForever(argv[2]);
    std::fprintf(stderr, "usage: %s save DB | sign-in PREFS\n", argv[0]);
    return 2;
}
