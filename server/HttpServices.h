#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "ServerLimits.h"
#include "Throttle.h"

class HttpFront;
class SecretPage;
class Uploads;

// The two HTTP faces of the server, each behind an HttpFront of its own: photo upload and
// download ("/form.cgi", "/download-image.cgi") and the secrets' web pages
// ("/message/detail", limited per address). Their handlers touch only files and their own
// database connections.
class HttpServices {
  public:
    using Clock = std::function<qint64()>;

    HttpServices(const Uploads& uploads, const SecretPage& pages, const ServerLimits& limits,
                 Clock clock);
    ~HttpServices();

    // Port 0 picks a free port; false with a message when a port cannot be bound.
    bool start(const QString& host, quint16 httpPort, quint16 webPort, QString* error);
    void stop();
    quint16 httpPort() const { return httpPort_; }
    quint16 webPort() const { return webPort_; }

  private:
    void routeUploads();
    void routePages();

    const Uploads& uploads_;
    const SecretPage& pages_;
    Clock clock_;
    Throttle pagesPerPeer_;
    std::unique_ptr<HttpFront> http_;
    std::unique_ptr<HttpFront> web_;
    quint16 httpPort_ = 0;
    quint16 webPort_ = 0;
};
