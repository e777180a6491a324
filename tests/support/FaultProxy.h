#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <memory>
#include <vector>

// A man in the middle on 127.0.0.1, between the real client and a real server: it passes the
// stream on, or stalls, black-holes, splits or delays it, either way, cuts connections, and
// can go down (connections refused) and come back on the same port. Delays run on the clock.
class FaultProxy : public QObject {
    Q_OBJECT
  public:
    enum class Way { ToServer, ToClient };
    enum class Fault {
        None,       // bytes pass at once
        Stall,      // bytes are held, and pass once the fault is lifted
        BlackHole,  // bytes are read and dropped
        Split,      // bytes pass in pieces of 1 to splitBytes, each written on its own
        Delay,      // bytes pass delaySeconds later on the clock
    };

    explicit FaultProxy(quint16 upstreamPort = 0);
    ~FaultProxy() override;

    quint16 port() const { return port_; }
    void setUpstreamPort(quint16 port) { upstreamPort_ = port; }

    void setFault(Way way, Fault fault, double delaySeconds = 0, int splitBytes = 7);
    // Lets that many more bytes pass that way, then applies the fault: a reply cut in half.
    void faultAfter(Way way, qint64 bytes, Fault fault);
    // Writes the bytes to that side of every connection, as if the other side had sent them.
    void inject(Way way, const QByteArray& bytes);
    // Closes every connection now (both sides).
    void cut();
    // Cuts and refuses new connections until comeBack().
    void goDown();
    bool comeBack();

    int connections() const { return accepted_; }
    int openConnections() const;
    bool waitForConnections(int count);
    // Bytes passed on that way so far, and bytes that came in to be passed (or not).
    qint64 passed(Way way) const { return state(way).passed; }
    qint64 received(Way way) const { return state(way).received; }

  private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray held[2];
        QByteArray pieces[2];  // split bytes not written yet, in order
        QByteArray early;      // from the client before the server side connected
    };
    struct Direction {
        Fault fault = Fault::None;
        double delay = 0;
        int split = 7;
        qint64 budget = -1;  // bytes still passing before `pending` applies; -1: none
        Fault pending = Fault::None;
        qint64 passed = 0;
        qint64 received = 0;
    };

    void accept();
    void forward(Link& link, Way way, QByteArray bytes);
    void write(Link& link, Way way, const QByteArray& bytes);
    void writePiece(Link* link, Way way);
    void release(Way way);
    void closeLink(Link& link);
    Direction& state(Way way) { return directions_[static_cast<int>(way)]; }
    const Direction& state(Way way) const { return directions_[static_cast<int>(way)]; }

    QTcpServer listener_;
    quint16 port_ = 0;
    quint16 upstreamPort_;
    std::array<Direction, 2> directions_;
    std::vector<std::unique_ptr<Link>> links_;
    int accepted_ = 0;
};
