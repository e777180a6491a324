/*
 * Implements the socket client and the fixture that the server tests share. WireClient keeps one
 * TCP connection and frames each reply by the four-byte length word at its head, holding leftover
 * bytes in inbox_ for the next read. ServerFixture runs a DevServer on its data folder with fixed
 * code 1234 and the fixture's clock, then connects a default client. Its helpers each send one
 * request and decode the reply in field order. startServer() always tears down the previous server
 * first, so a test can call it again to restart on the same data.
 */
#include "ServerFixture.h"
#include "support/LocalServerOptions.h"

#include "support/Wait.h"

// Binding first makes the connection come from the given local address; a null address leaves the
// choice to the system.
WireClient::WireClient(quint16 port, const QHostAddress& from) {
    if (!from.isNull()) socket_.bind(from);
    socket_.connectToHost(QHostAddress::LocalHost, port);
    // Connected, or already closed again (a server that refuses closes at once).
    waitUntil([this] {
        return socket_.state() == QAbstractSocket::ConnectedState ||
               socket_.state() == QAbstractSocket::UnconnectedState;
    });
}

// flush() pushes the bytes out without waiting for an event loop. Nothing checks the bytes, so
// tests can send unframed or malformed data.
void WireClient::sendRaw(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
}

void WireClient::send(Package& request) {
    const std::vector<uint8_t>& bytes = request.getData();
    sendRaw(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qsizetype>(bytes.size())));
}

// Does not block: it gathers what has arrived and reports whether a whole package is buffered. A
// length word of 20, for example, needs 24 bytes in inbox_.
bool WireClient::hasReply() {
    inbox_ += socket_.readAll();
    if (inbox_.size() < 4) return false;
    const auto* head = reinterpret_cast<const uint8_t*>(inbox_.constData());
    return static_cast<std::size_t>(inbox_.size()) >=
           std::size_t{Package::lengthWordOf({head, 4})} + 4;
}

Package WireClient::call(Package& request) {
    send(request);
    return receive();
}

// Waits until a whole package is buffered, or the socket leaves the connected state, or waiting
// ends. If the package is incomplete, it returns an empty Package and leaves the partial bytes in
// inbox_. Only the first package is consumed; any bytes after it stay for the next receive.
Package WireClient::receive() {
    std::size_t size = 0;
    waitUntil([&] {
        inbox_ += socket_.readAll();
        if (inbox_.size() < 4) return socket_.state() != QAbstractSocket::ConnectedState;
        const auto* head = reinterpret_cast<const uint8_t*>(inbox_.constData());
        size = std::size_t{Package::lengthWordOf({head, 4})} + 4;
        return static_cast<std::size_t>(inbox_.size()) >= size ||
               socket_.state() != QAbstractSocket::ConnectedState;
    });
    if (size == 0 || static_cast<std::size_t>(inbox_.size()) < size) return Package();
    const auto* head = reinterpret_cast<const uint8_t*>(inbox_.constData());
    Package reply(std::vector<uint8_t>(head, head + size));
    inbox_.remove(0, static_cast<qsizetype>(size));
    return reply;
}

// Discards whatever the server still sends. Returns whether the socket reached the unconnected
// state before waiting gave up.
bool WireClient::waitForClose() {
    return waitUntil([this] {
        socket_.readAll();
        return socket_.state() == QAbstractSocket::UnconnectedState;
    });
}

QByteArray ServerFixture::bytesOf(Package& request) {
    const std::vector<uint8_t>& data = request.getData();
    return QByteArray(reinterpret_cast<const char*>(data.data()),
                      static_cast<qsizetype>(data.size()));
}

void ServerFixture::SetUp() {
    startServer();
}

void ServerFixture::TearDown() {
    stopServer();
}

// Stopping first releases the previous server's hold on the data folder before the new one opens
// it. The clock lambda reads now on every call, so tests move server time by changing now; extra
// is appended after the fixture's own arguments.
void ServerFixture::startServer(bool demo, QStringList muted, QStringList extra) {
    stopServer();
    QStringList arguments{QStringLiteral("--fixed-code"), QStringLiteral("1234")};
    if (demo) arguments << QStringLiteral("--demo");
    for (const QString& phone : muted)
        arguments << QStringLiteral("--mute") << phone;
    const ServerOptions options = localServerOptions(data.path(), arguments + extra);
    QString error;
    server = std::make_unique<DevServer>(options, [this] { return now.load(); });
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    client = std::make_unique<WireClient>(server->tcpPort());
    ASSERT_TRUE(client->connected());
}

// The client is dropped before the server it is connected to.
void ServerFixture::stopServer() {
    client.reset();
    server.reset();
}

// Step 1 asks for a code, and step 2 sends the fixed code 1234 that startServer gives the server,
// along with the password. Failures are only EXPECTs, so id and key are read even from a failed
// reply.
Session ServerFixture::signUp(const QString& phone, const QString& password) {
    Package step1(Operation::Regist);
    step1.registWithAccountType(1, phone.toStdString(), 1, "", phone.toStdString());
    Package reply1 = call(step1);
    EXPECT_EQ(result(reply1), 0) << phone.toStdString();
    Package step2(Operation::Regist);
    step2.registWithAccountType(1, phone.toStdString(), 2, "1234", password.toStdString());
    Package reply = call(step2);
    EXPECT_EQ(result(reply), 0) << phone.toStdString();
    Session session;
    session.userId = reply.readInt64();
    session.key = reply.readString().value_or("");
    return session;
}

// Unlike signUp, a failed sign-in returns an empty Session whose userId is 0, which tests check
// for.
Session ServerFixture::signIn(const QString& phone, const QString& password) {
    Package request(Operation::Login);
    request.loginWithAccountType(1, phone.toStdString(), password.toStdString());
    Package reply = call(request);
    Session session;
    if (result(reply) != 0) return session;
    session.userId = reply.readInt64();
    session.key = reply.readString().value_or("");
    return session;
}

// Builds a JSON array of name and phone objects and chops the trailing comma; an empty list gives
// [].
int32_t ServerFixture::uploadBook(const Session& user, const QStringList& phones) {
    QString json = QStringLiteral("[");
    for (const QString& phone : phones)
        json += QStringLiteral("{\"name\":\"友\",\"phone\":\"%1\"},").arg(phone);
    if (json.endsWith(',')) json.chop(1);
    json += ']';
    Package request(Operation::UpdateContractList);
    request.updateContractListWithUserId(user.userId, user.key, json.toStdString());
    Package reply = call(request);
    return result(reply);
}

// Reads the new secret's id after the result code, even when the publish failed, so tests compare
// the id with 0.
uint64_t ServerFixture::publish(const Session& user, const QString& text, const QString& img) {
    const QString content = QStringLiteral("{\"content\":\"%1\",\"img\":\"%2\"}").arg(text, img);
    Package request(Operation::PublishSecret);
    request.publishSecretWithUserId(user.userId, user.key, "", content.toStdString());
    Package reply = call(request);
    EXPECT_EQ(result(reply), 0);
    return reply.readInt64();
}

// One request type serves both likes and comments: operation picks the action, text is the comment
// body and comment is the target comment id.
int32_t ServerFixture::act(const Session& user, uint64_t secret, int32_t operation,
                           const QString& text, uint64_t comment) {
    Package request(Operation::SupportOrComment);
    request.supportOrCommentWithUserId(user.userId, user.key, secret, comment, operation,
                                       text.toStdString());
    Package reply = call(request);
    return result(reply);
}

namespace {
// Reader shared by timeline and collected replies: result code, a cursor only when paged, then a
// count and that many items. The loop stops on overrun so a bad count cannot read past the end,
// and the checks after it fail the test on short or over-long replies.
ServerFixture::Page readItems(Package& reply, bool paged) {
    ServerFixture::Page page;
    page.result = reply.readResultCode();
    if (page.result != 0) return page;
    if (paged) page.cursor = reply.readInt64();
    const uint32_t count = reply.readInt32();
    for (uint32_t i = 0; i < count && !reply.overrun(); ++i) {
        ServerFixture::Item item{};
        item.id = reply.readInt64();
        item.content = QString::fromStdString(reply.readString().value_or(""));
        item.likes = reply.readInt32();
        item.liked = reply.readSignedInt32();
        item.comments = reply.readInt32();
        item.label = QString::fromStdString(reply.readString().value_or(""));
        page.items.push_back(item);
    }
    EXPECT_FALSE(reply.overrun());
    EXPECT_EQ(reply.index(), reply.length()) << "the reply holds exactly its fields";
    return page;
}
}  // namespace

// Besides the items, checks that the reply carries the request's operation and sequence number.
ServerFixture::Page ServerFixture::timeline(const Session& user, uint64_t cursor, int32_t limit,
                                            uint32_t fetchTime) {
    Package request(Operation::LastedFeeds);
    request.lastedFeedsWithUserId(user.userId, user.key, fetchTime, cursor, limit);
    Package reply = call(request);
    EXPECT_EQ(reply.operation(), Operation::LastedFeeds);
    EXPECT_EQ(reply.packgeSequnce(), request.packgeSequnce());
    return readItems(reply, true);
}

// Collected replies carry no cursor, so readItems is told not to read one.
ServerFixture::Page ServerFixture::collected(const Session& user) {
    Package request(Operation::FetchCollectedFeeds);
    request.fetchCollectedFeedsUserId(user.userId, user.key);
    Package reply = call(request);
    return readItems(reply, false);
}
