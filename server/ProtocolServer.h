#pragma once

#include <QHash>  // std::hash of QString
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>
#include <unordered_map>

#include "ServerLimits.h"

class Operations;
class QTcpSocket;

// The wire protocol on TCP: frames are read from each client and answered in order, each
// reply in one write. A malformed frame closes that client's connection and nothing else.
// Limits: connections per peer and in all; a connection idle for idleSeconds, or with a frame
// begun and not finished within frameSeconds, is closed; a client whose unread replies pass
// replyBacklogBytes is not read from until it has read them; while one of its requests waits
// for the password workers, its next requests wait.
class ProtocolServer : public QObject {
    Q_OBJECT
  public:
    using Clock = std::function<qint64()>;
    static constexpr uint32_t kMaxLengthWord = 1u << 20;

    ProtocolServer(Operations& operations, const ServerLimits& limits, Clock clock,
                   QObject* parent = nullptr);
    ~ProtocolServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }
    int connectionCount() const { return static_cast<int>(clients_.size()); }
    // Clients not read from because their replies wait unread.
    int pausedCount() const;
    // The largest amount of reply bytes waiting for one client.
    qint64 largestBacklog() const;
    // Closes idle and stalled connections; runs every second on its own.
    void sweep();

  private:
    struct Client;
    void admit(QTcpSocket* socket);
    void serve(QTcpSocket* socket);
    void drop(QTcpSocket* socket, const char* why);

    Operations& operations_;
    ServerLimits limits_;
    Clock clock_;
    QTcpServer server_;
    QTimer sweeper_;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Client>> clients_;
    std::unordered_map<QString, int> perPeer_;
    int refusedSinceLog_ = 0;
};
