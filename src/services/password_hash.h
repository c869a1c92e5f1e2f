#pragma once

#include <QString>

// Salted one-way password hashes (Argon2id via libsodium). The salt and the
// parameters live inside the stored text, so verify needs nothing else.
namespace PasswordHash {
QString hash(const QString& password);
bool verify(const QString& stored, const QString& password);
} // namespace PasswordHash
