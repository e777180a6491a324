/*
 * Builds one viewer's contact graph and a set of secrets that covers each reach the rule can
 * return. It then checks that Secrets::reach for a single secret and the paged timeline query
 * agree, first on the state kept in memory and then after Secrets::reload rebuilds it from the
 * database. Each Case holds the reach the test expects and whether the viewer removed or reported
 * it. expected() derives the page the timeline must return from those cases. Cursors are tried at
 * every boundary with several page sizes, and each item's label and like count are checked against
 * Secrets::label and the stored likes column.
 */
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Secrets.h"
#include "ServerDatabase.h"
#include "ServerFixture.h"

namespace {

using Reach = Secrets::Reach;

// The page picks its rows by the rule; the rule's answer for one secret is what every other
// operation asks. Both must agree on a world with every kind of secret, as kept while the world
// changed and as read back from the file.
class ServerPageRule : public ServerFixture {
  protected:
    // One published secret, the reach the viewer me must get for it, and whether it must appear on
    // her pages.
    struct Case {
        const char* name;
        uint64_t id;
        Reach reach;
        bool listed;  // on the viewer's pages (not removed or reported by her)
    };

    // A failed assertion here returns only from this helper; the calling test goes on with the
    // failure recorded.
    void like(const Session& who, uint64_t secret) { ASSERT_EQ(act(who, secret, 1), 0); }

    // The ids a page must hold after the cursor, at most `limit` of them.
    std::vector<uint64_t> expected(const std::vector<Case>& cases, uint64_t cursor, int limit) {
        // Walks the cases in the order they were added, so the ids come out ascending only because
        // each publish returns a larger id than the one before. Unlisted cases and Reach::None
        // never count. Example: with the cursor on a case's id and limit 2, it yields the next two
        // listed, reachable ids after it.
        std::vector<uint64_t> ids;
        for (const Case& c : cases)
            if (c.listed && c.reach != Reach::None && c.id > cursor &&
                static_cast<int>(ids.size()) < limit)
                ids.push_back(c.id);
        return ids;
    }
};

}  // namespace

TEST_F(ServerPageRule, ThePageQueryAndTheRuleForOneSecretAgree) {
    // me has f's number; f has g's; g has h's; s1…s3 have s's.
    const Session me = signUp(QStringLiteral("13900000001"));
    const Session f = signUp(QStringLiteral("13900000002"));
    const Session g = signUp(QStringLiteral("13900000003"));
    const Session h = signUp(QStringLiteral("13900000004"));
    const Session s = signUp(QStringLiteral("13900000005"));
    // Each fan holds s's number, so s's secrets can collect likes from people with no path to me.
    std::vector<Session> fans;
    for (const char* phone : {"13900000006", "13900000007", "13900000008"}) {
        fans.push_back(signUp(QString::fromLatin1(phone)));
        ASSERT_EQ(uploadBook(fans.back(), {QStringLiteral("13900000005")}), 0);
    }
    // The books are uploaded before anything is published, so every reach below is judged against
    // the whole graph.
    ASSERT_EQ(uploadBook(me, {QStringLiteral("13900000002")}), 0);
    ASSERT_EQ(uploadBook(f, {QStringLiteral("13900000003")}), 0);
    ASSERT_EQ(uploadBook(g, {QStringLiteral("13900000004")}), 0);

    std::vector<Case> cases;
    // Publishes the name as the secret's text, records the expected reach, and returns the new id
    // so likes can follow.
    auto add = [&](const char* name, const Session& author, Reach reach, bool listed = true) {
        cases.push_back({name, publish(author, QString::fromLatin1(name)), reach, listed});
        return cases.back().id;
    };
    add("own", me, Reach::Circle);
    add("friend", f, Reach::Circle);
    add("friend of a friend, no like", g, Reach::None);
    // g's secret stays None without a like, but a like from f, who is in my book, makes it Circle.
    like(f, add("friend of a friend, liked", g, Reach::Circle));
    add("stranger", s, Reach::None);
    // h is further away than g, yet likes from g and from f make this FriendLiked.
    const uint64_t friendLiked =
        add("two steps from my friend, she liked it", h, Reach::FriendLiked);
    like(g, friendLiked);
    like(f, friendLiked);
    const uint64_t popular = add("stranger's, three likes", s, Reach::Popular);
    for (const Session& fan : fans)
        like(fan, popular);
    // Two likes from strangers stay None, one below the three that make the Popular case.
    const uint64_t twoLikes = add("stranger's, two likes", s, Reach::None);
    like(fans[0], twoLikes);
    like(fans[1], twoLikes);
    // Removed and reported secrets keep their Circle reach for the single-secret rule but are
    // unlisted, so pages must leave them out.
    const uint64_t removed = add("friend's, removed by me", f, Reach::Circle, false);
    Package remove(Operation::DeleteFeedInMainView);
    remove.deleteFeedInMainViewWithUserId(me.userId, me.key, removed);
    Package removedReply = call(remove);
    ASSERT_EQ(result(removedReply), 0);
    const uint64_t reported = add("friend's, reported by me", f, Reach::Circle, false);
    Package report(Operation::ReportFeed);
    report.reportFeedWithUserId(me.userId, me.key, reported, 0, "广告");
    Package reportedReply = call(report);
    ASSERT_EQ(result(reportedReply), 0);
    // A like followed by action 2 must leave the reach at None, so the rule follows the current
    // likes and not past ones.
    const uint64_t unliked = add("friend of a friend, like taken back", g, Reach::None);
    like(f, unliked);
    ASSERT_EQ(act(f, unliked, 2), 0);
    // A final own secret makes the newest case reachable, so the cursors just before it and past
    // it have an item to find.
    add("own, the newest", me, Reach::Circle);

    Secrets& secrets = server->secrets();
    SQLite::Statement stored(server->database().db(), "select likes from secrets where id = ?");
    // Reuses one prepared statement; reset clears the previous step before the new bind. A missing
    // row reads as 0.
    auto likesStored = [&](uint64_t id) {
        stored.reset();
        stored.bind(1, static_cast<int64_t>(id));
        return stored.executeStep() ? stored.getColumn(0).getUInt() : 0u;
    };
    for (const char* state : {"as kept", "as loaded"}) {
        SCOPED_TRACE(state);
        // The second pass reloads Secrets from the database, so state rebuilt from the file is
        // held to the same answers.
        if (state == std::string("as loaded")) secrets.reload();
        for (const Case& c : cases)
            EXPECT_EQ(secrets.reach(me.userId, c.id), c.reach) << c.name;
        // An id past every case, and id 0, must both read as None.
        EXPECT_EQ(secrets.reach(me.userId, cases.back().id + 1), Reach::None) << "unknown";
        EXPECT_EQ(secrets.reach(me.userId, 0), Reach::None) << "unknown";

        // Cursors at every edge: before the first, on and just before each secret, past the last.
        std::vector<uint64_t> cursors{0, cases.back().id + 100};
        // Each case adds id - 1 and id, so each secret is tested both as the first item after the
        // cursor and as excluded by it.
        for (const Case& c : cases) {
            cursors.push_back(c.id - 1);
            cursors.push_back(c.id);
        }
        for (const uint64_t cursor : cursors)
            for (const int limit : {1, 2, 3, 50}) {
                // A limit of 50 is more than the number of cases, so that page takes everything
                // after the cursor.
                const Page page = timeline(me, cursor, limit);
                ASSERT_EQ(page.result, 0);
                std::vector<uint64_t> ids;
                for (const Item& item : page.items) {
                    ids.push_back(item.id);
                    const auto c = std::find_if(cases.begin(), cases.end(),
                                                [&](const Case& one) { return one.id == item.id; });
                    // An id outside the cases fails the test at once.
                    ASSERT_NE(c, cases.end());
                    EXPECT_EQ(item.label, Secrets::label(c->reach)) << c->name;
                    EXPECT_EQ(item.likes, likesStored(item.id)) << c->name;
                }
                const std::vector<uint64_t> want = expected(cases, cursor, limit);
                EXPECT_EQ(ids, want) << "cursor " << cursor << ", " << limit << " a page";
                // The returned cursor is the last id on the page, or the request's own cursor when
                // the page is empty.
                EXPECT_EQ(page.cursor, want.empty() ? cursor : want.back()) << "cursor " << cursor;
            }
    }
}
