#pragma once

#include <QString>

#include <cstddef>

// Salted one-way password hashes (Argon2id via libsodium). The salt and the
// parameters live inside the stored text, so verify needs nothing else.
namespace PasswordHash {

// Argon2id's work per hash: passes over the memory, and its size in bytes.
struct Cost {
    unsigned long long ops;
    std::size_t memory;
    bool operator==(const Cost&) const = default;
};

// The cost of every hash the program makes (libsodium's interactive level).
Cost shippedCost();
// The least cost libsodium allows: for test programs, whose users only need to sign in.
Cost leastCost();
// The cost new hashes are made at: shippedCost() unless a test program lowered it.
Cost currentCost();
// Makes new hashes at leastCost() (or the shipped cost again), only in a test
// program (Qt's test mode, which the program never enables); answers false and
// changes nothing elsewhere.
bool useLeastCostForTests(bool least);

QString hash(const QString& password);
bool verify(const QString& stored, const QString& password);

} // namespace PasswordHash
