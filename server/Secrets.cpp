/*
 * Carries out the secret operations over the database and an in-memory SecretIndex: each write is
 * stored first and then reported to index_, and each read asks index_ which secrets the viewer may
 * see before items reads the columns the index does not hold. viewer builds the visibility input
 * from the user's circle in Accounts and her muted flag. act checks a like or comment request and
 * hands it to apply, which writes it. index_ is loaded when the object is built and again by
 * reload.
 */
#include "Secrets.h"

#include <SQLiteCpp/Savepoint.h>
#include <SQLiteCpp/Statement.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <string>

#include "Accounts.h"
#include "ResultCode.h"
#include "ServerDatabase.h"
#include "StatementLease.h"
#include "wire/Operation.h"

namespace {

// toStdString gives UTF-8, the form the text columns are stored in.
std::string text(const QString& value) {
    return value.toStdString();
}
QString qtext(const SQLite::Column& column) {
    return QString::fromStdString(column.getString());
}

// A picked secret's row: what the index does not keep.
const char* const kItemRow = "select content, demo, comments from secrets where id = ?";

// Placeholder in demo content for this server's HTTP address.
const QString kDemoHttp = QStringLiteral("{{HTTP}}");

}  // namespace

Secrets::Secrets(ServerDatabase& database, Accounts& accounts, Clock clock,
                 std::function<QString()> httpBase)
    : database_(database),
      accounts_(accounts),
      clock_(std::move(clock)),
      httpBase_(std::move(httpBase)) {
    // A load that throws escapes the constructor.
    index_.load(database_);
}

void Secrets::reload() {
    index_.load(database_);
}

// Built once from label and indexed by the enum's value, None being 0 and empty; the returned
// reference stays valid for the life of the program.
const std::string& Secrets::labelText(Reach reach) {
    static const std::array<std::string, 4> texts{"", label(Reach::Circle).toStdString(),
                                                  label(Reach::FriendLiked).toStdString(),
                                                  label(Reach::Popular).toStdString()};
    return texts[static_cast<std::size_t>(reach)];
}

QString Secrets::label(Reach reach) {
    switch (reach) {
        case Reach::Circle:
            return QStringLiteral("朋友圈");
        case Reach::FriendLiked:
            return QStringLiteral("好友赞过");
        case Reach::Popular:
            return QStringLiteral("热门");
        case Reach::None:
            break;
    }
    return QStringLiteral("");
}

// The search resumes past the inserted address, so an address that itself contains the placeholder
// is not expanded again: a 20-character address inserted at 5 makes the next search start at 25.
std::string Secrets::presentable(const std::string& contentJson) const {
    std::string content = contentJson;
    const std::string base = httpBase_().toStdString();
    const std::string mark = kDemoHttp.toStdString();
    for (auto at = content.find(mark); at != std::string::npos;
         at = content.find(mark, at + base.size()))
        content.replace(at, mark.size(), base);
    return content;
}

QString Secrets::presentable(const QString& contentJson, bool demo) const {
    // Demo photos live on this server, wherever it listens now.
    if (!demo) return contentJson;
    QString content = contentJson;
    return content.replace(kDemoHttp, httpBase_());
}

// The circle's friends and friends-of-friends are copied into the vectors SecretIndex
// binary-searches, so they must come out of the circle in ascending order.
Secrets::Viewer Secrets::viewer(uint64_t user) {
    Viewer v;
    v.circle.user = user;
    v.muted = accounts_.isMuted(user);
    const std::shared_ptr<const FriendGraph::Circle> circle = accounts_.circleOf(user);
    v.circle.friends.assign(circle->friends.begin(), circle->friends.end());
    v.circle.friendsOfFriends.assign(circle->friendsOfFriends.begin(),
                                     circle->friendsOfFriends.end());
    return v;
}

// Builds a fresh viewer on each call.
Secrets::Reach Secrets::reach(uint64_t user, uint64_t secret) {
    return index_.reach(viewer(user).circle, secret);
}

// One prepared row read serves every pick, reset after each step so it can be bound again. A pick
// whose row is not found is left out, so the result can be shorter than picks.
std::vector<Secrets::Item> Secrets::items(const Viewer& viewer,
                                          const std::vector<SecretIndex::Pick>& picks) {
    std::vector<Item> out;
    out.reserve(picks.size());
    auto row = database_.statement(kItemRow);
    for (const SecretIndex::Pick& pick : picks) {
        row.bind(1, static_cast<int64_t>(pick.id));
        if (row.executeStep()) {
            Item item;
            item.id = pick.id;
            // Sent as stored, UTF-8 in and out; only a demo row's photo address is filled in.
            item.contentJson = row.getColumn(0).getString();
            if (row.getColumn(1).getInt() != 0) item.contentJson = presentable(item.contentJson);
            item.comments = static_cast<uint32_t>(row.getColumn(2).getInt());
            item.likes = pick.likes;
            // A muted viewer gets kMutedLikeState in place of whether she liked it.
            item.likedByMe = viewer.muted ? kMutedLikeState : pick.likedByViewer;
            item.label = labelText(pick.reach);
            out.push_back(std::move(item));
        }
        row.reset();
    }
    return out;
}

std::pair<int32_t, uint64_t> Secrets::publish(uint64_t user, const QString& locationJson,
                                              const QString& contentJson, qint64 created,
                                              bool demo) {
    const QByteArray json = contentJson.toUtf8();
    const QJsonObject content = QJsonDocument::fromJson(json).object();
    const QString secretText = content.value(QStringLiteral("content")).toString();
    // Text length counts UTF-16 units, while content and location sizes count UTF-8 bytes. Content
    // that is not a JSON object parses to an empty object, has no text and is refused here, before
    // anything is written.
    if (secretText.isEmpty() || secretText.size() > kMaxSecretText ||
        json.size() > kMaxContentJson ||
        content.value(QStringLiteral("img")).toString().size() > kMaxImage ||
        locationJson.toUtf8().size() > kMaxLocationJson)
        return {ResultCode::BadRequest, 0};
    auto insert = database_.statement(
        "insert into secrets (author, content, location, created, demo) "
        "values (?, ?, ?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(user));
    insert.bind(2, text(contentJson));
    insert.bind(3, text(locationJson));
    // A created of 0 means now.
    const qint64 at = created ? created : clock_();
    insert.bind(4, static_cast<int64_t>(at));
    insert.bind(5, demo ? 1 : 0);
    insert.exec();
    // The id of the row just inserted on this connection.
    const auto id = static_cast<uint64_t>(database_.db().getLastInsertRowid());
    // The index learns of the secret only after the insert succeeded.
    index_.published(id, user, at);
    return {ResultCode::Success, id};
}

Secrets::Page Secrets::timeline(uint64_t user, uint32_t fetchTime, uint64_t cursor, int32_t limit) {
    const Viewer me = viewer(user);
    // fetchTime acts as the page's since, so only secrets created after it are returned; limit is
    // clamped to 1..kMaxPage, so 0 or a negative asks for one.
    const std::vector<SecretIndex::Pick> picks = index_.page(
        me.circle, cursor, fetchTime, static_cast<std::size_t>(std::clamp(limit, 1, kMaxPage)));
    Page page;
    page.items = items(me, picks);
    // Past every pick, also one whose row could not be read, so the next page moves on.
    page.cursor = picks.empty() ? cursor : picks.back().id;
    return page;
}

std::vector<Secrets::Item> Secrets::collected(uint64_t user) {
    const Viewer me = viewer(user);
    // The newest collected first, so the cap keeps what the user collected last.
    auto query = database_.statement(
        "select secret from collected where user = ? order by created desc, secret desc");
    query.bind(1, static_cast<int64_t>(user));
    std::vector<SecretIndex::Pick> picks;
    // Only kept picks count toward the cap; rows the user may no longer see, or has hidden, are
    // passed over and the read goes on.
    while (picks.size() < kMaxListItems && query.executeStep()) {
        const auto secret = static_cast<uint64_t>(query.getColumn(0).getInt64());
        SecretIndex::Pick pick;
        if (index_.pick(me.circle, secret, &pick) && !index_.isHidden(user, secret))
            picks.push_back(pick);
    }
    query.reset();
    // Sorted by id so the list goes out oldest secret first, whatever order it was collected in.
    std::sort(picks.begin(), picks.end(),
              [](const SecretIndex::Pick& a, const SecretIndex::Pick& b) { return a.id < b.id; });
    return items(me, picks);
}

std::pair<uint64_t, std::vector<Secrets::Question>> Secrets::questions(uint64_t cursor,
                                                                       int32_t limit) {
    auto query =
        database_.statement("select id, content from questions where id > ? order by id limit ?");
    query.bind(1, static_cast<int64_t>(cursor));
    query.bind(2, std::clamp(limit, 1, kMaxPage));
    std::vector<Question> list;
    // With no rows the cursor comes back unchanged. Every question's content is treated as demo
    // content.
    uint64_t last = cursor;
    while (query.executeStep()) {
        last = static_cast<uint64_t>(query.getColumn(0).getInt64());
        list.push_back({last, presentable(qtext(query.getColumn(1)), true)});
    }
    return {last, list};
}

Secrets::Detail Secrets::detail(uint64_t user, uint64_t secret) {
    Detail out;
    const Viewer me = viewer(user);
    SecretIndex::Pick pick;
    // A secret the viewer may not see returns the default Detail untouched.
    if (!index_.pick(me.circle, secret, &pick)) return out;
    // The fourth field is 1 when the viewer may comment (Circle) and 2 otherwise.
    out = {ResultCode::Success,
           pick.likes,
           me.muted ? kMutedLikeState : pick.likedByViewer,
           pick.reach == Reach::Circle ? 1 : 2,
           {}};

    // The last comments of a long thread, in floor order.
    auto comments = database_.statement(R"SQL(
        select * from (select c.id, c.text, c.floor, c.avatar, c.created, c.author,
            (select count(*) from comment_likes k where k.comment = c.id),
            exists(select 1 from comment_likes k where k.comment = c.id and k.user = ?1)
        from comments c where c.secret = ?2 order by c.floor desc limit ?3) order by 3)SQL");
    // ?1 is the viewer for the liked-by-me test, ?2 the secret, ?3 the cap. The inner query takes
    // the newest comments by floor and the outer puts them back in ascending floor: with floors 1
    // to 5 and a cap of 3, floors 3, 4 and 5 come back in that order.
    comments.bind(1, static_cast<int64_t>(user));
    comments.bind(2, static_cast<int64_t>(secret));
    comments.bind(3, kMaxListItems);
    while (comments.executeStep()) {
        CommentItem c;
        c.id = static_cast<uint64_t>(comments.getColumn(0).getInt64());
        c.text = qtext(comments.getColumn(1));
        c.floor = static_cast<uint32_t>(comments.getColumn(2).getInt());
        c.avatar = static_cast<uint32_t>(comments.getColumn(3).getInt());
        c.created = static_cast<uint32_t>(comments.getColumn(4).getInt64());
        const bool mine = static_cast<uint64_t>(comments.getColumn(5).getInt64()) == user;
        c.likes = static_cast<uint32_t>(comments.getColumn(6).getInt());
        // -1 marks the viewer's own comment; otherwise 1 or 0 for whether she liked it.
        c.likedByMe = mine ? -1 : comments.getColumn(7).getInt();
        out.comments.push_back(c);
    }
    return out;
}

// Refusals return an Action whose result is left at its default; only an empty or over-long
// comment is marked BadRequest.
Secrets::Action Secrets::act(uint64_t user, uint64_t secret, uint64_t comment, int32_t operation,
                             const QString& commentText) {
    using Op = SupportOperation;
    Action out;
    out.first = secret;
    const auto op = static_cast<Op>(operation);
    const bool known = op == Op::LikeSecret || op == Op::UnlikeSecret || op == Op::Comment ||
                       op == Op::LikeComment || op == Op::UnlikeComment;
    // Unknown operation codes are refused before any visibility check.
    if (!known) return out;
    const Reach seen = reach(user, secret);
    if (seen == Reach::None) return out;
    const bool adds = op == Op::LikeSecret || op == Op::Comment || op == Op::LikeComment;
    // A muted user may still unlike, but may not like or comment.
    if (adds && accounts_.isMuted(user)) return out;
    if (op == Op::Comment) {
        // Only in the commenter's circle, never empty, never longer than one can type.
        if (commentText.trimmed().isEmpty() || commentText.size() > kMaxCommentText) {
            out.result = ResultCode::BadRequest;
            return out;
        }
        // Text is checked before reach, so a bad comment on a secret outside the circle still gets
        // BadRequest.
        if (seen != Reach::Circle) return out;
    }
    // A created of 0 makes apply stamp the change with the clock.
    return apply(user, secret, comment, operation, commentText, 0);
}

// Performs the change with no visibility or mute checks of its own; act makes them.
Secrets::Action Secrets::apply(uint64_t user, uint64_t secret, uint64_t comment, int32_t operation,
                               const QString& commentText, qint64 created) {
    using Op = SupportOperation;
    Action out;
    out.first = secret;
    const auto op = static_cast<Op>(operation);
    if (op == Op::LikeSecret || op == Op::UnlikeSecret) {
        auto change = database_.statement(
            op == Op::LikeSecret ? "insert or ignore into likes (secret, user) values (?, ?)"
                                 : "delete from likes where secret = ? and user = ?");
        // The change and the recount share a savepoint, so the stored count matches the likes
        // rows.
        SQLite::Savepoint transaction(database_.db(), "like");
        change.bind(1, static_cast<int64_t>(secret));
        change.bind(2, static_cast<int64_t>(user));
        change.exec();
        // The count the visibility rule reads, kept beside the likes themselves.
        auto count = database_.statement(
            "update secrets set likes = (select count(*) from likes where secret = ?1) "
            "where id = ?1 returning likes");
        // Counted again from likes rather than adding one, so a repeated like or an unlike of
        // nothing leaves the count right; the new count goes back in out.second.
        count.bind(1, static_cast<int64_t>(secret));
        if (count.executeStep()) out.second = static_cast<uint64_t>(count.getColumn(0).getInt64());
        count.reset();
        transaction.release();
        // The index changes only after the savepoint is released.
        index_.liked(secret, user, op == Op::LikeSecret);
        out.result = ResultCode::Success;
        return out;
    }
    if (op == Op::LikeComment || op == Op::UnlikeComment) {
        auto belongs = database_.statement("select 1 from comments where id = ? and secret = ?");
        belongs.bind(1, static_cast<int64_t>(comment));
        belongs.bind(2, static_cast<int64_t>(secret));
        // A comment that is not on this secret is refused with the default Action.
        if (!belongs.executeStep()) return out;
        auto change = database_.statement(
            op == Op::LikeComment
                ? "insert or ignore into comment_likes (comment, user) values (?, ?)"
                : "delete from comment_likes where comment = ? and user = ?");
        change.bind(1, static_cast<int64_t>(comment));
        change.bind(2, static_cast<int64_t>(user));
        change.exec();
        // For comment likes out.second is the comment id, not a count.
        out.second = comment;
        out.result = ResultCode::Success;
        return out;
    }
    // Reading the next floor, inserting the row and raising the count happen under one savepoint.
    SQLite::Savepoint transaction(database_.db(), "change");
    auto facts = database_.statement(R"SQL(
        select (select author from secrets where id = ?1),
               (select coalesce(max(floor), 0) from comments where secret = ?1),
               (select avatar from comments where secret = ?1 and author = ?2 limit 1),
               (select count(distinct author) from comments where secret = ?1
                    and author != (select author from secrets where id = ?1)))SQL");
    // Reads the author, the highest floor, the commenter's earlier avatar on this thread, and how
    // many distinct people other than the author have commented.
    facts.bind(1, static_cast<int64_t>(secret));
    facts.bind(2, static_cast<int64_t>(user));
    facts.executeStep();
    const auto author = static_cast<uint64_t>(facts.getColumn(0).getInt64());
    // The first comment is floor 1, as max(floor) is coalesced to 0.
    const int floor = facts.getColumn(1).getInt() + 1;
    int avatar = 0;
    // The author's comments carry avatar 0. Anyone else keeps the avatar of an earlier comment on
    // this thread, or else takes the next in turn: with two others already commenting she gets 2 %
    // kAvatarCount + 1, which is 3 when kAvatarCount is above 2.
    if (user != author) {
        avatar = facts.getColumn(2).isNull() ? facts.getColumn(3).getInt() % kAvatarCount + 1
                                             : facts.getColumn(2).getInt();
    }
    facts.reset();
    auto insert = database_.statement(
        "insert into comments (secret, author, text, floor, avatar, created) "
        "values (?, ?, ?, ?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(secret));
    insert.bind(2, static_cast<int64_t>(user));
    insert.bind(3, text(commentText));
    insert.bind(4, floor);
    insert.bind(5, avatar);
    insert.bind(6, static_cast<int64_t>(created ? created : clock_()));
    insert.exec();
    out.second = static_cast<uint64_t>(database_.db().getLastInsertRowid());
    // The secrets row keeps its own comment count, which items reads.
    auto count = database_.statement("update secrets set comments = comments + 1 where id = ?");
    count.bind(1, static_cast<int64_t>(secret));
    count.exec();
    transaction.release();
    out.result = ResultCode::Success;
    return out;
}

int32_t Secrets::collect(uint64_t user, uint64_t secret) {
    if (reach(user, secret) == Reach::None) return ResultCode::Refused;
    // Collecting twice keeps the first row and its time.
    auto insert = database_.statement(
        "insert or ignore into collected (user, secret, created) values (?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(user));
    insert.bind(2, static_cast<int64_t>(secret));
    insert.bind(3, static_cast<int64_t>(clock_()));
    insert.exec();
    return ResultCode::Success;
}

int32_t Secrets::report(uint64_t user, uint64_t secret, int32_t uniqueCode, const QString& reason) {
    // Reason length is checked before visibility, so an over-long reason is BadRequest even for a
    // secret the user cannot see.
    if (reason.size() > kMaxReason) return ResultCode::BadRequest;
    if (reach(user, secret) == Reach::None) return ResultCode::Refused;
    auto insert = database_.statement(
        "insert into reports (user, secret, reason, unique_code, created) "
        "values (?, ?, ?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(user));
    insert.bind(2, static_cast<int64_t>(secret));
    insert.bind(3, text(reason));
    insert.bind(4, uniqueCode);
    insert.bind(5, static_cast<int64_t>(clock_()));
    insert.exec();
    // Reporting hides the secret from the reporter's lists at once.
    index_.hidden(user, secret);
    return ResultCode::Success;
}

int32_t Secrets::remove(uint64_t user, uint64_t secret) {
    if (reach(user, secret) == Reach::None) return ResultCode::Refused;
    auto insert = database_.statement("insert or ignore into removed (user, secret) values (?, ?)");
    insert.bind(1, static_cast<int64_t>(user));
    insert.bind(2, static_cast<int64_t>(secret));
    insert.exec();
    // Hides the secret from this user's lists; SecretPage also stops showing it when this user is
    // its author.
    index_.hidden(user, secret);
    return ResultCode::Success;
}

int32_t Secrets::feedback(uint64_t user, const QString& feedbackText) {
    // Text that is blank after trimming is refused.
    if (feedbackText.trimmed().isEmpty() || feedbackText.size() > kMaxFeedback)
        return ResultCode::BadRequest;
    auto insert =
        database_.statement("insert into feedback (user, text, created) values (?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(user));
    insert.bind(2, text(feedbackText));
    insert.bind(3, static_cast<int64_t>(clock_()));
    insert.exec();
    return ResultCode::Success;
}

int32_t Secrets::pushToken(uint64_t user, int32_t phase, const QString& token, int32_t systemCode) {
    if (phase == static_cast<int32_t>(TokenPhase::Register)) {
        if (token.isEmpty() || token.size() > kMaxPushToken) return ResultCode::BadRequest;
        // Stores the token with the current time; insert or replace overwrites a conflicting row.
        auto store = database_.statement(
            "insert or replace into push_tokens (user, token, system, updated) "
            "values (?, ?, ?, ?)");
        store.bind(1, static_cast<int64_t>(user));
        store.bind(2, text(token));
        store.bind(3, systemCode);
        store.bind(4, static_cast<int64_t>(clock_()));
        store.exec();
        return ResultCode::Success;
    }
    if (phase == static_cast<int32_t>(TokenPhase::Withdraw)) {
        // Withdrawing deletes every token row of the user.
        auto withdraw = database_.statement("delete from push_tokens where user = ?");
        withdraw.bind(1, static_cast<int64_t>(user));
        withdraw.exec();
        return ResultCode::Success;
    }
    // Any other phase value is BadRequest.
    return ResultCode::BadRequest;
}

// Takes created as given, with no clock fallback, and stores the content without checks.
uint64_t Secrets::addQuestion(const QString& contentJson, qint64 created) {
    auto insert = database_.statement("insert into questions (content, created) values (?, ?)");
    insert.bind(1, text(contentJson));
    insert.bind(2, static_cast<int64_t>(created));
    insert.exec();
    return static_cast<uint64_t>(database_.db().getLastInsertRowid());
}
