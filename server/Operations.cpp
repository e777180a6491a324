/*
 * Turns one request frame into one reply frame. RequestReader reads the body's fields in order and
 * records whether the frame ran short or a string was not UTF-8; ReplyWriter starts the reply with
 * the request's subsystem, protocol and sequence words and enforces the reply size limit. handle
 * wraps dispatch so that the Done callback fires at most once, even when an operation throws or
 * answers later. dispatch picks the operation, reads its fields, checks the user's key for every
 * operation but sign-up and sign-in, and writes the result code followed by that operation's
 * fields.
 */
#include "Operations.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

#include "Accounts.h"
#include "ResultCode.h"
#include "Secrets.h"
#include "wire/Package.h"

namespace {

// The fields of a request body. A field cut short makes the whole frame malformed; a string
// that is not UTF-8 makes the request a bad one (-2).
class RequestReader {
  public:
    explicit RequestReader(const std::vector<uint8_t>& frame) : package_(frame) {
        package_.reset();
    }
    uint32_t u32() { return package_.readInt32(); }
    int32_t i32() { return package_.readSignedInt32(); }
    uint64_t u64() { return package_.readInt64(); }
    // An unreadable string yields an empty text and marks the request bad; reading goes on, so
    // malformed() can still report a frame that runs short afterwards.
    QString text() {
        const std::optional<std::string> bytes = package_.readString();
        if (!bytes) {
            badText_ = true;
            return {};
        }
        return QString::fromStdString(*bytes);
    }
    bool malformed() const { return package_.overrun(); }
    bool badText() const { return badText_; }

  private:
    Package package_;
    bool badText_ = false;
};

class ReplyWriter {
  public:
    // Reads the request's words from offset 12 on and writes six words: zero, the magic, the
    // version, then the request's subsystem, protocol and sequence, so a reply matches its
    // request.
    explicit ReplyWriter(const std::vector<uint8_t>& frame) {
        Package request(frame);
        request.seek(12);
        const uint32_t subSystem = request.readInt32();
        const uint32_t protocol = request.readInt32();
        const uint32_t sequence = request.readInt32();
        for (const uint32_t word :
             {0u, Package::kMagic, Package::kVersion, subSystem, protocol, sequence})
            package_.appendInt32(word);
    }
    ReplyWriter& i32(int32_t value) {
        return package_.appendInt32(static_cast<uint32_t>(value)), *this;
    }
    ReplyWriter& u32(uint32_t value) { return package_.appendInt32(value), *this; }
    ReplyWriter& u64(uint64_t value) { return package_.appendInt64(value), *this; }
    ReplyWriter& text(const QString& value) {
        return package_.appendString(value.toStdString()), *this;
    }
    ReplyWriter& text(const std::string& utf8) { return package_.appendString(utf8), *this; }
    // The frame; a failure code instead should it ever outgrow what the app accepts.
    std::vector<uint8_t> bytes() {
        // The length less its first four bytes is compared with the app's limit: a 16,777,220-byte
        // package passes at exactly 16,777,216, one byte more does not. An oversized reply keeps
        // only the first kHeaderSize bytes and carries ServerFault instead of its fields.
        if (package_.length() - 4 <= static_cast<int32_t>(Operations::kMaxReplyLengthWord))
            return package_.getData();
        std::fprintf(stderr, "reply of %d bytes not sent\n", package_.length());
        Package failure;
        failure.appendData(std::vector<uint8_t>(package_.getData().begin(),
                                                package_.getData().begin() + Package::kHeaderSize));
        failure.appendInt32(static_cast<uint32_t>(ResultCode::ServerFault));
        return failure.getData();
    }

  private:
    Package package_;
};

// Failure writes only the result code. Success adds the user id when withUser is set, which only
// the password-change reply leaves out, then the user key.
void writeSignedIn(ReplyWriter& out, const Accounts::SignedIn& result, bool withUser) {
    out.i32(result.result);
    if (result.result != ResultCode::Success) return;
    if (withUser) out.u64(result.userId);
    out.text(result.userKey);
}

// The secret items of the timeline and the collected list.
void writeItems(ReplyWriter& out, const std::vector<Secrets::Item>& items) {
    // The count word precedes the items, so an empty list is written as a lone zero.
    out.u32(static_cast<uint32_t>(items.size()));
    for (const Secrets::Item& item : items)
        out.u64(item.id)
            .text(item.contentJson)
            .u32(item.likes)
            .i32(item.likedByMe)
            .u32(item.comments)
            .text(item.label);
}

// The paging fields of 2/3 and 2/15.
struct PageRequest {
    uint32_t fetchTime = 0;
    uint64_t cursor = 0;
    int32_t limit = 0;
    // Field order on the wire: fetch time (32 bits), cursor (64 bits), limit (signed 32 bits).
    void read(RequestReader& in) {
        fetchTime = in.u32();
        cursor = in.u64();
        limit = in.i32();
    }
};

}  // namespace

void Operations::handle(const std::vector<uint8_t>& frame, const QString& peer, Done done) {
    // Whatever happens below, the connection gets one answer.
    auto answered = std::make_shared<bool>(false);
    Done once = [answered, done = std::move(done)](Reply reply) {
        if (std::exchange(*answered, true)) return;
        done(std::move(reply));
    };
    std::optional<Reply> now;
    try {
        // dispatch either returns the reply now or returns nothing after arranging for done to be
        // called later.
        now = dispatch(frame, peer, once);
    } catch (const std::exception& failure) {
        // The log names the operation when the frame carries a known one, else says unknown; the
        // connection then gets a ServerFault reply built from the same frame's header.
        std::fprintf(stderr, "request %s failed: %s\n",
                     std::string(Package(frame).operation() ? nameOf(*Package(frame).operation())
                                                            : "unknown")
                         .c_str(),
                     failure.what());
        now = ReplyWriter(frame).i32(ResultCode::ServerFault).bytes();
    }
    // An engaged now holding an empty Reply still goes through once: it is the no-reply answer for
    // a malformed frame, after which the connection is to be closed.
    if (now) once(std::move(*now));
}

std::optional<Operations::Reply> Operations::dispatch(const std::vector<uint8_t>& frame,
                                                      const QString& peer, const Done& done) {
    const std::optional<Operation> operation = Package(frame).operation();
    RequestReader in(frame);
    ReplyWriter out(frame);
    using Answer = std::optional<Operations::Reply>;

    // Reads the operation's fields; the reply is written only if they were all there.
    auto respond = [&](const std::function<void()>& read,
                       const std::function<void()>& run) -> Answer {
        // A frame that ran short returns an engaged answer holding no bytes; a bad string answers
        // BadRequest without running the operation; otherwise run writes its fields after the
        // header and the finished frame is returned.
        read();
        if (in.malformed()) return Operations::Reply();
        if (in.badText()) return out.i32(ResultCode::BadRequest).bytes();
        run();
        return out.bytes();
    };
    // The same for the operations that answer later, through done.
    auto defer = [&](const std::function<void()>& read,
                     const std::function<void()>& run) -> Answer {
        // Same checks, but a successful read returns nothing, so handle sends nothing and run must
        // reach done itself, at once or through a later callback.
        read();
        if (in.malformed()) return Operations::Reply();
        if (in.badText()) return out.i32(ResultCode::BadRequest).bytes();
        run();
        return std::nullopt;
    };
    // Writes a password operation's answer when it comes.
    auto later = [&frame, &done](bool withUser) {
        // frame and done are copied into the callback because it runs after dispatch has returned
        // and its locals are gone.
        return [frame, done, withUser](const Accounts::SignedIn& result) {
            ReplyWriter reply(frame);
            writeSignedIn(reply, result, withUser);
            done(reply.bytes());
        };
    };
    // Every operation but sign-up and sign-in starts with the user and a valid key.
    uint64_t user = 0;
    QString key;
    auto signedIn = [&](const std::function<void()>& readRest, const std::function<void()>& run) {
        return respond(
            [&] {
                // The user id and key come first in every such body, before readRest's fields; a
                // key that fails keyIsValid answers Unauthorised alone and run is skipped.
                user = in.u64();
                key = in.text();
                readRest();
            },
            [&] {
                if (!accounts_.keyIsValid(user, key)) {
                    out.i32(ResultCode::Unauthorised);
                    return;
                }
                run();
            });
    };

    // A frame with no recognised operation is answered Refused rather than closed.
    if (!operation) return out.i32(ResultCode::Refused).bytes();
    switch (*operation) {
        case Operation::Regist: {
            int32_t type = 0, step = 0;
            QString phone, code, password;
            auto read = [&] {
                type = in.i32();
                phone = in.text();
                step = in.i32();
                code = in.text();
                password = in.text();
            };
            return defer(read, [&] {
                // Only type 1 is accepted. Step 1 requests a code and answers immediately with its
                // result through done; step 2 signs up and answers when the password work
                // completes. Anything else answers BadRequest through the same later writer, which
                // then writes only the code.
                if (type != 1 || (step != 1 && step != 2))
                    later(true)({ResultCode::BadRequest, 0, {}});
                else if (step == 1)
                    done(ReplyWriter(frame).i32(accounts_.requestCode(phone, peer)).bytes());
                else
                    accounts_.signUp(phone, code, password, peer, later(true));
            });
        }
        case Operation::Login: {
            int32_t type = 0;
            QString phone, password;
            return defer(
                [&] {
                    type = in.i32();
                    phone = in.text();
                    password = in.text();
                },
                [&] {
                    // Any type but 1 is answered BadRequest without reaching the password work.
                    if (type != 1)
                        later(true)({ResultCode::BadRequest, 0, {}});
                    else
                        accounts_.signIn(phone, password, peer, later(true));
                });
        }
        case Operation::ChangePassword: {
            uint64_t changer = 0;
            QString changerKey, oldHash, newHash;
            return defer(
                [&] {
                    changer = in.u64();
                    changerKey = in.text();
                    oldHash = in.text();
                    newHash = in.text();
                },
                [&] {
                    // Password change reads its own user and key instead of using signedIn,
                    // because it answers through done; its reply never carries a user id.
                    if (!accounts_.keyIsValid(changer, changerKey))
                        later(false)({ResultCode::Unauthorised, 0, {}});
                    else
                        accounts_.changePassword(changer, oldHash, newHash, peer, later(false));
                });
        }
        case Operation::UpdateContractList: {
            QString json;
            return signedIn([&] { json = in.text(); },
                            [&] { out.i32(accounts_.storeContacts(user, json)); });
        }
        case Operation::FetchNumberOfFriends:
            return signedIn([] {},
                            [&] {
                                out.i32(ResultCode::Success)
                                    .u32(static_cast<uint32_t>(accounts_.friendsOf(user).size()));
                            });
        case Operation::PublishSecret: {
            QString location, content;
            return signedIn([&] { location = in.text(), content = in.text(); },
                            [&] {
                                // The new secret's id follows the code only on success.
                                const auto [result, id] = secrets_.publish(user, location, content);
                                out.i32(result);
                                if (result == ResultCode::Success) out.u64(id);
                            });
        }
        case Operation::SupportOrComment: {
            uint64_t secret = 0, comment = 0;
            int32_t operation = 0;
            QString text;
            return signedIn(
                [&] {
                    secret = in.u64();
                    comment = in.u64();
                    operation = in.i32();
                    text = in.text();
                },
                [&] {
                    const Secrets::Action action =
                        secrets_.act(user, secret, comment, operation, text);
                    // On success the action's first and second values follow the code; a failure
                    // sends the code alone.
                    out.i32(action.result);
                    if (action.result == ResultCode::Success)
                        out.u64(action.first).u64(action.second);
                });
        }
        case Operation::LastedFeeds: {
            PageRequest page;
            return signedIn([&] { page.read(in); },
                            [&] {
                                const Secrets::Page result = secrets_.timeline(
                                    user, page.fetchTime, page.cursor, page.limit);
                                // The result code is always Success here; the next cursor precedes
                                // the items.
                                out.i32(ResultCode::Success).u64(result.cursor);
                                writeItems(out, result.items);
                            });
        }
        case Operation::FeedDetailInfo: {
            uint64_t secret = 0;
            return signedIn([&] { secret = in.u64(); },
                            [&] {
                                const Secrets::Detail detail = secrets_.detail(user, secret);
                                out.i32(detail.result);
                                if (detail.result != ResultCode::Success) return;
                                // On success the counts are followed by one record per comment,
                                // each repeating the secret's id before its own fields.
                                out.u32(detail.likes)
                                    .i32(detail.likedByMe)
                                    .i32(detail.canComment)
                                    .u32(static_cast<uint32_t>(detail.comments.size()));
                                for (const Secrets::CommentItem& c : detail.comments)
                                    out.u64(secret)
                                        .u64(c.id)
                                        .text(c.text)
                                        .u32(c.floor)
                                        .u32(c.avatar)
                                        .u32(c.likes)
                                        .i32(c.likedByMe)
                                        .u32(c.created);
                            });
        }
        case Operation::CollectFeed: {
            uint64_t secret = 0;
            return signedIn([&] { secret = in.u64(); },
                            [&] { out.i32(secrets_.collect(user, secret)); });
        }
        case Operation::ReportFeed: {
            uint64_t secret = 0;
            int32_t uniqueCode = 0;
            QString reason;
            return signedIn([&] { secret = in.u64(), uniqueCode = in.i32(), reason = in.text(); },
                            [&] { out.i32(secrets_.report(user, secret, uniqueCode, reason)); });
        }
        case Operation::DeleteFeedInMainView: {
            uint64_t secret = 0;
            return signedIn([&] { secret = in.u64(); },
                            [&] { out.i32(secrets_.remove(user, secret)); });
        }
        case Operation::FetchCollectedFeeds:
            return signedIn([] {},
                            [&] {
                                out.i32(ResultCode::Success);
                                writeItems(out, secrets_.collected(user));
                            });
        case Operation::FetchGuideQuestion: {
            PageRequest page;  // questions page by their cursor alone
            return signedIn(
                [&] { page.read(in); },
                [&] {
                    const auto [last, list] = secrets_.questions(page.cursor, page.limit);
                    // The last id returned is written before the count and the questions.
                    out.i32(ResultCode::Success).u64(last).u32(static_cast<uint32_t>(list.size()));
                    for (const Secrets::Question& question : list)
                        out.u64(question.id).text(question.contentJson);
                });
        }
        case Operation::SuggestForUs: {
            QString text;
            return signedIn([&] { text = in.text(); },
                            [&] { out.i32(secrets_.feedback(user, text)); });
        }
        case Operation::UpdateAPNsToken: {
            int32_t phase = 0, systemCode = 0;
            QString token;
            return signedIn([&] { phase = in.i32(), token = in.text(), systemCode = in.i32(); },
                            [&] { out.i32(secrets_.pushToken(user, phase, token, systemCode)); });
        }
    }
    // Reached for an operation value the switch does not handle.
    return out.i32(ResultCode::Refused).bytes();
}
