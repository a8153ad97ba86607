/*
 * Stores and checks passwords as libsodium's Argon2id text, which carries the algorithm, limits
 * and salt within itself. hash and verify both initialise libsodium first; verify also accepts
 * plain stored values and compares them exactly.
 */
#include "server/service/passwords.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace zq::service::passwords
{

namespace
{

void ensureSodium()
{
    // sodium_init is thread-safe and idempotent; a static runs it once.
    static const int rc = sodium_init();
    if (rc < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// Only the exact value 1 selects the minimum limits; an unset variable or any other value uses the
// interactive limits.
bool fastHashing()
{
    return qEnvironmentVariableIntValue("ZQ_PWHASH_FAST") == 1;
}

} // namespace

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool fast = fastHashing();
    const unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing failed (out of memory)");
    // The encoded hash is ASCII, so the Latin-1 conversion keeps it unchanged.
    return QString::fromLatin1(out);
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool verify(const QString &password, const QString &stored)
{
    if (stored.isEmpty())
        return password.isEmpty();
    // A value without an argon2 prefix is compared as a literal string.
    if (!isHashed(stored))
        return password == stored;
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    const QByteArray hashed = stored.toLatin1();
    return crypto_pwhash_str_verify(hashed.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

} // namespace zq::service::passwords
