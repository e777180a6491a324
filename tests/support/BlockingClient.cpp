/*
 * Implements a blocking loopback client for worker threads. The constructor connects and turns off
 * Nagle's delay. call sends a whole frame, then reads the four-byte length word and that many
 * bytes after it. readExactly loops over recv until the count is met.
 */
#include "BlockingClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

BlockingClient::BlockingClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // ok_ is set only when the connect succeeds; TCP_NODELAY is still applied either way.
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

BlockingClient::~BlockingClient() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<Package> BlockingClient::call(Package& request) {
    if (!ok_) return std::nullopt;
    const std::vector<uint8_t>& bytes = request.getData();
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A short send
    // counts as a failure and is not retried.
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        return std::nullopt;
    std::vector<uint8_t> reply(4);
    if (!readExactly(reply.data(), 4)) return std::nullopt;
    const uint32_t length = Package::lengthWordOf({reply.data(), 4});
    // Widening to size_t before adding 4 keeps a large length word from wrapping.
    reply.resize(std::size_t{length} + 4);
    if (!readExactly(reply.data() + 4, length)) return std::nullopt;
    return Package(std::move(reply));
}

bool BlockingClient::readExactly(uint8_t* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::recv(fd_, into, count, 0);
        // 0 means the peer closed and a negative value means an error; either one ends the read.
        if (got <= 0) return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}
