#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The slow password work, off the protocol thread: Argon2id on a small pool of its own, so a
// flood of sign-ins waits in this queue while every other request is answered. Results come
// back on the thread that owns the hasher. Each job costs one Argon2id verification or hash
// whatever the number, so timing tells nobody which numbers are registered.
class PasswordHasher : public QObject {
    Q_OBJECT
  public:
    // What an account holds: the Argon2id text, or the older salt and PBKDF2 hash.
    struct Stored {
        QByteArray encoded;
        QByteArray legacySalt;
        QByteArray legacyHash;
    };
    struct Verdict {
        bool matches = false;
        std::optional<QByteArray> replacement;  // the new text, when the stored form is old
    };

    PasswordHasher(int threads, int queueLimit, QObject* parent = nullptr);
    ~PasswordHasher() override;

    // Checks a password against an account, or (no account) against a dummy of the same cost.
    // False, and done is never called, when the queue is full.
    bool verify(const QString& password, std::optional<Stored> stored,
                std::function<void(Verdict)> done);
    // Hashes a new password; done gets nothing when libsodium could not.
    bool hash(const QString& password, std::function<void(std::optional<QByteArray>)> done);

    // Argon2id runs so far (verifications and hashes), for tests that compare work.
    int argonRuns() const { return argonRuns_; }

  private:
    bool enqueue(std::function<void()> job);
    void prepareDummy();
    void verifyDummy(const QString& password);

    QThreadPool pool_;
    int queueLimit_;
    std::atomic<int> queued_{0};
    std::atomic<int> argonRuns_{0};
    std::once_flag dummyOnce_;
    QByteArray dummy_;
};
