#pragma once

#include <cstdint>
#include <optional>

#include "wire/Package.h"

// A client of the protocol on a blocking loopback socket, for threads of their own (the
// server's event loop keeps turning elsewhere): sends a frame and reads one whole reply.
class BlockingClient {
  public:
    explicit BlockingClient(uint16_t port);
    ~BlockingClient();
    BlockingClient(const BlockingClient&) = delete;
    BlockingClient& operator=(const BlockingClient&) = delete;

    bool ok() const { return ok_; }
    // The next reply after sending the request; nothing when the connection failed or closed.
    std::optional<Package> call(Package& request);

  private:
    bool readExactly(uint8_t* into, std::size_t count);

    int fd_ = -1;
    bool ok_ = false;
};
