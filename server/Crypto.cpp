/*
 * Wraps OpenSSL and libsodium in static helpers: OS randomness, Argon2id password texts and the
 * check for their rehash, the older PBKDF2 form, the session-key digest and constant-time
 * comparison. Randomness can be made to fail on purpose through one process-wide flag. initialise
 * must succeed before the libsodium calls are used.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace {
// Atomic, so a test on one thread can switch failure on while others call randomBytes.
std::atomic<bool> gFailRandom{false};
}

bool Crypto::initialise() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure; both non-negative
    // values count as ready.
    return sodium_init() >= 0;
}

void Crypto::failRandomForTesting(bool fail) {
    gFailRandom = fail;
}

QByteArray Crypto::randomBytes(int count) {
    QByteArray bytes(count, '\0');
    // RAND_bytes signals success only with 1; anything else, or the test flag, throws rather than
    // returning predictable bytes.
    if (gFailRandom || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes from the OS");
    return bytes;
}

QString Crypto::randomKey() {
    // 16 bytes turn into 32 hex characters.
    return QString::fromLatin1(randomBytes(16).toHex());
}

std::optional<QByteArray> Crypto::hashPassword(const QString& password) {
    const QByteArray text = password.toUtf8();
    // libsodium writes a NUL-terminated text into this fixed buffer; QByteArray(out) stops at that
    // NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, text.constData(), static_cast<unsigned long long>(text.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return QByteArray(out);
}

bool Crypto::verifyPassword(const QString& password, const QByteArray& stored) {
    const QByteArray text = password.toUtf8();
    // Stored texts are kept without a terminator, and libsodium needs one, so a copy gets it.
    const QByteArray terminated = stored + '\0';
    return crypto_pwhash_str_verify(terminated.constData(), text.constData(),
                                    static_cast<unsigned long long>(text.size())) == 0;
}

bool Crypto::needsRehash(const QByteArray& stored) {
    const QByteArray terminated = stored + '\0';
    // 1: other parameters, -1: not an Argon2id text at all; both mean hash again.
    return crypto_pwhash_str_needs_rehash(terminated.constData(),
                                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

QByteArray Crypto::legacyPasswordHash(const QString& password, const QByteArray& salt) {
    const QByteArray text = password.toUtf8();
    QByteArray out(32, '\0');
    // PBKDF2-HMAC-SHA256 over kLegacyIterations (20000) rounds, 32 bytes out; OpenSSL reports
    // success with 1.
    if (PKCS5_PBKDF2_HMAC(text.constData(), static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), kLegacyIterations, EVP_sha256(),
                          static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

QByteArray Crypto::keyDigest(const QString& key) {
    const QByteArray text = key.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    // Unkeyed BLAKE2b at libsodium's default length; a failure throws rather than yielding an
    // empty digest.
    if (crypto_generichash(reinterpret_cast<unsigned char*>(out.data()),
                           static_cast<size_t>(out.size()),
                           reinterpret_cast<const unsigned char*>(text.constData()),
                           static_cast<unsigned long long>(text.size()), nullptr, 0) != 0)
        throw std::runtime_error("key digest failed");
    return out;
}

bool Crypto::equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // Different lengths fail at once; only the contents are compared in constant time.
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}
