#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "DevServer.h"
#include "api/RequestResult.h"
#include "model/Feed.h"
#include "support/FaultProxy.h"
#include "support/TestHome.h"
#include "toolkit/navigation/PhoneWindow.h"

class NetWorkEngine;

// How one request ended: how many times, and the last result.
struct Ended {
    int times = 0;
    RequestResult last;
};
using Tracked = std::shared_ptr<Ended>;

// The real client (its shared connection, screens and request functions) against the real
// development server in-process, through one fault proxy for the process, on the manual clock.
class FaultProxyTest : public testing::Test {
  protected:
    using Way = FaultProxy::Way;
    using Fault = FaultProxy::Fault;
    static inline const QString kPhone = QStringLiteral("13812345678");
    static inline const QString kPassword = QStringLiteral("123456");

    void SetUp() override;
    void TearDown() override;

    // The server's stored form of the test password.
    static QByteArray storedPassword();
    static NetWorkEngine& engine();
    // The app's shared connection is configured once, with the proxy's port.
    static FaultProxy& proxy();
    // The shared connection is up through the proxy: at once, or at the timer's next tick.
    static bool connectClient();
    static void advance(double seconds);
    static Tracked track() { return std::make_shared<Ended>(); }
    // Kept by the request even after the test is over, so a late end touches nothing gone.
    static RequestDone into(const Tracked& ended);
    // Requests waiting for their replies.
    static std::size_t pending();
    static std::vector<Feed> storedSecrets();
    // A reply header announcing that length word, for a request nobody made.
    static QByteArray header(uint32_t lengthWord, int32_t protocol, int32_t sequence);

    // A user the server knows, signed in through the request function.
    uint64_t signIn();
    uint64_t publishOnServer(uint64_t user, const QString& text);
    // A comment, as the detail screen sends it (2/2, operation 4).
    static void comment(uint64_t feedId, const QString& text, RequestDone done);
    // A publish, as the compose screen sends it (2/1).
    static void publish(const QString& text, RequestDone done);

    QTemporaryDir data;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<PhoneWindow> window;

  private:
    void startServer();
};
