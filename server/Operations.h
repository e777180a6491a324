#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Accounts;
class Secrets;

// Reads one request frame, runs the operation and writes the reply frame (same protocol id
// and sequence number). No reply for a malformed frame: the connection is to be closed.
// Every request runs inside a guard: a failing database or random source answers that request
// with ResultCode::ServerFault (logged) and nothing else is disturbed.
class Operations {
  public:
    using Reply = std::optional<std::vector<uint8_t>>;
    // Called exactly once: at once, or later on this thread for the password operations.
    using Done = std::function<void(Reply)>;
    // The app refuses replies larger than this.
    static constexpr uint32_t kMaxReplyLengthWord = 16u << 20;

    Operations(Accounts& accounts, Secrets& secrets) : accounts_(accounts), secrets_(secrets) {}

    void handle(const std::vector<uint8_t>& frame, const QString& peer, Done done);

  private:
    // The reply, or nothing when it will come through done.
    std::optional<Reply> dispatch(const std::vector<uint8_t>& frame, const QString& peer,
                                  const Done& done);

    Accounts& accounts_;
    Secrets& secrets_;
};
