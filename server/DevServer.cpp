/*
 * Assembles the development server from its parts and owns them all. start() builds them in
 * dependency order, because each later part holds references to earlier ones: the database, then
 * sessions, accounts, secrets, uploads and operations. Then it starts the TCP protocol listener
 * and the HTTP services, and seeds the demo world last. Each step that fails writes a message
 * through the error pointer and returns false, leaving the parts already built in place. The port
 * getters read the live listeners, so they give 0 until those exist.
 */
#include "DevServer.h"

#include <SQLiteCpp/Exception.h>

#include <QDateTime>
#include <QDir>
#include <QHostAddress>

#include "Accounts.h"
#include "Crypto.h"
#include "DemoWorld.h"
#include "HttpServices.h"
#include "Operations.h"
#include "PasswordHasher.h"
#include "ProtocolServer.h"
#include "SecretPage.h"
#include "Secrets.h"
#include "ServerDatabase.h"
#include "Sessions.h"
#include "Uploads.h"

DevServer::DevServer(ServerOptions options, Clock clock, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(std::move(clock)) {
    // Without a supplied clock, time is wall-clock seconds since the epoch.
    if (!clock_) clock_ = [] { return QDateTime::currentSecsSinceEpoch(); };
}

DevServer::~DevServer() {
    // The remaining parts are released after this, in reverse order of their declaration.
    stop();
}

quint16 DevServer::tcpPort() const {
    // Gives 0 before start() has built the listener and again after stop() has reset it.
    return protocol_ ? protocol_->port() : 0;
}
quint16 DevServer::httpPort() const {
    return http_ ? http_->httpPort() : 0;
}
quint16 DevServer::webPort() const {
    return http_ ? http_->webPort() : 0;
}

QString DevServer::httpBase() const {
    QString base = QStringLiteral("http://") + options_.host;
    if (httpPort() != 80) base += ':' + QString::number(httpPort());
    return base;
}

// With ports 5000, 8080 and 8081 this reads "ready tcp=5000 http=8080 web=8081".
QString DevServer::readyLine() const {
    return QStringLiteral("ready tcp=%1 http=%2 web=%3")
        .arg(tcpPort())
        .arg(httpPort())
        .arg(webPort());
}

// The error pointer must not be null, since every failure path writes through it.
bool DevServer::start(QString* error) {
    const QHostAddress address(options_.host);
    if (address.isNull()) {
        *error = QStringLiteral("--host must be an IP address: %1").arg(options_.host);
        return false;
    }
    if (!QDir().mkpath(options_.dataDirectory)) {
        *error = QStringLiteral("cannot create %1").arg(options_.dataDirectory);
        return false;
    }
    if (!Crypto::initialise()) {
        *error = QStringLiteral("libsodium cannot start");
        return false;
    }
    const ServerLimits& limits = options_.limits;
    const QDir data(options_.dataDirectory);
    try {
        database_ = std::make_unique<ServerDatabase>(data.filePath(QStringLiteral("server.db")),
                                                     limits.busyTimeoutMs, clock_());
    } catch (const std::exception& failure) {
        *error = QStringLiteral("cannot open the state: %1").arg(QString::fromUtf8(failure.what()));
        return false;
    }
    hasher_ = std::make_unique<PasswordHasher>(limits.hashThreads, limits.hashQueue);
    sessions_ =
        std::make_unique<Sessions>(*database_, limits.keysPerUser, limits.keyIdleSeconds, clock_);
    accounts_ = std::make_unique<Accounts>(*database_, *sessions_, *hasher_, limits,
                                           options_.fixedCode, options_.mutedPhones, clock_);
    try {
        // The base-address callback calls httpBase() when it is used rather than now, so it
        // reflects the HTTP port once it is bound. Before that, httpPort() gives 0.
        secrets_ = std::make_unique<Secrets>(*database_, *accounts_, clock_,
                                             [this] { return httpBase(); });
    } catch (const std::exception& failure) {
        *error = QStringLiteral("cannot read the state: %1").arg(QString::fromUtf8(failure.what()));
        return false;
    }
    uploads_ = std::make_unique<Uploads>(data.filePath(QStringLiteral("uploads")),
                                         limits.uploadBytes, limits.uploadPixels, limits.decoders);
    operations_ = std::make_unique<Operations>(*accounts_, *secrets_);
    protocol_ = std::make_unique<ProtocolServer>(*operations_, limits, clock_);
    if (!protocol_->listen(address, options_.tcpPort)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(options_.host)
                     .arg(options_.tcpPort)
                     .arg(protocol_->errorString());
        return false;
    }
    pages_ = std::make_unique<SecretPage>(database_->path(), [this] { return httpBase(); });
    http_ = std::make_unique<HttpServices>(*uploads_, *pages_, limits, clock_);
    // HttpServices writes its own message into error on failure.
    if (!http_->start(options_.host, options_.httpPort, options_.webPort, error)) return false;

    // A read-only database is never seeded.
    if (options_.demo && !database_->isReadOnly()) {
        try {
            DemoWorld demo(*database_, *accounts_, *secrets_, *uploads_, clock_);
            demo.prepare();
            demo.writeAddressBook(data.filePath(QStringLiteral("demo-contacts.vcf")));
        } catch (const std::exception& failure) {
            *error = QStringLiteral("cannot seed the demo world: %1")
                         .arg(QString::fromUtf8(failure.what()));
            return false;
        }
    }
    return true;
}

// HTTP stops first, then the hasher is released before the protocol server. Every other part stays
// alive until destruction.
void DevServer::stop() {
    if (http_) http_->stop();
    hasher_.reset();
    protocol_.reset();
}
