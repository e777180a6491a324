/*
 * Fetches HTTP(S) images for the whole process in three layers: decoded images in memory, a disk
 * cache on the network manager, and a list of waiters for each URL so that concurrent requests
 * share one download. load answers at once from memory, or queues the completion and starts a
 * request for the first waiter only. finish stores the decoded result and calls each waiter whose
 * receiver still exists. removeCachedImages drops matching entries from memory and disk, and marks
 * downloads in flight to be forgotten when they arrive.
 */
#include "toolkit/controls/RemoteImageLoader.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>

#include "core/ApplicationHome.h"
#include "core/MainQueue.h"

RemoteImageLoader& RemoteImageLoader::shared() {
    static auto* instance = new RemoteImageLoader;  // lives for the whole process
    return *instance;
}

RemoteImageLoader::RemoteImageLoader() {
    // Cost is counted in KiB, so about 32 MiB of decoded images are held.
    memory_.setMaxCost(32 * 1024);
}  // KiB

void RemoteImageLoader::setCacheDirectory(const QString& directory) {
    cacheDirectory_ = directory;
    if (!network_) return;
    if (auto* cache = qobject_cast<QNetworkDiskCache*>(network_->cache()))
        cache->setCacheDirectory(directory);
}

QImage RemoteImageLoader::decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(128);  // MiB: a hostile header cannot make us allocate more
    const QSize size = reader.size();
    // An unreadable or empty header gives a null image without decoding.
    if (!size.isValid() || size.isEmpty()) return {};
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    return reader.read();
}

void RemoteImageLoader::load(const QUrl& url, const QObject* receiver, Completion completion) {
    const bool fetchable = url.isValid() && (url.scheme() == QStringLiteral("http") ||
                                             url.scheme() == QStringLiteral("https"));
    if (!fetchable) {
        // A URL that cannot be fetched, and a memory hit below, call the completion synchronously,
        // before load returns.
        completion(QImage());
        return;
    }
    if (const QImage* cached = memory_.object(url)) {
        completion(*cached);
        return;
    }
    std::vector<Waiter>& waiters = waiting_[url];
    waiters.push_back({receiver, std::move(completion)});
    if (waiters.size() > 1) return;  // already on its way

    // The network manager and disk cache are created on the first fetch only.
    diskCache();
    QNetworkRequest request(url);
    // PreferCache uses a disk copy even when it is stale, and goes to the network only when none
    // exists.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // The download is stopped as soon as it passes kMaxBytes, whatever size the server
        // declared.
        if (received > kMaxBytes) reply->abort();
    });
    const MainQueue::TimerId timeout = MainQueue::shared().after(
        kTimeout, [reply] { reply->abort(); }, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, timeout] {
        // The timer must not fire on a reply that has finished. The reply is deleted later because
        // this lambda runs inside its signal.
        MainQueue::shared().cancel(timeout);
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An abort (size or timeout), a network error or a non-2xx status gives a null image.
        // Waiters are called either way.
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        finish(url, ok ? decode(reply->readAll()) : QImage());
    });
}

QNetworkDiskCache* RemoteImageLoader::diskCache() {
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        auto* cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(
            cacheDirectory_.isEmpty()
                ? ApplicationHome::filePath(QStringLiteral("Library/Caches/images"))
                : cacheDirectory_);
        // Disk limit is 64 MiB.
        cache->setMaximumCacheSize(64 << 20);
        network_->setCache(cache);
    }
    return qobject_cast<QNetworkDiskCache*>(network_->cache());
}

void RemoteImageLoader::removeCachedImages(const std::function<bool(const QUrl& url)>& drop) {
    for (const QUrl& url : memory_.keys())
        if (drop(url)) memory_.remove(url);
    // Downloads in flight cannot be taken back, so they are flagged and dropped in finish.
    for (auto it = waiting_.cbegin(); it != waiting_.cend(); ++it)
        if (drop(it.key())) forgetOnArrival_.insert(it.key());
    QNetworkDiskCache* cache = diskCache();
    if (!cache) return;
    // Each metadata file on disk names its URL, which is tested against drop.
    QDirIterator files(cache->cacheDirectory(), {QStringLiteral("*.d")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QUrl url = cache->fileMetaData(files.next()).url();
        if (url.isValid() && drop(url)) cache->remove(url);
    }
}

void RemoteImageLoader::finish(const QUrl& url, const QImage& image) {
    // A forgotten image is not kept in memory and is removed from disk, but its waiters still get
    // it.
    if (forgetOnArrival_.remove(url)) {
        if (QNetworkDiskCache* cache = diskCache()) cache->remove(url);
        for (const Waiter& waiter : waiting_.take(url))
            if (waiter.receiver) waiter.completion(image);
        return;
    }
    if (!image.isNull())
        memory_.insert(url, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // The waiters are taken out before any completion runs. A completion that loads the same URL
    // then starts a fresh list instead of changing this one.
    const std::vector<Waiter> waiters = waiting_.take(url);
    for (const Waiter& waiter : waiters)
        if (waiter.receiver) waiter.completion(image);
}
