// Builds the pre-built database: runs each schema file, in the order given,
// into a fresh file and stamps it with the schema version (PRAGMA
// user_version) read from the version file. Used at build time only.
#include <sqlite3.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Returns 0 on success, 1 when a step fails and 2 for too few arguments. The work goes into a
// .part file that takes the final name only at the end, so OUTPUT never holds a half-built
// database.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.db VERSION-FILE SCHEMA.sql...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    long version = 0;
    {
        std::ifstream in(argv[2]);
        // A version file that cannot be opened ends up here too, since the read fails. The upper
        // limit is the largest signed 32-bit number, the size of SQLite's user_version.
        if (!(in >> version) || version <= 0 || version > 0x7fffffff) {
            std::fprintf(stderr, "%s: the schema version must be a positive whole number\n", argv[2]);
            return 1;
        }
    }
    std::remove(out.c_str());
    const std::string tmp = out + ".part";
    // SQLite would open a leftover file and run the schema on top of its tables.
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s: %s\n", tmp.c_str(), sqlite3_errmsg(db));
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        char* err = nullptr;
        if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", argv[i], err ? err : "unknown error");
            sqlite3_free(err);
            sqlite3_close(db);
            std::remove(tmp.c_str());
            return 1;
        }
    }
    // Stamped after the schema files, so this value wins over any they set.
    const std::string stamp = "PRAGMA user_version = " + std::to_string(version);
    if (sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot stamp the schema version: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    // VACUUM repacks the file and keeps its content and user_version.
    sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::perror("rename");
        return 1;
    }
    return 0;
}
