/*
 * Runs Argon2id work on a private thread pool and posts each result back to the hasher's own
 * thread with a queued invocation. A counter caps the jobs waiting or just started, and when an
 * account is unknown or a legacy hash does not match, a dummy hash is verified so such jobs still
 * cost an Argon2id run.
 */
#include "PasswordHasher.h"

#include <cstdio>

#include "Crypto.h"

PasswordHasher::PasswordHasher(int threads, int queueLimit, QObject* parent)
    : QObject(parent), queueLimit_(queueLimit) {
    pool_.setMaxThreadCount(threads);
    // The dummy for unknown numbers is made before anyone asks, off this thread.
    pool_.start([this] { prepareDummy(); });
}

PasswordHasher::~PasswordHasher() {
    // Jobs not yet started are dropped, so their done callbacks never run; running jobs finish
    // before the members they touch are destroyed.
    pool_.clear();
    pool_.waitForDone();
}

bool PasswordHasher::enqueue(std::function<void()> job) {
    // fetch_add returns the count before this job: with a limit of 4 and 4 queued, the fifth sees
    // 4, takes its increment back and is refused.
    if (queued_.fetch_add(1) >= queueLimit_) {
        --queued_;
        std::fprintf(stderr, "password queue full: request refused\n");
        return false;
    }
    pool_.start([this, job = std::move(job)] {
        --queued_;
        job();
    });
    return true;
}

void PasswordHasher::prepareDummy() {
    // The constructor's pool job and the first verifyDummy can race here; call_once builds the
    // dummy once and holds the other caller until it exists. A failed hash leaves it empty.
    std::call_once(dummyOnce_, [this] {
        dummy_ = Crypto::hashPassword(QStringLiteral("no such account")).value_or(QByteArray());
    });
}

void PasswordHasher::verifyDummy(const QString& password) {
    prepareDummy();
    ++argonRuns_;
    [[maybe_unused]] const bool same = Crypto::verifyPassword(password, dummy_);
}

bool PasswordHasher::verify(const QString& password, std::optional<Stored> stored,
                            std::function<void(Verdict)> done) {
    return enqueue([this, password, stored = std::move(stored), done = std::move(done)] {
        Verdict verdict;
        if (!stored) {
            verifyDummy(password);
        } else if (!stored->encoded.isEmpty()) {
            ++argonRuns_;
            verdict.matches = Crypto::verifyPassword(password, stored->encoded);
            if (verdict.matches && Crypto::needsRehash(stored->encoded)) {
                ++argonRuns_;
                verdict.replacement = Crypto::hashPassword(password);
            }
        } else {
            const QByteArray legacy = Crypto::legacyPasswordHash(password, stored->legacySalt);
            verdict.matches =
                !legacy.isEmpty() && Crypto::equalInConstantTime(legacy, stored->legacyHash);
            if (verdict.matches) {
                ++argonRuns_;
                verdict.replacement = Crypto::hashPassword(password);
            } else {
                verifyDummy(password);
            }
        }
        QMetaObject::invokeMethod(
            this, [done, verdict] { done(verdict); }, Qt::QueuedConnection);
    });
}

bool PasswordHasher::hash(const QString& password,
                          std::function<void(std::optional<QByteArray>)> done) {
    return enqueue([this, password, done = std::move(done)] {
        ++argonRuns_;
        std::optional<QByteArray> encoded = Crypto::hashPassword(password);
        QMetaObject::invokeMethod(
            this, [done, encoded] { done(encoded); }, Qt::QueuedConnection);
    });
}
