/*
 * Turns a password into a self-describing text for storage and later checks a typed password
 * against it. hash takes its cost from currentCost, while verify reads the cost from the stored
 * text, so a changed cost leaves earlier hashes usable.
 */
#include "services/password_hash.h"

#include "services/database_handle.h"

#include <QStandardPaths>

#include <sodium.h>

#include <atomic>

namespace {
// The static runs sodium_init once, even when several threads arrive together; a negative result
// is kept, so each later call throws too.
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw DatabaseError(QStringLiteral("libsodium could not be initialised"));
}

// Only a test program lowers it, so the program itself always hashes at the shipped cost.
std::atomic<bool> g_leastCost{false};
} // namespace

namespace PasswordHash {

Cost shippedCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

Cost leastCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

Cost currentCost()
{
    return g_leastCost.load() ? leastCost() : shippedCost();
}

bool useLeastCostForTests(bool least)
{
    if (!QStandardPaths::isTestModeEnabled())
        return false;
    g_leastCost.store(least);
    return true;
}

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    const Cost cost = currentCost();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), cost.ops, cost.memory) != 0)
        throw DatabaseError(QStringLiteral("Out of memory while hashing a password"));
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& password)
{
    ensureSodium();
    // libsodium expects a zero-terminated text that fits in crypto_pwhash_STRBYTES; an empty or
    // longer one counts as a wrong password, not as an error.
    const QByteArray s = stored.toLatin1();
    if (s.isEmpty() || s.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace PasswordHash
