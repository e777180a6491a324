/*
 * Serves HTTP on raw POSIX sockets with one acceptor thread and a pool of worker threads. The
 * acceptor accepts connections, admits them against total and per-peer counts, and gathers each
 * request head with poll until the blank line. It refuses heads that grow too long or miss their
 * deadline. Complete heads go through a bounded queue, guarded by mutex_ and signalled by ready_,
 * to workers. Workers serve them through DeadlineStream, which caps the body's bytes and time.
 * finish() closes every connection and releases its counts. bindTo() must succeed before
 * startServing(). stopServing() wakes the acceptor through the wake pipe and the workers through
 * the condition variable.
 */
#include "HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Past deadlines give 0, and far ones give at most 1000 ms, so a poll using it wakes at least once
// a second.
int millisUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
}

// An interrupted poll is retried with the full wait. A timeout or error gives false.
bool waitFor(int fd, short events, int millis) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, millis);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// The socket of one request: what the head gatherer already read comes first; every later
// read waits at most readSeconds and must keep to the body's deadline and byte cap.
class DeadlineStream final : public httplib::Stream {
  public:
    // Bytes already gathered count toward the byte cap and the body deadline from the start.
    DeadlineStream(int fd, std::string peer, int port, std::string prefix,
                   const HttpFront::Limits& limits)
        : fd_(fd),
          peer_(std::move(peer)),
          port_(port),
          buffer_(std::move(prefix)),
          limits_(limits),
          start_(Clock::now()),
          received_(static_cast<qint64>(buffer_.size())) {}

    // Buffered bytes count as readable without polling the socket.
    bool is_readable() const override {
        return offset_ < buffer_.size() || waitFor(fd_, POLLIN, limits_.readSeconds * 1000);
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, limits_.readSeconds * 1000); }

    // A failed fill (cap reached, deadline passed, peer closed or error) gives -1, which ends the
    // read for httplib.
    ssize_t read(char* ptr, size_t size) override {
        if (offset_ >= buffer_.size() && !fill()) return -1;
        const size_t count = std::min(size, buffer_.size() - offset_);
        std::memcpy(ptr, buffer_.data() + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }

    // Partial sends are resumed, and each wait for writability lasts at most readSeconds.
    // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE.
    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            if (!waitFor(fd_, POLLOUT, limits_.readSeconds * 1000)) return -1;
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return -1;
            sent += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(sent);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_;
        port = port_;
    }
    // On any lookup failure the address stays empty and the port 0.
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear();
        port = 0;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
        char host[NI_MAXHOST];
        char service[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                          sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }
    socket_t socket() const override { return fd_; }

  private:
    // The body may take readSeconds plus the time its bytes need at the slowest rate allowed.
    bool fill() {
        // The deadline counts from the stream's creation and grows with the bytes received. With
        // readSeconds 10, bodyBytesPerSecond 1000 and 5000 bytes in, it falls 15 s after start_.
        // bodyBytesPerSecond is a divisor here.
        if (received_ >= limits_.maxRequestBytes) return false;
        const auto deadline =
            start_ + std::chrono::seconds(limits_.readSeconds) +
            std::chrono::milliseconds(received_ * 1000 / limits_.bodyBytesPerSecond);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            // A single wait never exceeds readSeconds, so a silent peer fails within that even
            // while the overall deadline is far off.
            const int wait =
                static_cast<int>(std::min<long long>(left.count(), limits_.readSeconds * 1000));
            if (!waitFor(fd_, POLLIN, wait)) return false;
            char chunk[16 << 10];
            // recv never reads past the cap, so received_ stops exactly at maxRequestBytes.
            const auto room = static_cast<size_t>(
                std::min<qint64>(sizeof chunk, limits_.maxRequestBytes - received_));
            const ssize_t n = ::recv(fd_, chunk, room, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            // The buffer is replaced, not appended to, because read() only calls fill() once
            // everything buffered is consumed.
            buffer_.assign(chunk, static_cast<size_t>(n));
            offset_ = 0;
            received_ += n;
            return true;
        }
    }

    int fd_;
    std::string peer_;
    int port_;
    std::string buffer_;
    size_t offset_ = 0;
    HttpFront::Limits limits_;
    Clock::time_point start_;
    qint64 received_;
};

}  // namespace

HttpFront::HttpFront(Limits limits) : limits_(limits) {}

// Threads are stopped before their descriptors are closed.
HttpFront::~HttpFront() {
    stopServing();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
}

// The host must be a numeric address. Port 0 lets the system choose, and the real port is read
// back with getsockname. The wake pipe is made last, so false at any step leaves serving
// impossible.
bool HttpFront::bindTo(const QString& host, quint16 port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.toStdString().c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    listenFd_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    const bool bound = listenFd_ >= 0 &&
                       ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                       ::bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                       ::listen(listenFd_, 128) == 0;
    ::freeaddrinfo(found);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (!bound || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    port_ =
        ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0;
}

// Each worker shares the queue. Calling this before a successful bindTo() leaves the acceptor
// polling invalid descriptors.
void HttpFront::startServing() {
    acceptor_ = std::thread([this] { acceptLoop(); });
    for (int i = 0; i < limits_.workers; ++i)
        workers_.emplace_back([this] { workLoop(); });
}

void HttpFront::stopServing() {
    // Only the first call proceeds, so an explicit stop followed by the destructor's call is
    // harmless.
    if (stopping_.exchange(true)) return;
    // One byte wakes the acceptor's poll. notify_all then lets idle workers see stopping_, while
    // busy ones finish their request before join returns.
    if (wake_[1] >= 0) [[maybe_unused]]
        const ssize_t n = ::write(wake_[1], "x", 1);
    ready_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    // Queued connections that no worker took are closed here.
    for (Connection& connection : queue_)
        ::close(connection.fd);
    queue_.clear();
}

// Entry 0 of polled is the wake pipe and entry 1 is the listener. A listener of -1 is ignored by
// poll while accepting is paused. Entries from 2 on are the pending connections in order, which
// the index i + 2 below relies on.
void HttpFront::acceptLoop() {
    std::vector<Connection> pending;
    std::vector<pollfd> polled;
    while (!stopping_) {
        polled.assign({{wake_[0], POLLIN, 0}});
        const bool accepting = Clock::now() >= acceptPausedUntil_;
        polled.push_back({accepting ? listenFd_ : -1, POLLIN, 0});
        // The timeout is 1 s while accepting, otherwise the time until the pause ends. It is then
        // shortened to the nearest head deadline.
        int timeout = accepting ? 1000 : millisUntil(acceptPausedUntil_);
        for (const Connection& connection : pending) {
            polled.push_back({connection.fd, POLLIN, 0});
            timeout = std::min(timeout, millisUntil(connection.deadline));
        }
        // Any poll failure other than an interrupt stops accepting for good. The pending
        // connections are closed after the loop.
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
            std::fprintf(stderr, "http: poll failed (%s), no longer accepting\n",
                         std::strerror(errno));
            break;
        }
        if (stopping_) break;
        if (polled[1].revents & POLLIN) acceptAll(pending);
        // Heads: complete ones go to the workers, overlong or overdue ones are closed.
        const auto now = Clock::now();
        std::vector<Connection> waiting;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            Connection& connection = pending[i];
            // Connections accepted during this pass have no polled entry yet, so they get no
            // events until the next round.
            const short events = i + 2 < polled.size() ? polled[i + 2].revents : short(0);
            if (events != 0) {
                char chunk[4096];
                const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
                // A peer that closed (n == 0) or a hard error ends the connection without
                // lingering. EAGAIN and EINTR just skip this read.
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    finish(connection, false);
                    continue;
                }
                if (n > 0) connection.head.append(chunk, static_cast<size_t>(n));
            }
            // Completeness is checked before size, so a head that arrives complete is dispatched
            // even past kMaxHeadBytes. Body bytes after the blank line stay in head and reach
            // DeadlineStream as its prefix.
            if (connection.head.find("\r\n\r\n") != std::string::npos) {
                dispatch(std::move(connection));
            } else if (connection.head.size() > kMaxHeadBytes) {
                refuse(connection, "431 Request Header Fields Too Large");
            } else if (now >= connection.deadline) {
                refuse(connection, "408 Request Timeout");
            } else {
                waiting.push_back(std::move(connection));
            }
        }
        pending = std::move(waiting);
    }
    for (Connection& connection : pending)
        finish(connection, false);
}

// Accepts until the non-blocking listener has nothing left. Running out of descriptors or memory
// pauses accepting for 250 ms.
void HttpFront::acceptAll(std::vector<Connection>& pending) {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of handles: wait for some to be freed instead of spinning on the backlog.
                std::fprintf(stderr, "http: cannot accept (%s), pausing\n", std::strerror(errno));
                acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(250);
            }
            return;
        }
        char host[NI_MAXHOST] = "";
        char service[NI_MAXSERV] = "0";
        ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
        Connection connection{fd,
                              host,
                              std::atoi(service),
                              {},
                              Clock::now() + std::chrono::seconds(limits_.headSeconds)};
        bool admitted = false;
        {
            std::lock_guard lock(mutex_);
            // operator[] creates a zero count for a new peer. That entry is erased again if the
            // peer is refused, so refusals leave no entries.
            int& fromPeer = perPeer_[connection.peer];
            // With connections 100 and connectionsPerPeer 4, a fifth concurrent connection from
            // one address is refused with 503.
            admitted = open_ < limits_.connections && fromPeer < limits_.connectionsPerPeer;
            if (admitted) ++open_, ++fromPeer;
            if (fromPeer == 0) perPeer_.erase(connection.peer);
        }
        if (!admitted) {
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: "
                "0\r\n\r\n";
            // The size leaves out the array's terminating NUL.
            [[maybe_unused]] const ssize_t n = ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        pending.push_back(std::move(connection));
    }
}

// The lock is released before refusing or notifying, so the refusal's linger and the woken worker
// do not wait on mutex_.
void HttpFront::dispatch(Connection connection) {
    std::unique_lock lock(mutex_);
    if (static_cast<int>(queue_.size()) >= limits_.queue) {
        lock.unlock();
        return refuse(connection, "503 Service Unavailable");
    }
    queue_.push_back(std::move(connection));
    lock.unlock();
    ready_.notify_one();
}

void HttpFront::workLoop() {
    for (;;) {
        std::unique_lock lock(mutex_);
        // stopping_ is checked before the queue, so workers leave queued connections for
        // stopServing() to close.
        ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Connection connection = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        serve(connection);
    }
}

void HttpFront::serve(Connection& connection) {
    // The gathered head moves into the stream as its prefix, and only this one request is served
    // on the connection.
    DeadlineStream stream(connection.fd, connection.peer, connection.port,
                          std::move(connection.head), limits_);
    bool closed = false;
    process_request(stream, true, closed, nullptr);
    finish(connection, true);
}

// A fixed empty reply with the given status. Like every other path, it ends through finish(),
// which releases the counts.
void HttpFront::refuse(Connection& connection, const char* status) {
    const std::string reply =
        std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    [[maybe_unused]] const ssize_t n =
        ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    finish(connection, true);
}

// Each call undoes one admission from acceptAll(). Lingering drains up to 256 KiB or 500 ms of
// unread input after shutting the write side.
void HttpFront::finish(Connection& connection, bool linger) {
    if (linger) {
        // Unread request bytes would make the close a reset that can destroy the answer on its
        // way: read a little of what is left before closing.
        ::shutdown(connection.fd, SHUT_WR);
        char sink[16 << 10];
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        for (qint64 drained = 0; drained < (256 << 10);) {
            if (!waitFor(connection.fd, POLLIN, millisUntil(until))) break;
            const ssize_t n = ::recv(connection.fd, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += n;
        }
    }
    ::close(connection.fd);
    std::lock_guard lock(mutex_);
    --open_;
    if (--perPeer_[connection.peer] <= 0) perPeer_.erase(connection.peer);
}
