// Load clients for the development server, on blocking loopback sockets of their own threads
// while the server runs on the main thread:
//   1. timeline pages with 10,000 secrets stored, 1 and 16 clients, and one client's pages
//      beside the floor of the same run: between its pages the client sends an operation the
//      server does not know (framed, dispatched and answered -1 at once). Run it once as it is
//      and once under `taskset -c 0` (server and clients on one core);
//   2. 1 and 16 page readers while 4 connections sign in without pause;
//   3. a mixed load from 50 signed-in clients: pages, details, likes, comments, publishes, and
//      each client signs in once more at a random moment of the run.
// `xj_bench_server SECONDS floor` runs only the pages beside the floor.
// Every figure counts requests lost (no reply, a wrong one, a closed connection).
#include <SQLiteCpp/Transaction.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "Accounts.h"
#include "Crypto.h"
#include "DevServer.h"
#include "Secrets.h"
#include "ServerDatabase.h"
#include "Sessions.h"
#include "services/Credentials.h"
#include "support/BlockingClient.h"
#include "wire/Package.h"

namespace {

using Clock = std::chrono::steady_clock;

struct User {
    uint64_t id = 0;
    std::string phone;
    std::string key;
};

// One blocking connection with its own sequence numbers; call() sends a frame and reads its
// reply.
class Connection {
  public:
    explicit Connection(quint16 port) : client_(port) {}
    bool ok() const { return client_.ok(); }

    // The reply to a request built by `body` for the operation; nothing when it was lost.
    std::optional<Package> call(Operation operation, const std::function<void(Package&)>& body) {
        std::optional<Package> reply =
            exchange(static_cast<uint32_t>(subSystemOf(operation)), protocolOf(operation), body);
        if (reply && reply->operation() != operation) return std::nullopt;
        return reply;
    }
    // The floor: an operation the server does not know, with a body like a page request's.
    std::optional<Package> echo(const User& user) {
        return exchange(2, 99, [&](Package& p) {
            p.appendInt64(user.id);
            p.appendString(user.key);
        });
    }

  private:
    std::optional<Package> exchange(uint32_t subSystem, uint32_t protocol,
                                    const std::function<void(Package&)>& body) {
        Package request;
        for (const uint32_t word : {0u, Package::kMagic, Package::kVersion, subSystem, protocol,
                                    static_cast<uint32_t>(++sequence_)})
            request.appendInt32(word);
        body(request);
        std::optional<Package> reply = client_.call(request);
        if (reply && reply->packgeSequnce() != sequence_) return std::nullopt;
        return reply;
    }

    BlockingClient client_;
    int32_t sequence_ = 0;
};

// Latencies per kind of request, and what was lost.
struct Tally {
    std::map<std::string, std::vector<double>> micros;
    std::map<std::string, uint64_t> refused;  // answered with a non-zero code
    uint64_t lost = 0;
    void add(const Tally& other) {
        for (const auto& [kind, values] : other.micros)
            micros[kind].insert(micros[kind].end(), values.begin(), values.end());
        for (const auto& [kind, count] : other.refused)
            refused[kind] += count;
        lost += other.lost;
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// Times one request; a reply with a non-zero code counts as refused, none as lost.
template <class Fn>
std::optional<Package> timed(Tally& tally, const std::string& kind, Fn&& send) {
    const auto start = Clock::now();
    std::optional<Package> reply = send();
    if (!reply) {
        ++tally.lost;
        return reply;
    }
    tally.micros[kind].push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (reply->readResultCode() != 0) ++tally.refused[kind];
    return reply;
}

// The builder hashes the password as the app does.
std::optional<Package> signIn(Connection& connection, const User& user) {
    return connection.call(Operation::Login,
                           [&](Package& p) { p.loginWithAccountType(1, user.phone, "123456"); });
}

// Runs `clients` threads of `fn` while the server's event loop turns on this thread.
Tally runClients(int clients, const std::function<Tally(int)>& fn) {
    std::vector<Tally> tallies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            tallies[static_cast<std::size_t>(c)] = fn(c);
            ++done;
        });
    while (done < clients)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (std::thread& thread : threads)
        thread.join();
    Tally all;
    for (const Tally& tally : tallies)
        all.add(tally);
    return all;
}

void print(const char* title, const Tally& tally, double seconds) {
    uint64_t total = 0;
    for (const auto& [kind, values] : tally.micros)
        total += values.size();
    std::printf("%s: %.0f requests/s, lost %llu\n", title, static_cast<double>(total) / seconds,
                static_cast<unsigned long long>(tally.lost));
    std::printf("  %-10s %9s %9s %11s %11s\n", "request", "count", "refused", "p50 (us)",
                "p99 (us)");
    for (const auto& [kind, values] : tally.micros)
        std::printf(
            "  %-10s %9zu %9llu %11.0f %11.0f\n", kind.c_str(), values.size(),
            static_cast<unsigned long long>(tally.refused.count(kind) ? tally.refused.at(kind) : 0),
            percentile(values, 0.50), percentile(values, 0.99));
}

// One timeline page of ten from a random place in the 10,000 secrets, timed as "page".
bool timedPage(Tally& tally, Connection& connection, const User& user, std::mt19937& random) {
    const uint64_t cursor = random() % 9990;
    return timed(tally, "page",
                 [&] {
                     return connection.call(Operation::LastedFeeds, [&](Package& p) {
                         p.lastedFeedsWithUserId(user.id, user.key, 0, cursor, 10);
                     });
                 })
        .has_value();
}

Tally readPages(quint16 port, const User& user, double seconds, uint32_t seed) {
    Tally tally;
    Connection connection(port);
    std::mt19937 random(seed);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (connection.ok() && Clock::now() < end) {
        if (!timedPage(tally, connection, user, random)) break;
    }
    return tally;
}

// One client's pages, each after an echo on the same connection, timed apart.
Tally readPagesBesideEcho(quint16 port, const User& user, double seconds) {
    Tally tally;
    Connection connection(port);
    std::mt19937 random(1);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (connection.ok() && Clock::now() < end) {
        const auto start = Clock::now();
        if (!connection.echo(user)) {
            ++tally.lost;
            break;
        }
        tally.micros["echo"].push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!timedPage(tally, connection, user, random)) break;
    }
    return tally;
}

// One client of the mixed load: mostly reads, sometimes acts, and signs in once again at a
// random moment (the sign-ins wait their turn at the password workers).
Tally mixedClient(quint16 port, User user, double seconds, uint32_t seed) {
    Tally tally;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    Connection connection(port);
    std::mt19937 random(seed);
    const auto signInAt =
        start + std::chrono::duration<double>(seconds * (random() % 1000) / 1000.0);
    bool signedInAgain = false;
    std::vector<uint64_t> circle;
    while (connection.ok() && Clock::now() < end) {
        const uint32_t dice = random() % 100;
        const uint64_t secret = circle.empty() ? 1 : circle[random() % circle.size()];
        std::optional<Package> answer;
        if (!signedInAgain && Clock::now() >= signInAt) {
            signedInAgain = true;
            answer = timed(tally, "sign-in", [&] { return signIn(connection, user); });
            if (answer && answer->readResultCode() == 0) {
                answer->readInt64();
                user.key = answer->readString().value_or("");
            }
        } else if (dice < 50 || circle.empty()) {
            const uint64_t cursor = random() % 9990;
            answer = timed(tally, "page", [&] {
                return connection.call(Operation::LastedFeeds, [&](Package& p) {
                    p.lastedFeedsWithUserId(user.id, user.key, 0, cursor, 10);
                });
            });
            if (answer && answer->readResultCode() == 0) {
                answer->seek(Package::kHeaderSize + 12);
                for (uint32_t n = answer->readInt32(); n > 0 && !answer->overrun(); --n) {
                    const uint64_t id = answer->readInt64();
                    answer->readString();
                    answer->readInt32(), answer->readInt32(), answer->readInt32();
                    if (answer->readString().value_or("") == "朋友圈" && circle.size() < 200)
                        circle.push_back(id);
                }
            }
        } else if (dice < 65) {
            answer = timed(tally, "detail", [&] {
                return connection.call(Operation::FeedDetailInfo, [&](Package& p) {
                    p.feedDetailInfoWithUserId(user.id, user.key, secret);
                });
            });
        } else if (dice < 82) {
            const int32_t like = dice % 2 ? 1 : 2;
            answer = timed(tally, "like", [&] {
                return connection.call(Operation::SupportOrComment, [&](Package& p) {
                    p.supportOrCommentWithUserId(user.id, user.key, secret, 0, like, "");
                });
            });
        } else if (dice < 94) {
            answer = timed(tally, "comment", [&] {
                return connection.call(Operation::SupportOrComment, [&](Package& p) {
                    p.supportOrCommentWithUserId(user.id, user.key, secret, 0, 4, "抱抱你");
                });
            });
        } else {
            answer = timed(tally, "publish", [&] {
                return connection.call(Operation::PublishSecret, [&](Package& p) {
                    p.publishSecretWithUserId(user.id, user.key, "",
                                              R"({"content":"今天也要加油","img":"id:4"})");
                });
            });
        }
        if (!answer) break;
    }
    return tally;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    // "floor": only the pages beside the echo floor, e.g. for a profile of the page alone.
    const bool floorOnly = argc > 2 && std::string(argv[2]) == "floor";
    QTemporaryDir data;
    ServerOptions options;
    QString error;
    options.parse({QStringLiteral("bench"), QStringLiteral("--data"), data.path(),
                   QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--http-port"),
                   QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                   QStringLiteral("--limit"), QStringLiteral("connections-per-peer=128")},
                  &error);
    DevServer server(options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // 50 readers, each with 4 friends among 40 writers; 10,000 secrets, a third of them liked.
    Accounts& accounts = server.accounts();
    Secrets& secrets = server.secrets();
    std::vector<User> readers;
    {
        SQLite::Transaction transaction(server.database().db());
        const QByteArray password =
            Crypto::hashPassword(Credentials::encodePasswordWithsha1(QStringLiteral("123456")))
                .value();
        std::vector<uint64_t> writers;
        for (int i = 0; i < 40; ++i)
            writers.push_back(
                accounts.createUser(QStringLiteral("1380000%1").arg(1000 + i), password));
        for (int r = 0; r < 50; ++r) {
            const QString phone = QStringLiteral("1390000%1").arg(1000 + r);
            const uint64_t id = accounts.createUser(phone, password);
            QString book = QStringLiteral("[");
            for (int f = 0; f < 4; ++f)
                book += QStringLiteral("{\"name\":\"x\",\"phone\":\"1380000%1\"},")
                            .arg(1000 + (r * 4 + f) % 40);
            book.chop(1);
            accounts.storeContacts(id, book + ']');
            readers.push_back({id, phone.toStdString(), {}});
        }
        std::mt19937 random(7);
        for (int s = 0; s < 10'000; ++s) {
            const uint64_t secret =
                secrets
                    .publish(writers[random() % writers.size()], QString(),
                             QStringLiteral(
                                 "{\"content\":\"第%1个秘密，说给朋友们听\",\"img\":\"id:%2\"}")
                                 .arg(s)
                                 .arg(s % 12))
                    .second;
            if (s % 3 == 0) secrets.apply(writers[random() % writers.size()], secret, 0, 1, {}, 0);
        }
        transaction.commit();
    }
    for (User& reader : readers)
        reader.key = server.sessions().issue(reader.id).toStdString();
    const quint16 port = server.tcpPort();
    std::printf("%d readers, 10,000 secrets stored, %.0f s per run\n",
                static_cast<int>(readers.size()), seconds);
    // What a start costs beyond opening the file: the rule's state read into memory.
    const auto loadStart = Clock::now();
    secrets.reload();
    std::printf("secrets' rule state read in %.2f ms\n\n",
                std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count());

    for (const int clients : {1, 16}) {
        if (floorOnly) break;
        const Tally pages = runClients(clients, [&](int c) {
            return readPages(port, readers[static_cast<std::size_t>(c)], seconds,
                             static_cast<uint32_t>(c + 1));
        });
        print(clients == 1 ? "pages, 1 client" : "pages, 16 clients", pages, seconds);
    }

    const Tally floor =
        runClients(1, [&](int) { return readPagesBesideEcho(port, readers[0], seconds); });
    print("pages beside the echo floor, 1 client", floor, seconds);
    std::printf(
        "  page / echo: %.2f at p50, %.2f at p99\n\n",
        percentile(floor.micros.at("page"), 0.50) / percentile(floor.micros.at("echo"), 0.50),
        percentile(floor.micros.at("page"), 0.99) / percentile(floor.micros.at("echo"), 0.99));
    if (floorOnly) {
        server.stop();
        return 0;
    }

    // Readers while 4 connections sign in again and again, as users no reader is.
    for (const int clients : {1, 16}) {
        const Tally flood = runClients(clients + 4, [&](int c) {
            if (c < clients)
                return readPages(port, readers[static_cast<std::size_t>(c)], seconds,
                                 static_cast<uint32_t>(c + 100));
            Tally tally;
            Connection connection(port);
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            const User& user = readers[static_cast<std::size_t>(46 + c - clients)];
            while (connection.ok() && Clock::now() < end)
                if (!timed(tally, "sign-in", [&] { return signIn(connection, user); })) break;
            return tally;
        });
        print(clients == 1 ? "pages, 1 client, while 4 connections sign in without pause"
                           : "pages, 16 clients, while 4 connections sign in without pause",
              flood, seconds);
    }

    // The floods above used up the first keys of the users they signed in (a user keeps ten).
    for (User& reader : readers)
        reader.key = server.sessions().issue(reader.id).toStdString();
    const auto oneHash = Clock::now();
    Crypto::hashPassword(QStringLiteral("x")).value();
    std::printf("one Argon2id hash on this thread: %.0f ms\n\n",
                std::chrono::duration<double, std::milli>(Clock::now() - oneHash).count());
    const Tally mixed = runClients(50, [&](int c) {
        return mixedClient(port, readers[static_cast<std::size_t>(c)], seconds,
                           static_cast<uint32_t>(c + 1000));
    });
    print("mixed load, 50 clients", mixed, seconds);
    server.stop();
    return 0;
}
