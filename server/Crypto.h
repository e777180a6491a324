#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Secrets of the server: random keys and names from the OS's CSPRNG (OpenSSL), the slow
// password hash (Argon2id at libsodium's interactive limits, its parameters inside the stored
// text) and the digest under which session keys are stored.
class Crypto {
  public:
    // The form of stored passwords before Argon2id; still verified, then replaced.
    static constexpr int kLegacyIterations = 20'000;

    // libsodium must be ready before any other call; false when it cannot be.
    static bool initialise();

    // Throws std::runtime_error when the OS gives no random bytes.
    static QByteArray randomBytes(int count);
    // 128 random bits as 32 lower-case hex digits.
    static QString randomKey();

    // The Argon2id text of the (already client-hashed) password; nothing when libsodium
    // cannot (out of memory).
    static std::optional<QByteArray> hashPassword(const QString& password);
    static bool verifyPassword(const QString& password, const QByteArray& stored);
    // True when the stored text is not Argon2id at today's limits.
    static bool needsRehash(const QByteArray& stored);
    // PBKDF2-HMAC-SHA256 of the old form, 32 bytes; empty when OpenSSL fails.
    static QByteArray legacyPasswordHash(const QString& password, const QByteArray& salt);

    // The digest a session key is stored under: keys are 128 random bits, so one fast hash
    // keeps a stolen database from holding usable keys.
    static QByteArray keyDigest(const QString& key);
    // Compares without leaking where the first difference is.
    static bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

    // Makes every randomBytes call fail, as an exhausted or broken entropy source would.
    static void failRandomForTesting(bool fail);
};
