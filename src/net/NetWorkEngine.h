#pragma once

#include <QAbstractSocket>
#include <QNetworkInformation>
#include <QObject>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

#include "core/MainQueue.h"
#include "core/ServerConfig.h"
#include "net/Invocation.h"
#include "net/ReplyAssembler.h"

class InvocationManager;
class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

// The client's two channels to the server: the long-lived TCP connection that carries
// requests and replies (reconnecting by itself every 4 s while down, and at once when the
// system reports the network back), and HTTP uploads. A connection that stops answering
// while requests wait is dropped like a lost one.
class NetWorkEngine : public QObject {
    Q_OBJECT
  public:
    using UploadSuccess = std::function<void(QNetworkReply* operation, const QVariant& json)>;
    using UploadFailure = std::function<void(QNetworkReply* operation, const QString& error)>;

    static constexpr double kReconnectInterval = 4.0;
    static constexpr double kWriteTimeout = 30.0;
    static constexpr double kUploadTimeout = 60.0;
    static constexpr qint64 kReadChunk = 64 * 1024;
    // A reply that has begun and then sends no byte for this long is dead.
    static constexpr double kReplyStallTimeout = 10.0;
    // The longest any screen waits for an answer (sign-in, address-book upload): a connection
    // that sends nothing for this long while requests wait is dead.
    static constexpr double kAnswerTimeout = 15.0;
    // An attempt the network neither accepts nor refuses is given up after this.
    static constexpr double kConnectTimeout = 10.0;
    // TCP keep-alive on an idle connection: first probe, interval, probes before giving up.
    static constexpr int kKeepAliveIdle = 30;
    static constexpr int kKeepAliveInterval = 10;
    static constexpr int kKeepAliveProbes = 3;

    static NetWorkEngine& shareInstance();
    NetWorkEngine(const ServerConfig& config, InvocationManager& invocations,
                  QObject* parent = nullptr);
    ~NetWorkEngine() override;

    void connectToServer();
    // Writes the request and registers its callback; while a connection attempt is under way
    // the request waits for it. True when the request will end through its callback (once).
    // While disconnected (or without a package) nothing is written, the callback is never
    // called and the answer is false. With an owner, the callback is dropped once the owner
    // is destroyed, as the clock drops a timer's.
    bool sendData(Package* package, CompletionBlock block, const QObject* owner = nullptr);
    void reconnect();
    // Multipart upload: text parts, then the file part "file.png" of type "image/png".
    void postWithData(const QString& url, const QByteArray& data, const QString& dataKey,
                      const QVariantMap& parameters, UploadSuccess success, UploadFailure failure);

    bool isConnected() const;
    // The system's network reachability changed: back online means try at once.
    void networkReachabilityChanged(QNetworkInformation::Reachability reachability);
    // A timer the clock has dropped (a test switching to a fresh manual clock) is not running.
    bool hasReconnectionTimer() const {
        return timer != 0 && MainQueue::shared().isScheduled(timer);
    }
    const ServerConfig& config() const { return config_; }
    QTcpSocket* socket() const { return clientSocket; }

  private:
    void onStateChanged(QAbstractSocket::SocketState state);
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void connectionLost();
    void dropConnection();
    void writeRequest(const std::vector<uint8_t>& bytes);
    // Liveness (NetWorkEngineLiveness.cpp).
    void followNetworkInformation();
    void armConnectTimeout();
    void setKeepAlive();
    void startWaiting();
    void checkLiveness();
    bool isWaiting() const;

    struct WriteDeadline {
        qint64 end;  // bytes written by the time this request is out
        MainQueue::TimerId timer;
    };

    ServerConfig config_;
    InvocationManager& invocations_;
    QTcpSocket* clientSocket;
    QNetworkAccessManager* server;
    MainQueue::TimerId timer = 0;
    ReplyAssembler assembler_;
    std::vector<uint8_t> readBuffer_;
    std::deque<WriteDeadline> writeDeadlines_;
    // Requests written while the connection attempt was under way, sent once it succeeds.
    std::vector<std::vector<uint8_t>> waitingForConnection_;
    MainQueue::TimerId connectDeadline_ = 0;
    MainQueue::TimerId watchdog_ = 0;
    double lastProgress_ = 0;  // the clock's time of the last byte read, or when waiting began
    qint64 bytesQueued_ = 0;
    qint64 bytesWritten_ = 0;
    QAbstractSocket::SocketState lastState_ = QAbstractSocket::UnconnectedState;
    bool reading_ = false;
    bool lostWhileReading_ = false;
};
