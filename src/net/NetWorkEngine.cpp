/*
 * Runs the TCP side of the engine: connecting, retrying on a repeating clock timer, writing
 * requests, and feeding read bytes to the reply assembler. sendData registers the callback with
 * the invocation manager, then either writes at once or queues the bytes until the connect attempt
 * ends. onStateChanged sends that queue once connected; on any fall back to unconnected it clears
 * every deadline, fails pending requests and starts the retry timer. Each write gets a deadline
 * that byte counting cancels, which then starts the answer watchdog. Every clock timer uses this
 * engine as its context.
 */
#include "net/NetWorkEngine.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpSocket>
#include <QtDebug>

#include "core/NotificationCenter.h"
#include "net/InvocationManager.h"

NetWorkEngine& NetWorkEngine::shareInstance() {
    // The lambda runs once; the engine is heap-allocated and never deleted, and the reachability
    // hook is made only here.
    static auto* instance = [] {
        auto* engine =
            new NetWorkEngine(ServerConfig::current(), InvocationManager::shareInstance());
        engine->followNetworkInformation();
        return engine;
    }();
    return *instance;
}

NetWorkEngine::NetWorkEngine(const ServerConfig& config, InvocationManager& invocations,
                             QObject* parent)
    : QObject(parent),
      config_(config),
      invocations_(invocations),
      clientSocket(new QTcpSocket(this)),
      server(new QNetworkAccessManager(this)),
      assembler_(invocations) {
    connect(clientSocket, &QAbstractSocket::stateChanged, this, &NetWorkEngine::onStateChanged);
    connect(clientSocket, &QIODevice::readyRead, this, &NetWorkEngine::onReadyRead);
    connect(clientSocket, &QIODevice::bytesWritten, this, &NetWorkEngine::onBytesWritten);
}

NetWorkEngine::~NetWorkEngine() {
    // Detached first so the socket, destroyed later as a child object, calls none of this object's
    // slots.
    clientSocket->disconnect(this);
    MainQueue::shared().cancel(timer);
    MainQueue::shared().cancel(connectDeadline_);
    MainQueue::shared().cancel(watchdog_);
    for (const WriteDeadline& deadline : writeDeadlines_)
        MainQueue::shared().cancel(deadline.timer);
}

bool NetWorkEngine::isConnected() const {
    return clientSocket->state() == QAbstractSocket::ConnectedState;
}

void NetWorkEngine::connectToServer() {
    // No connect time-out: a tick that comes while an attempt is still under way is skipped.
    if (clientSocket->state() != QAbstractSocket::UnconnectedState) return;
    clientSocket->connectToHost(config_.host, config_.tcpPort);
    armConnectTimeout();
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("ConnectingServer"),
                                                             true);
}

void NetWorkEngine::reconnect() {
    // Repeated losses reuse the one running timer instead of stacking new ones.
    if (hasReconnectionTimer()) return;
    // Ticks while an attempt is under way do nothing in connectToServer; onStateChanged cancels
    // the timer once connected.
    timer = MainQueue::shared().every(
        kReconnectInterval, [this] { connectToServer(); }, this);
}

bool NetWorkEngine::sendData(Package* package, CompletionBlock block, const QObject* owner) {
    if (package == nullptr) return false;
    const QAbstractSocket::SocketState state = clientSocket->state();
    const bool connecting =
        state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
    // Unconnected, Bound, Closing and other states give false before the callback is registered,
    // so it never runs.
    if (state != QAbstractSocket::ConnectedState && !connecting) return false;
    if (owner != nullptr && block) {
        // The reply is still consumed, but the inner callback is skipped once the owner is gone.
        block = [guard = QPointer<const QObject>(owner), inner = std::move(block)](int flag,
                                                                                   Package& reply) {
            if (guard) inner(flag, reply);
        };
    }
    const std::vector<uint8_t>& bytes = package->getData();
    // Registered first: a connection lost before the write ends the request all the same.
    invocations_.parseBlock(std::move(block), package->packgeSequnce());
    if (connecting) {
        waitingForConnection_.push_back(bytes);
    } else {
        writeRequest(bytes);
    }
    return true;
}

void NetWorkEngine::writeRequest(const std::vector<uint8_t>& bytes) {
    // One write per request: with low delay on, the header never goes out apart from its body.
    clientSocket->write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qint64>(bytes.size()));
    // bytesQueued_ is the running end offset of everything written. Requests of 100 and 50 bytes
    // get ends 100 and 150, so 120 bytes written clears only the first deadline.
    bytesQueued_ += static_cast<qint64>(bytes.size());
    // Firing aborts the socket, which goes through onStateChanged like any other loss.
    const MainQueue::TimerId deadline = MainQueue::shared().after(
        kWriteTimeout,
        [this] {
            qWarning("NetWorkEngine: a request was not written within %.0f s", kWriteTimeout);
            dropConnection();
        },
        this);
    writeDeadlines_.push_back({bytesQueued_, deadline});
}

void NetWorkEngine::onBytesWritten(qint64 bytes) {
    bytesWritten_ += bytes;
    bool written = false;
    // Deadlines are in write order, so only the front ones can be complete.
    while (!writeDeadlines_.empty() && writeDeadlines_.front().end <= bytesWritten_) {
        MainQueue::shared().cancel(writeDeadlines_.front().timer);
        writeDeadlines_.pop_front();
        written = true;
    }
    // The wait for an answer starts once the request is out.
    if (written) startWaiting();
}

void NetWorkEngine::onStateChanged(QAbstractSocket::SocketState state) {
    // The signal carries only the new state; the loss branch needs the old one so it acts only on
    // a fall from another state.
    const QAbstractSocket::SocketState previous = lastState_;
    lastState_ = state;
    if (state == QAbstractSocket::ConnectedState) {
        clientSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        setKeepAlive();
        MainQueue::shared().cancel(timer);
        timer = 0;
        MainQueue::shared().cancel(connectDeadline_);
        connectDeadline_ = 0;
        // The member is emptied explicitly after the move, since a moved-from vector's contents
        // are unspecified.
        const std::vector<std::vector<uint8_t>> waiting = std::move(waitingForConnection_);
        waitingForConnection_.clear();
        for (const std::vector<uint8_t>& bytes : waiting)
            writeRequest(bytes);
    } else if (state == QAbstractSocket::UnconnectedState &&
               previous != QAbstractSocket::UnconnectedState) {
        // A failed attempt counts as a disconnection too.
        connectionLost();
        reconnect();
    }
}

// The byte counters restart at zero so the next connection's deadlines line up with its own
// bytesWritten counts.
void NetWorkEngine::connectionLost() {
    for (const WriteDeadline& deadline : writeDeadlines_)
        MainQueue::shared().cancel(deadline.timer);
    writeDeadlines_.clear();
    waitingForConnection_.clear();
    MainQueue::shared().cancel(connectDeadline_);
    connectDeadline_ = 0;
    MainQueue::shared().cancel(watchdog_);
    watchdog_ = 0;
    bytesQueued_ = bytesWritten_ = 0;
    // Inside onReadyRead's loop the assembler is still in use; onReadyRead does the reset and
    // failAll after the loop.
    if (reading_) {
        lostWhileReading_ = true;  // finished once the read in progress unwinds
        return;
    }
    // Nothing waits forever and no stale bytes continue a message on the next connection.
    assembler_.reset();
    invocations_.failAll();
}

void NetWorkEngine::onReadyRead() {
    reading_ = true;
    bool protocolError = false;
    // Checked each round because handling a chunk can end the connection.
    while (isConnected() && clientSocket->bytesAvailable() > 0) {
        readBuffer_.resize(kReadChunk);
        const qint64 count =
            clientSocket->read(reinterpret_cast<char*>(readBuffer_.data()), kReadChunk);
        if (count <= 0) break;
        // Every chunk read moves the watchdog's silence measure forward.
        lastProgress_ = MainQueue::shared().now();
        if (!assembler_.didReadData({readBuffer_.data(), static_cast<std::size_t>(count)})) {
            protocolError = true;
            break;
        }
    }
    reading_ = false;
    if (protocolError) {
        qWarning("NetWorkEngine: malformed reply frame; dropping the connection");
        // reading_ is already false here, so the resulting loss resets the assembler directly.
        dropConnection();
    }
    if (lostWhileReading_) {
        lostWhileReading_ = false;
        assembler_.reset();
        invocations_.failAll();
    }
}

// abort closes at once and discards unwritten data; the state change then runs connectionLost and
// reconnect.
void NetWorkEngine::dropConnection() {
    clientSocket->abort();
}
