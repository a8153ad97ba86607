#pragma once

#include <QString>

namespace zq::service
{

// Password storage for AppUser.uPassword: libsodium's self-describing "$argon2id$..." text.
// A stored value not in that form is a legacy plain password from an older database.
//
// ZQ_PWHASH_FAST=1 in the environment switches hashing to libsodium's minimum limits
// (for tests only; verification reads the limits from the stored text either way).
namespace passwords
{

// Hashed form of a password. Throws std::runtime_error when libsodium fails (out of memory).
QString hash(const QString &password);
// True when stored is in the hashed form.
bool isHashed(const QString &stored);
// Checks an entered password against a stored value: hashed form verified by libsodium;
// a legacy plain value compared exactly (case-sensitive); an empty stored value matches
// only an empty password.
bool verify(const QString &password, const QString &stored);

} // namespace passwords
} // namespace zq::service
