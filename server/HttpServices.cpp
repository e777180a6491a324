/*
 * Puts the server's HTTP routes on two HttpFront instances: one takes multipart photo uploads and
 * serves stored photos by name, the other serves the app's download page and the rendered secret
 * pages. Each front gets the shared ServerLimits but its own request cap, so only the upload front
 * admits a body near the photo size. Upload handlers answer errors as JSON, page handlers as small
 * HTML pages. start binds both ports before either begins serving, and stop, also run by the
 * destructor, stops both.
 */
#include "HttpServices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

#include "HttpFront.h"
#include "SecretPage.h"
#include "Uploads.h"

namespace {

// Room for the form's other fields and boundaries around the largest photo.
constexpr qint64 kFormOverhead = 64 << 10;

void replyJson(httplib::Response& response, int status, const QJsonObject& object) {
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

void replyError(httplib::Response& response, int status, const QString& message) {
    replyJson(response, status, {{QStringLiteral("error"), message}});
}

void replyPage(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(std::string("<!DOCTYPE html><html lang=\"zh-CN\"><meta charset=\"utf-8\">"
                                     "<title>星笺</title><p>") +
                             text + "</p></html>",
                         "text/html; charset=utf-8");
}

// Copies the shared HTTP limits and sets the one that differs per front. With uploads.maxBytes()
// at 1,048,576, the upload front's cap is 1,048,576 + 65,536 + 16,384 = 1,130,496 bytes, while the
// page front's cap is 16,384, room for a head and no real body.
HttpFront::Limits frontLimits(const ServerLimits& limits, qint64 maxRequestBytes) {
    HttpFront::Limits front;
    front.workers = limits.httpWorkers;
    front.queue = limits.httpQueue;
    front.connectionsPerPeer = limits.httpConnectionsPerPeer;
    front.connections = limits.httpConnections;
    front.headSeconds = limits.httpHeadSeconds;
    front.readSeconds = limits.httpReadSeconds;
    front.bodyBytesPerSecond = limits.httpBodyBytesPerSecond;
    front.maxRequestBytes = maxRequestBytes;
    return front;
}

// The bound port is written only on success; asking for port 0 stores the port actually picked.
bool bindFront(HttpFront& front, const QString& host, quint16 wanted, quint16* bound) {
    if (!front.bindTo(host, wanted)) return false;
    *bound = front.boundPort();
    return true;
}

}  // namespace

HttpServices::HttpServices(const Uploads& uploads, const SecretPage& pages,
                           const ServerLimits& limits, Clock clock)
    : uploads_(uploads),
      pages_(pages),
      clock_(std::move(clock)),
      pagesPerPeer_(limits.pagesPerPeer, ServerLimits::kPageWindow),
      http_(std::make_unique<HttpFront>(
          frontLimits(limits, uploads.maxBytes() + kFormOverhead + HttpFront::kMaxHeadBytes))),
      web_(std::make_unique<HttpFront>(frontLimits(limits, HttpFront::kMaxHeadBytes))) {
    // Both fronts get the same cpp-httplib header and payload length setting; the per-front
    // request caps above are applied by HttpFront's own connection handling.
    for (HttpFront* front : {http_.get(), web_.get()}) {
        // What is served is only ever what its type says.
        front->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
        front->set_payload_max_length(static_cast<size_t>(uploads.maxBytes() + kFormOverhead));
    }
    routeUploads();
    routePages();
}

HttpServices::~HttpServices() {
    stop();
}

void HttpServices::routeUploads() {
    http_->Post("/form.cgi", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& read) {
        if (!request.is_multipart_form_data())
            return replyError(response, 400, QStringLiteral("expected a multipart form"));
        // Counted as it arrives, chunked or not: past the cap the upload is cut off unread.
        const qint64 cap = uploads_.maxBytes() + kFormOverhead;
        // A declared length over the cap is refused before any body is read. A header that is not
        // a number parses as 0 here and falls through to the running count below.
        if (request.has_header("Content-Length") &&
            std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10) >
                static_cast<unsigned long long>(cap))
            return replyError(response, 413, QStringLiteral("upload too large"));
        qint64 received = 0;
        httplib::MultipartFormDataItems parts;
        // The part callback stops reading once a ninth part header arrives; the content callback
        // stops once the running total passes the cap, or when data comes before any part header.
        // Either stop makes complete false.
        const bool complete = read(
            [&](const httplib::MultipartFormData& part) {
                parts.push_back(part);
                return parts.size() <= 8;
            },
            [&](const char* data, size_t length) {
                received += static_cast<qint64>(length);
                if (received > cap || parts.empty()) return false;
                parts.back().content.append(data, length);
                return true;
            });
        // Order matters: an oversized upload is reported as 413 before the general cut-short 400,
        // since both leave complete false.
        if (received > cap) return replyError(response, 413, QStringLiteral("upload too large"));
        if (!complete) return replyError(response, 400, QStringLiteral("upload cut short"));
        // Returns the first part with the given name, or null; later parts with the same name are
        // ignored.
        auto part = [&](const char* name) -> const std::string* {
            for (const httplib::MultipartFormData& item : parts)
                if (item.name == name) return &item.content;
            return nullptr;
        };
        const std::string* operation = part("operation");
        if (!operation || *operation != "upload_image")
            return replyError(response, 400, QStringLiteral("unknown operation"));
        const std::string* file = part("file");
        if (!file) return replyError(response, 400, QStringLiteral("no file part"));
        // On failure the outcome carries its own status and message, passed through unchanged.
        const Uploads::Outcome outcome =
            uploads_.store(QByteArray(file->data(), static_cast<qsizetype>(file->size())));
        if (!outcome.name) return replyError(response, outcome.status, outcome.error);
        replyJson(response, 200, {{QStringLiteral("filename"), *outcome.name}});
    });
    http_->Get("/download-image.cgi", [this](const httplib::Request& request,
                                             httplib::Response& response) {
        // The whole query string is the name.
        const auto mark = request.target.find('?');
        // A target with no '?' gives an empty name, which is handed to load like any other.
        const QString name = mark == std::string::npos
                                 ? QString()
                                 : QString::fromStdString(request.target.substr(mark + 1));
        const auto image = uploads_.load(name);
        if (!image) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        // The pair is the image's bytes and then its content type, which becomes the response's
        // Content-Type.
        response.set_content(image->first.toStdString(), image->second.toStdString());
    });
}

void HttpServices::routePages() {
    // The app's own download page, which invitations link to.
    web_->Get("/download", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<!DOCTYPE html><html lang=\"zh-CN\"><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width\"><title>下载星笺</title>"
            "<body style=\"font-family:sans-serif;text-align:center;color:#D0246C\">"
            "<h1>星笺</h1><p>女生专属的秘密交流地，和闺蜜一起玩吧。</p></body></html>",
            "text/html; charset=utf-8");
    });
    web_->Get(
        "/message/detail", [this](const httplib::Request& request, httplib::Response& response) {
            // The throttle is charged before any validation, so malformed requests use up an
            // address's allowance too; over it, the answer is a 429 page.
            if (!pagesPerPeer_.take(QString::fromStdString(request.remote_addr), clock_()))
                return replyPage(response, 429, "请求过于频繁，请稍后再试。");
            static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,20}$"));
            const QString from = QString::fromStdString(request.get_param_value("from"));
            const QString id = QString::fromStdString(request.get_param_value("id"));
            bool ok = false;
            // The regular expression only bounds the id to 1 to 20 digits; a 20-digit value above
            // the uint64 range, such as 99999999999999999999, leaves ok false, so both checks must
            // pass before render runs.
            const uint64_t secret = id.toULongLong(&ok);
            std::optional<QString> page;
            try {
                if ((from == QStringLiteral("wx") || from == QStringLiteral("wb")) &&
                    decimal.match(id).hasMatch() && ok)
                    page = pages_.render(secret);
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "secret page %s failed: %s\n", qPrintable(id), failure.what());
                return replyPage(response, 503, "暂时无法显示，请稍后再试。");
            }
            // An invalid from or id and a secret that render does not find all end here as the
            // same 404 page.
            if (!page) return replyPage(response, 404, "这个秘密不存在。");
            response.set_content(page->toStdString(), "text/html; charset=utf-8");
        });
}

// The upload front is bound first; if the page port then fails, neither front has started serving,
// and the message names the host and port that failed.
bool HttpServices::start(const QString& host, quint16 httpPort, quint16 webPort, QString* error) {
    if (!bindFront(*http_, host, httpPort, &httpPort_)) {
        *error = QStringLiteral("cannot listen for HTTP on %1:%2").arg(host).arg(httpPort);
        return false;
    }
    if (!bindFront(*web_, host, webPort, &webPort_)) {
        *error = QStringLiteral("cannot listen for web pages on %1:%2").arg(host).arg(webPort);
        return false;
    }
    http_->startServing();
    web_->startServing();
    return true;
}

void HttpServices::stop() {
    http_->stopServing();
    web_->stopServing();
}
