/*
 * Tests check how LogicManager shares content. WeChat sends are recorded by WXApi. A Weibo web
 * page request is recorded by WeiboSDK when the Weibo app counts as installed; otherwise a status
 * is posted over HTTP to a local endpoint. Response URLs coming back from both SDKs are routed
 * into the hub and its stored values. Every test starts with a manual main-queue clock, emptied
 * request records and the Weibo app marked absent, so any test that needs the app sets it itself.
 */
#include <gtest/gtest.h>
#include <QUrlQuery>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "core/ServerConfig.h"
#include "platform/WXApi.h"
#include "platform/WeiboSDK.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "support/HttpEndpoint.h"
#include "support/TestHome.h"
#include "support/Wait.h"

namespace {

class SharingTest : public testing::Test {
  protected:
    // The sent-request records are class-level, so they are emptied here. Otherwise requests left
    // by an earlier test would break the exact size checks. The image is filled with a single
    // colour and serves as every thumbnail source.
    void SetUp() override {
        MainQueue::shared().useManualClock();
        WXApi::clearSentRequests();
        WeiboSDK::clearSentRequests();
        WeiboSDK::setWeiboAppInstalled(false);
        image.fill(QColor(0xD0, 0x24, 0x6C));
    }
    // This is a reference to the process-wide instance, not an object made for each test, so
    // whatever it holds is shared by every test in the binary.
    LogicManager& hub = LogicManager::sharedInstance();
    TestHome home;
    QImage image{58, 58, QImage::Format_RGB32};
};

}  // namespace

// The code picks the link. With feed id 123, code 1 gives the web detail page with from=wx and
// id=123. Code 0 gives the store page whatever the feed id. Code 2 gives an empty link. The
// extension text and the 102400-byte file data are the same for every case.
TEST_F(SharingTest, WeChatMessagesCarryTheirLinkSceneAndTheFixedExtension) {
    struct Case {
        int32_t code;
        int32_t scene;
        uint64_t feedId;
        QString link;
    };
    const QString web = ServerConfig::current().webBaseUrl();
    for (const Case& c :
         {Case{1, 0, 123, web + QStringLiteral("/message/detail?from=wx&id=123")},
          Case{0, 1, 0, ServerConfig::current().storePageUrl()}, Case{2, 0, 5, QString()}}) {
        // Cleared per case so that index 0 is always this case's own request.
        WXApi::clearSentRequests();
        hub.sendWechatWithTitle(QStringLiteral("我在星笺看到一个秘密"), QStringLiteral("快来看看"),
                                QStringLiteral("id"), image, c.scene, c.code, c.feedId);
        ASSERT_EQ(WXApi::sentRequests().size(), 1u);
        const SendMessageToWXReq& request = WXApi::sentRequests()[0];
        EXPECT_FALSE(request.bText);
        EXPECT_EQ(request.scene, c.scene);
        // The case code is streamed so that a failing iteration can be told apart.
        EXPECT_EQ(request.message.mediaObject.url, c.link) << c.code;
        EXPECT_EQ(request.message.mediaObject.extInfo, QStringLiteral("<xml>extend info</xml>"));
        EXPECT_EQ(request.message.mediaObject.fileData, QByteArray(102400, '\0'));
        EXPECT_TRUE(request.message.thumbData.startsWith("\xFF\xD8\xFF")) << "a JPEG thumbnail";
        EXPECT_EQ(request.message.title, QStringLiteral("我在星笺看到一个秘密"));
        EXPECT_EQ(request.message.description, QStringLiteral("快来看看"));
    }
}

// With the app present, the share goes out as a WeiboSDK web page object rather than over HTTP.
// Its link uses from=wb and the id passed in, here 123.
TEST_F(SharingTest, WeiboWithItsAppSendsTheWebPage) {
    WeiboSDK::setWeiboAppInstalled(true);
    hub.sendWeiBoWithTitle(QStringLiteral("标题"), QStringLiteral("描述"), image, 1, 123);
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    const WBWebpageObject& page = WeiboSDK::sentRequests()[0];
    EXPECT_EQ(page.objectID, QStringLiteral("identifier1"));
    EXPECT_TRUE(page.webpageUrl.endsWith(QStringLiteral("/message/detail?from=wb&id=123")));
    EXPECT_TRUE(page.thumbnailData.startsWith("\xFF\xD8\xFF"));
}

// Without the app, the title is posted as a status to the API base, which is pointed at a local
// endpoint here. The description never leaves the device.
TEST_F(SharingTest, WeiboWithoutItsAppPostsTheTitleAloneAsAStatus) {
    HttpEndpoint weibo;
    WeiboSDK::setApiBase(weibo.url(QString()));
    // The access token sent in the form is the value stored under the key weibotoken.
    hub.setPersistenceData(QStringLiteral("token-1"), QStringLiteral("weibotoken"));
    weibo.respond(200, "application/json", R"({"id":1})");
    hub.sendWeiBoWithTitle(QStringLiteral("我的秘密 & 你的"), QStringLiteral("不发送"), image, 1,
                           9);
    ASSERT_TRUE(waitUntil([&] { return weibo.received(); }));
    EXPECT_TRUE(weibo.requestHead().startsWith("POST /2/statuses/update.json "));
    // The body is form-encoded. Fully decoding the status must give back the whole title, so the
    // ampersand inside it is encoded and does not split the value.
    const QUrlQuery form(QString::fromUtf8(weibo.requestBody()));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded),
              QStringLiteral("我的秘密 & 你的"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-1"));
    EXPECT_FALSE(weibo.requestBody().contains("message"));
    // This lets queued work run before checking that a 200 answer raised no alert.
    settle();
    EXPECT_TRUE(hub.recordingAlertPresenter().alerts().empty());

    // A refused post shows an alert carrying the HTTP status number.
    HttpEndpoint refusing;
    WeiboSDK::setApiBase(refusing.url(QString()));
    refusing.respond(403, "application/json", R"({"error":"no"})");
    hub.sendWeiBoWithTitle(QStringLiteral("t"), QString(), image, 1, 9);
    ASSERT_TRUE(waitUntil([&] { return !hub.recordingAlertPresenter().alerts().empty(); }));
    const auto& alert = hub.recordingAlertPresenter().alerts().front();
    EXPECT_EQ(alert.title, QStringLiteral("请求异常"));
    EXPECT_EQ(alert.message, QStringLiteral("HTTP status 403"));
    EXPECT_EQ(alert.actionText, QStringLiteral("确定"));
    // The API base is class-level state, so it is put back here for the tests that follow.
    WeiboSDK::setApiBase(QStringLiteral("https://api.weibo.com"));
}

// Each case is one authorize response. Status 1 stores nothing. Status 0 without a uid stores only
// the expiration date. The full answer stores date, uid and token. Without expires_in nothing is
// stored at all.
TEST_F(SharingTest, WeiboAnswersThroughTheAppUrl) {
    struct Case {
        const char* url;
        const char* date;  // "set" or nullptr
        const char* uid;
        const char* token;
    };
    const Case cases[] = {
        {"wb1234567890://"
         "response?type=authorize&statusCode=1&uid=42&access_token=t&expires_in=3600",
         nullptr, nullptr, nullptr},
        {"wb1234567890://response?type=authorize&statusCode=0&access_token=t&expires_in=3600",
         "set", nullptr, nullptr},
        {"wb1234567890://"
         "response?type=authorize&statusCode=0&uid=42&access_token=tok&expires_in=3600",
         "set", "42", "tok"},
        {"wb1234567890://response?type=authorize&statusCode=0&uid=42&access_token=tok", nullptr,
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A TestHome is made for each iteration. The later cases expect nulls after the full case
        // has stored values, so each case must start without the previous one's data.
        TestHome fresh;
        EXPECT_TRUE(WeiboSDK::handleOpenURL(
            QUrl(QString::fromLatin1(c.url)),
            [this](const WBBaseResponse& r) { hub.didReceiveWeiboResponse(r); }));
        EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("expirationDate")).isNull(),
                  c.date == nullptr)
            << c.url;
        EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("kWeiboUid")),
                  c.uid ? QString::fromLatin1(c.uid) : QString())
            << c.url;
        EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("weibotoken")),
                  c.token ? QString::fromLatin1(c.token) : QString())
            << c.url;
    }
    QObject owner;
    int results = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("WBHandleResult"),
                                                    [&](const QVariant&) { ++results; });
    // A send-type response posts WBHandleResult exactly once to the observer counted above.
    WeiboSDK::handleOpenURL(QUrl(QStringLiteral("wb1234567890://response?type=send&statusCode=0")),
                            [this](const WBBaseResponse& r) { hub.didReceiveWeiboResponse(r); });
    EXPECT_EQ(results, 1);
    // A URL whose host is not response is not handled, so false is returned.
    EXPECT_FALSE(WeiboSDK::handleOpenURL(QUrl(QStringLiteral("wb1234567890://other")), {}));

    SendMessageToWXResp seen;
    // The WeChat response URL is parsed into a response whose errCode keeps the sign, so -2 comes
    // through as -2.
    EXPECT_TRUE(WXApi::handleOpenURL(
        QUrl(QStringLiteral("wxd930ea5d5a258f4f://sendresp?errcode=-2&errstr=cancel")),
        [&](const SendMessageToWXResp& r) { seen = r; }));
    EXPECT_EQ(seen.errCode, -2);
}
