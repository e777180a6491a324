#pragma once

#include <httplib.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// cpp-httplib's routing and parsing behind connection handling of our own, so that no client
// can hold the port: one thread gathers request heads (a head must be complete within
// headSeconds, so trickling clients never reach a worker), a bounded pool of workers answers
// complete requests from a bounded queue (503 when it is full), connections are capped per
// peer and in all, a body must keep arriving at bodyBytesPerSecond on average and may not
// exceed maxRequestBytes, and every connection closes after its response.
class HttpFront : public httplib::Server {
  public:
    struct Limits {
        int workers = 8;
        int queue = 64;
        int connectionsPerPeer = 16;
        int connections = 64;
        int headSeconds = 10;
        int readSeconds = 5;
        qint64 bodyBytesPerSecond = 64 << 10;
        qint64 maxRequestBytes = 64 << 10;
    };
    static constexpr int kMaxHeadBytes = 16 << 10;

    explicit HttpFront(Limits limits);
    ~HttpFront() override;

    // Port 0 picks a free port; false when the address cannot be bound.
    bool bindTo(const QString& host, quint16 port);
    quint16 boundPort() const { return port_; }
    void startServing();
    void stopServing();

  private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int fd = -1;
        std::string peer;
        int port = 0;
        std::string head;  // what arrived so far: the head, maybe the body's start
        Clock::time_point deadline;
    };

    void acceptLoop();
    void acceptAll(std::vector<Connection>& pending);
    void dispatch(Connection connection);
    void workLoop();
    void serve(Connection& connection);
    void refuse(Connection& connection, const char* status);
    void finish(Connection& connection, bool linger);

    Limits limits_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    Clock::time_point acceptPausedUntil_{};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Connection> queue_;
    std::unordered_map<std::string, int> perPeer_;
    int open_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};
