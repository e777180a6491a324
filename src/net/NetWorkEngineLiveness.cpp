// How the connection notices it is dead and comes back: connect time-out, TCP keep-alive, the
// read watchdog, and the system's reachability reports.
#include <QTcpSocket>
#include <QtDebug>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "net/InvocationManager.h"
#include "net/NetWorkEngine.h"

void NetWorkEngine::followNetworkInformation() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            &NetWorkEngine::networkReachabilityChanged);
}

void NetWorkEngine::networkReachabilityChanged(QNetworkInformation::Reachability reachability) {
    if (reachability != QNetworkInformation::Reachability::Online) return;
    // The 4 s timer goes on; a tick during this attempt is skipped as usual.
    if (clientSocket->state() == QAbstractSocket::UnconnectedState) connectToServer();
}

void NetWorkEngine::armConnectTimeout() {
    MainQueue::shared().cancel(connectDeadline_);
    connectDeadline_ = MainQueue::shared().after(
        kConnectTimeout,
        [this] {
            connectDeadline_ = 0;
            if (isConnected() || clientSocket->state() == QAbstractSocket::UnconnectedState) return;
            qWarning("NetWorkEngine: no connection within %.0f s; trying again", kConnectTimeout);
            dropConnection();
        },
        this);
}

void NetWorkEngine::setKeepAlive() {
    clientSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    // The system's defaults wait two hours before the first probe.
    const int descriptor = static_cast<int>(clientSocket->socketDescriptor());
    if (descriptor < 0) return;
    for (const auto& [option, value] :
         {std::pair{TCP_KEEPIDLE, kKeepAliveIdle}, std::pair{TCP_KEEPINTVL, kKeepAliveInterval},
          std::pair{TCP_KEEPCNT, kKeepAliveProbes}})
        setsockopt(descriptor, IPPROTO_TCP, option, &value, sizeof value);
#endif
}

bool NetWorkEngine::isWaiting() const {
    return isConnected() && (assembler_.inMessage() || invocations_.pendingCount() > 0);
}

void NetWorkEngine::startWaiting() {
    // Only a connection that was idle starts counting now: a new request does not excuse
    // the silence of one that already waits.
    if (watchdog_ != 0 && MainQueue::shared().isScheduled(watchdog_)) return;
    lastProgress_ = MainQueue::shared().now();
    watchdog_ = MainQueue::shared().after(
        kReplyStallTimeout, [this] { checkLiveness(); }, this);
}

void NetWorkEngine::checkLiveness() {
    watchdog_ = 0;
    if (!isWaiting()) return;  // armed again by the next request
    if (!writeDeadlines_.empty()) {
        // Still writing: that has a deadline of its own; silence counts once it is out.
        watchdog_ = MainQueue::shared().after(
            kReplyStallTimeout, [this] { checkLiveness(); }, this);
        return;
    }
    const double limit = assembler_.inMessage() ? kReplyStallTimeout : kAnswerTimeout;
    const double silent = MainQueue::shared().now() - lastProgress_;
    if (silent + 1e-6 < limit) {
        // Looked at again when this limit runs out; bytes read meanwhile move it on.
        watchdog_ = MainQueue::shared().after(
            limit - silent, [this] { checkLiveness(); }, this);
        return;
    }
    qWarning("NetWorkEngine: nothing read for %.0f s while %s; dropping the connection", silent,
             assembler_.inMessage() ? "a reply was under way" : "requests waited");
    dropConnection();
    // The server may well be there: a new connection is tried at once, not in 4 s.
    connectToServer();
}
