/*
 * Serves the length-prefixed wire protocol over TCP: accepted sockets are admitted against
 * connection limits, their bytes gathered per client into an inbox, and each complete frame handed
 * to Operations::handle with a callback that writes the reply. A client has at most one request
 * outstanding: waiting stops serve until the callback runs, and paused stops it while unread reply
 * bytes exceed the limit, until bytesWritten resumes it. admit adds to clients_ and perPeer_, drop
 * removes from both, and a one-second timer runs sweep to close idle and stalled clients.
 */
#include "ProtocolServer.h"

#include <QTcpSocket>
#include <cstdio>
#include <memory>

#include "Operations.h"
#include "wire/Package.h"

namespace {
// Qt reads no further ahead than this for a client we are not reading from.
constexpr qint64 kReadAhead = 64 << 10;
}  // namespace

struct ProtocolServer::Client {
    QString peer;
    QByteArray inbox;
    // Clock value of the last read; sweep closes the client once it is older than idleSeconds.
    qint64 lastHeard = 0;
    qint64 frameBegun = -1;  // when the unfinished frame in the inbox began, -1 for none
    bool waiting = false;    // an answer is being worked on
    bool paused = false;     // too many unread replies
};

ProtocolServer::ProtocolServer(Operations& operations, const ServerLimits& limits, Clock clock,
                               QObject* parent)
    : QObject(parent), operations_(operations), limits_(limits), clock_(std::move(clock)) {
    // One signal may stand for several pending connections, so all of them are taken.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            admit(socket);
    });
    // Out of file handles: accepting stops; try again shortly instead of giving up for good.
    connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        std::fprintf(stderr, "cannot accept: %s\n", qPrintable(server_.errorString()));
        server_.pauseAccepting();
        QTimer::singleShot(250, this, [this] { server_.resumeAccepting(); });
    });
    sweeper_.setInterval(1000);
    connect(&sweeper_, &QTimer::timeout, this, &ProtocolServer::sweep);
    sweeper_.start();
}

ProtocolServer::~ProtocolServer() {
    // Handlers are cut off first: abort would otherwise emit disconnected and call drop, which
    // erases from clients_ during this loop.
    for (auto& [socket, client] : clients_) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool ProtocolServer::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

int ProtocolServer::pausedCount() const {
    int paused = 0;
    for (const auto& [socket, client] : clients_)
        paused += client->paused ? 1 : 0;
    return paused;
}

qint64 ProtocolServer::largestBacklog() const {
    qint64 largest = 0;
    for (const auto& [socket, client] : clients_)
        largest = std::max(largest, socket->bytesToWrite());
    return largest;
}

void ProtocolServer::admit(QTcpSocket* socket) {
    const QString peer = socket->peerAddress().toString();
    // operator[] inserts a zero count for a new peer; the refusal path erases it again so refused
    // peers leave no entry.
    if (static_cast<int>(clients_.size()) >= limits_.connections ||
        perPeer_[peer] >= limits_.connectionsPerPeer) {
        // Logs the first refusal and every hundredth after it, printing the running count: 1, 101,
        // 201.
        if (refusedSinceLog_++ % 100 == 0)
            std::fprintf(stderr, "refusing connections from %s (%d refused)\n", qPrintable(peer),
                         refusedSinceLog_);
        if (perPeer_[peer] == 0) perPeer_.erase(peer);
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++perPeer_[peer];
    auto client = std::make_unique<Client>();
    client->peer = peer;
    client->lastHeard = clock_();
    clients_.emplace(socket, std::move(client));
    socket->setParent(this);
    // A small read buffer leaves the unread bytes of a paused or waiting client in the kernel, so
    // TCP flow control slows the sender.
    socket->setReadBufferSize(kReadAhead);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        const auto it = clients_.find(socket);
        if (it == clients_.end() || !it->second->paused) return;
        // Resumes only once the backlog falls to half the limit: with replyBacklogBytes at 1 MiB,
        // reading stops above 1 MiB and starts again at 512 KiB or less.
        if (socket->bytesToWrite() > limits_.replyBacklogBytes / 2) return;
        it->second->paused = false;
        serve(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket, nullptr); });
}

void ProtocolServer::drop(QTcpSocket* socket, const char* why) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    if (why)
        std::fprintf(stderr, "closing %s:%u: %s\n", qPrintable(it->second->peer),
                     socket->peerPort(), why);
    if (--perPeer_[it->second->peer] <= 0) perPeer_.erase(it->second->peer);
    clients_.erase(it);
    // Cut off before abort so no handler runs for a socket that is no longer a client; deleteLater
    // because drop may run inside one of this socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ProtocolServer::serve(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    Client& client = *it->second;
    // Reads and takes off frames until a request is outstanding, the client is paused, or no whole
    // frame is left and the socket has nothing more.
    while (!client.waiting && !client.paused) {
        if (socket->bytesAvailable() > 0) {
            client.inbox += socket->read(kReadAhead);
            client.lastHeard = clock_();
        }
        const QByteArray& inbox = client.inbox;
        if (inbox.isEmpty()) return;
        // The frame clock starts with its first byte; sweep closes a client whose frame stays
        // unfinished past frameSeconds.
        if (client.frameBegun < 0) client.frameBegun = clock_();
        if (inbox.size() < 4) {
            if (socket->bytesAvailable() == 0) return;
            continue;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(inbox.constData());
        const uint32_t lengthWord = Package::lengthWordOf({bytes, 4});
        // The length word counts the bytes after itself, so it must cover at least the rest of the
        // header and at most kMaxLengthWord; a word of 100 means a 104-byte frame.
        if (lengthWord < Package::kHeaderSize - 4 || lengthWord > kMaxLengthWord)
            return drop(socket, "length word out of range");
        // The magic is checked as soon as eight bytes are in, so a foreign stream is dropped
        // before its claimed length arrives.
        if (inbox.size() >= 8 && Package::lengthWordOf({bytes + 4, 4}) != Package::kMagic)
            return drop(socket, "bad magic number");
        const qsizetype size = static_cast<qsizetype>(lengthWord) + 4;
        if (inbox.size() < size) {
            if (socket->bytesAvailable() == 0) return;
            continue;
        }
        // Copied out first, because bytes points into the inbox that the next line shrinks.
        const std::vector<uint8_t> frame(bytes, bytes + size);
        client.inbox.remove(0, size);
        // Leftover bytes already begin the next frame, so its clock starts now.
        client.frameBegun = client.inbox.isEmpty() ? -1 : clock_();
        client.waiting = true;
        // True while handle is still running: a callback called from inside handle lets this loop
        // go on, one called later queues a fresh serve.
        auto inHandle = std::make_shared<bool>(true);
        operations_.handle(frame, client.peer, [this, socket, inHandle](Operations::Reply reply) {
            const auto found = clients_.find(socket);
            if (found == clients_.end()) return;  // gone meanwhile
            if (!reply) return drop(socket, "request body ends inside a field");
            Client& owner = *found->second;
            socket->write(reinterpret_cast<const char*>(reply->data()),
                          static_cast<qint64>(reply->size()));
            owner.waiting = false;
            if (socket->bytesToWrite() > limits_.replyBacklogBytes) owner.paused = true;
            // An answer that came later goes on with the client's next frames.
            if (!*inHandle)
                QMetaObject::invokeMethod(
                    this, [this, socket] { serve(socket); }, Qt::QueuedConnection);
        });
        *inHandle = false;
        // The callback may have dropped the client during handle, leaving client dangling.
        if (clients_.find(socket) == clients_.end()) return;
    }
}

void ProtocolServer::sweep() {
    const qint64 now = clock_();
    // Collected first and dropped afterwards, since drop erases from clients_ and would break this
    // loop's iterator.
    std::vector<std::pair<QTcpSocket*, const char*>> closing;
    for (const auto& [socket, client] : clients_) {
        if (now - client->lastHeard > limits_.idleSeconds)
            closing.emplace_back(socket, "idle");
        else if (client->frameBegun >= 0 && now - client->frameBegun > limits_.frameSeconds)
            closing.emplace_back(socket, "frame not finished in time");
    }
    for (const auto& [socket, why] : closing)
        drop(socket, why);
}
