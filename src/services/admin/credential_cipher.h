#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Credentials at rest: "kenc1:" followed by base64 of a fresh random nonce
// and the crypto_secretbox of the text. A stored value without the prefix
// is an older clear value and reads unchanged.
namespace CredentialCipher {

inline constexpr const char* kPrefix = "kenc1:";

bool isSealed(const QString& stored);
// An empty text stays empty (nothing to hide).
QString seal(const QString& clear, const QByteArray& key);
// The clear text; a clear legacy value unchanged; nothing when a sealed
// value does not open with this key or is damaged.
std::optional<QString> open(const QString& stored, const QByteArray& key);

} // namespace CredentialCipher
