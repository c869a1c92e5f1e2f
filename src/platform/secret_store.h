#pragma once

#include <QByteArray>
#include <QString>

// The key that protects stored credentials. Kept in the per-user secret
// store (QtKeychain) when a secret service answers, else in a key file of
// mode 0600 in the per-user configuration folder. Made once, on first use.
namespace SecretStore {

inline constexpr int kKeyBytes = 32;

// The key (kKeyBytes); throws std::runtime_error when none can be kept.
// Cached for the life of the program.
QByteArray key();

// Where the fallback key file lives.
QString keyFilePath();

// Tests: a key file elsewhere, and no secret service. Clears the cache.
void setKeyFilePathForTests(const QString& path);
void setUseKeychain(bool use);

} // namespace SecretStore
