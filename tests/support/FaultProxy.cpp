/*
 * Relays TCP between a test client and an upstream server on loopback, applying a per-direction
 * fault to each chunk it reads. accept pairs each incoming socket with a new upstream socket in a
 * Link. readyRead on either side feeds forward, which meters bytes against any faultAfter budget,
 * then writes, holds, drops, splits or schedules them. Client bytes that arrive before the
 * upstream connects wait in early. Fault settings live in two Direction records shared by all
 * links, so a fault hits every connection in that direction at once.
 */
#include "support/FaultProxy.h"

#include <QHostAddress>
#include <QTimer>

#include "core/MainQueue.h"
#include "support/Wait.h"

FaultProxy::FaultProxy(quint16 upstreamPort) : upstreamPort_(upstreamPort) {
    // Port 0 lets the system choose; port_ keeps the choice so comeBack can listen on the same
    // port.
    listener_.listen(QHostAddress::LocalHost, 0);
    port_ = listener_.serverPort();
    connect(&listener_, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

FaultProxy::~FaultProxy() {
    // The sockets are children, so they are destroyed after links_. Dropping this proxy's slots
    // first stops their signals from reaching lambdas that use freed links.
    for (const auto& link : links_) {
        if (link->client) link->client->disconnect(this);
        if (link->server) link->server->disconnect(this);
    }
}

void FaultProxy::accept() {
    // Drains every pending connection, because one newConnection signal may stand for several.
    while (QTcpSocket* client = listener_.nextPendingConnection()) {
        ++accepted_;
        // Each Link is allocated on the heap, so the raw pointer the lambdas capture stays valid
        // as links_ grows; links are never erased here.
        auto owned = std::make_unique<Link>();
        Link* link = owned.get();
        links_.push_back(std::move(owned));
        link->client = client;
        client->setParent(this);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* server = new QTcpSocket(this);
        link->server = server;
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            if (link->client) forward(*link, Way::ToServer, link->client->readAll());
        });
        connect(server, &QTcpSocket::readyRead, this, [this, link] {
            if (link->server) forward(*link, Way::ToClient, link->server->readAll());
        });
        connect(server, &QTcpSocket::connected, this, [this, link] {
            link->server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Sends and empties early now that the server side is connected, keeping the client's
            // bytes in order.
            const QByteArray early = std::exchange(link->early, {});
            if (!early.isEmpty()) write(*link, Way::ToServer, early);
        });
        // Either side closing closes the other, after what it sent has been passed on.
        connect(client, &QTcpSocket::disconnected, this, [this, link] { closeLink(*link); });
        connect(server, &QTcpSocket::disconnected, this, [this, link] {
            // Passes on what the server sent before closing, then flushes the client before
            // closeLink aborts it.
            if (link->server) forward(*link, Way::ToClient, link->server->readAll());
            if (link->client) link->client->flush();
            closeLink(*link);
        });
        connect(server, &QTcpSocket::errorOccurred, this, [this, link] {
            // Only errors that leave the socket unconnected, such as a refused upstream, close the
            // link.
            if (link->server && link->server->state() == QAbstractSocket::UnconnectedState)
                closeLink(*link);
        });
        server->connectToHost(QHostAddress::LocalHost, upstreamPort_);
    }
}

void FaultProxy::setFault(Way way, Fault fault, double delaySeconds, int splitBytes) {
    Direction& direction = state(way);
    direction.fault = fault;
    direction.delay = delaySeconds;
    // split is kept at least 1 so the modulo in writePiece never divides by zero. Resetting budget
    // cancels any pending faultAfter.
    direction.split = std::max(1, splitBytes);
    direction.budget = -1;
    if (fault == Fault::None) release(way);
}

void FaultProxy::faultAfter(Way way, qint64 bytes, Fault fault) {
    Direction& direction = state(way);
    // Example: faultAfter(ToClient, 10, BlackHole) and then a 25-byte chunk passes 10 bytes and
    // drops 15. A budget of 0 applies the fault from the next byte.
    direction.fault = Fault::None;
    direction.budget = bytes;
    direction.pending = fault;
}

void FaultProxy::release(Way way) {
    for (const auto& link : links_) {
        const QByteArray held = std::exchange(link->held[static_cast<int>(way)], {});
        if (!held.isEmpty()) write(*link, way, held);
    }
}

void FaultProxy::forward(Link& link, Way way, QByteArray bytes) {
    Direction& direction = state(way);
    // Counts every incoming byte, including those later dropped or held.
    direction.received += bytes.size();
    while (!bytes.isEmpty()) {
        Fault fault = direction.fault;
        QByteArray piece = bytes;
        if (direction.budget >= 0) {
            piece = bytes.left(direction.budget);
            direction.budget -= piece.size();
            fault = Fault::None;
            if (direction.budget == 0) {
                direction.budget = -1;
                direction.fault = direction.pending;
            }
            // An empty piece comes only from a zero budget; the next turn of the loop applies the
            // newly installed fault.
            if (piece.isEmpty()) continue;
        }
        bytes.remove(0, piece.size());
        switch (fault) {
            case Fault::None:
                write(link, way, piece);
                break;
            case Fault::Stall:
                link.held[static_cast<int>(way)] += piece;
                break;
            case Fault::BlackHole:
                break;
            case Fault::Split: {
                QByteArray& queue = link.pieces[static_cast<int>(way)];
                // Only an idle queue starts writePiece; a queue already draining takes the new
                // bytes on its next timer turn.
                const bool idle = queue.isEmpty();
                queue += piece;
                if (idle) writePiece(&link, way);
                break;
            }
            case Fault::Delay: {
                QPointer<QTcpSocket> target = way == Way::ToServer ? link.server : link.client;
                MainQueue::shared().after(
                    direction.delay,
                    [this, target, piece, way] {
                        if (!target) return;
                        target->write(piece);
                        state(way).passed += piece.size();
                    },
                    this);
                break;
            }
        }
    }
}

void FaultProxy::write(Link& link, Way way, const QByteArray& bytes) {
    // A null server falls through to the target check below.
    if (way == Way::ToServer && link.server &&
        link.server->state() != QAbstractSocket::ConnectedState) {
        link.early += bytes;
        return;
    }
    QTcpSocket* target = way == Way::ToServer ? link.server : link.client;
    if (!target) return;
    target->write(bytes);
    state(way).passed += bytes.size();
}

void FaultProxy::writePiece(Link* link, Way way) {
    QByteArray& queue = link->pieces[static_cast<int>(way)];
    QTcpSocket* target = way == Way::ToServer ? link->server : link->client;
    if (!target || queue.isEmpty()) {
        queue.clear();
        return;
    }
    // 1 to `split` bytes now, the rest on a later turn of the event loop.
    const qsizetype size = std::min<qsizetype>(queue.size(), 1 + queue.size() % state(way).split);
    target->write(queue.left(size));
    target->flush();
    state(way).passed += size;
    queue.remove(0, size);
    // After closeLink the side is null, so a pending timer clears the queue and stops.
    if (!queue.isEmpty()) QTimer::singleShot(1, this, [this, link, way] { writePiece(link, way); });
}

void FaultProxy::inject(Way way, const QByteArray& bytes) {
    for (const auto& link : links_) {
        // Writes straight to the socket, bypassing faults, early and the counters.
        QTcpSocket* target = way == Way::ToServer ? link->server : link->client;
        if (target && target->state() == QAbstractSocket::ConnectedState) {
            target->write(bytes);
            target->flush();
        }
    }
}

void FaultProxy::closeLink(Link& link) {
    // Clearing the QPointer first makes every handler's side check ignore the link from then on.
    for (QPointer<QTcpSocket>* side : {&link.client, &link.server}) {
        if (!*side) continue;
        QTcpSocket* socket = side->data();
        *side = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Held, split and early bytes are dropped with the link.
    for (int way = 0; way < 2; ++way) {
        link.held[way].clear();
        link.pieces[way].clear();
    }
    link.early.clear();
}

void FaultProxy::cut() {
    for (const auto& link : links_)
        closeLink(*link);
}

void FaultProxy::goDown() {
    listener_.close();
    cut();
}

bool FaultProxy::comeBack() {
    // Already listening counts as success; otherwise it listens again on the saved port.
    return listener_.isListening() || listener_.listen(QHostAddress::LocalHost, port_);
}

int FaultProxy::openConnections() const {
    int open = 0;
    for (const auto& link : links_)
        if (link->client && link->client->state() == QAbstractSocket::ConnectedState) ++open;
    return open;
}

bool FaultProxy::waitForConnections(int count) {
    // accepted_ counts every connection ever accepted, closed ones included.
    return waitUntil([this, count] { return accepted_ >= count; });
}
