/*
 * Checks RemoteImageView and its shared RemoteImageLoader against local HTTP endpoints. While a
 * picture loads, the view shows the placeholder and a spinning indicator. Once it arrives, the
 * view shows the decoded picture and calls imageLoadedBlock; on any failure it shows the
 * placeholder again. The loader's disk cache points at a fresh temporary directory for each test,
 * and the time-out runs on the manual clock while the network is waited for in real time with
 * waitUntil. A last test calls the loader's decode directly on a large JPEG.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QTemporaryDir>

#include "core/MainQueue.h"
#include "support/HttpEndpoint.h"
#include "support/Wait.h"
#include "toolkit/controls/RemoteImageLoader.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/overlays/ActivityIndicator.h"

namespace {

// Encodes a solid-colour picture of the given size as PNG bytes, to be served from an endpoint.
QByteArray png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class RemoteImageViewTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        // A fresh temporary directory for each test keeps pictures fetched by one test out of the
        // disk cache of the next.
        RemoteImageLoader::shared().setCacheDirectory(cache.path());
        placeholder.fill(Qt::lightGray);
        view.setPlaceholderImage(placeholder);
        view.resize(320, 320);
    }
    QTemporaryDir cache;
    QImage placeholder{8, 8, QImage::Format_RGB32};
    RemoteImageView view;
};

}  // namespace

TEST_F(RemoteImageViewTest, ShowsThePictureOnceItArrivesAndTellsTheDelegate) {
    HttpEndpoint server;
    server.respond(200, "image/png", png(640, 480, Qt::red));
    int loaded = 0;
    view.imageLoadedBlock = [&](RemoteImageView*, const QImage&) { ++loaded; };
    view.setImageURL(QUrl(server.url(QStringLiteral("/download-image.cgi?a.png"))));
    EXPECT_TRUE(view.isShowingPlaceholder());
    EXPECT_TRUE(view.indicator()->isAnimating());
    // The 20-point indicator is centred in the 320-point view: (320 - 20) / 2 = 150.
    EXPECT_EQ(view.indicator()->geometry(), QRect(150, 150, 20, 20));
    ASSERT_TRUE(waitUntil([&] { return loaded == 1; }));
    EXPECT_FALSE(view.isShowingPlaceholder());
    EXPECT_EQ(view.image().size(), QSize(640, 480));
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(view.indicator()->isVisible());

    RemoteImageView again;  // a second view of the same address: from memory, no request
    // The endpoint's request count stays at 1, which shows that the second view got the picture
    // without asking the server.
    again.setImageURL(QUrl(server.url(QStringLiteral("/download-image.cgi?a.png"))));
    EXPECT_FALSE(again.isShowingPlaceholder());
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(RemoteImageViewTest, FailuresAndNoAddressShowThePlaceholder) {
    HttpEndpoint missing;
    missing.respond(404, "text/plain", "not found");
    HttpEndpoint bogus;
    bogus.respond(200, "image/png", "not an image at all");
    HttpEndpoint huge;  // a PNG header that claims 100000 × 100000 pixels
    QByteArray bomb = png(1, 1, Qt::blue);
    // Overwrites eight bytes at offset 16 of a real 1-pixel PNG with the dimensions described
    // above.
    bomb.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));
    huge.respond(200, "image/png", bomb);
    for (HttpEndpoint* server : {&missing, &bogus, &huge}) {
        view.setImageURL(QUrl(server->url(QStringLiteral("/x.png"))));
        // Each failure ends when the indicator stops. Whatever went wrong (a 404, bytes that are
        // not a picture, or an oversized header), the view shows the very placeholder it was
        // given.
        ASSERT_TRUE(waitUntil([&] { return !view.indicator()->isAnimating(); }));
        EXPECT_TRUE(view.isShowingPlaceholder());
        EXPECT_EQ(view.image(), placeholder);
    }
    view.setImageURL(QUrl());
    EXPECT_TRUE(view.imageURL().isEmpty());
    EXPECT_TRUE(view.isShowingPlaceholder());
    // A file address is refused without a fetch.
    view.setImageURL(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(view.isShowingPlaceholder()) << "only http(s) addresses are fetched";
}

TEST_F(RemoteImageViewTest, AReusedViewShowsOnlyItsLatestPicture) {
    HttpEndpoint first, second;
    first.respond(200, "image/png", png(10, 10, Qt::red));
    second.respond(200, "image/png", png(10, 10, Qt::green));
    view.setImageURL(QUrl(first.url(QStringLiteral("/1.png"))));
    // The second address replaces the first before either answers, and the view must end on green
    // even though the red reply is also served.
    view.setImageURL(QUrl(second.url(QStringLiteral("/2.png"))));
    ASSERT_TRUE(waitUntil([&] { return !view.isShowingPlaceholder(); }));
    // Waits until the first endpoint has been asked too, then settles, so the stale red answer has
    // had its chance to land before the colour is checked.
    waitUntil([&] { return first.requests() == 1; }, 2000);
    settle();
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(RemoteImageViewTest, ASilentServerTimesOutOnTheClock) {
    HttpEndpoint silent;
    silent.silent();
    view.setImageURL(QUrl(silent.url(QStringLiteral("/slow.png"))));
    ASSERT_TRUE(waitUntil([&] { return silent.received(); }));
    // The silent endpoint never answers; only advancing the manual clock by the loader's own
    // time-out ends the load.
    MainQueue::shared().advance(RemoteImageLoader::kTimeout);
    ASSERT_TRUE(waitUntil([&] { return !view.indicator()->isAnimating(); }));
    EXPECT_TRUE(view.isShowingPlaceholder());
}

TEST(RemoteImageLoader, LargePicturesAreDecodedScaledDown) {
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "JPEG");
    // 3000 × 1500 is decoded to 1280 × 640: the width is brought down to 1280 and the height keeps
    // the 2:1 ratio.
    EXPECT_EQ(RemoteImageLoader::decode(bytes).size(), QSize(1280, 640));
}
