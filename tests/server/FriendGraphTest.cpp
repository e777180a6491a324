#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "FriendGraph.h"
#include "ServerFixture.h"

namespace {

// Friendships as the server's tables make them: an owner's book names her friends.
class Friendships {
  public:
    std::set<uint64_t> friendsOf(uint64_t user) {
        ++questions;
        std::set<uint64_t> friends;
        for (const auto& [owner, named] : edges)
            if (owner == user) friends.insert(named);
        return friends;
    }
    std::set<uint64_t> friendOf(uint64_t user) {
        std::set<uint64_t> owners;
        for (const auto& [owner, named] : edges)
            if (named == user) owners.insert(owner);
        return owners;
    }
    void toggle(uint64_t owner, uint64_t named) {
        if (!edges.erase({owner, named})) edges.insert({owner, named});
    }
    FriendGraph::Circle fresh(uint64_t user) {
        FriendGraph::Circle circle;
        circle.friends = friendsOf(user);
        for (const uint64_t f : circle.friends)
            for (const uint64_t ff : friendsOf(f))
                if (ff != user && !circle.friends.contains(ff)) circle.friendsOfFriends.insert(ff);
        return circle;
    }

    std::set<std::pair<uint64_t, uint64_t>> edges;
    int questions = 0;
};

}  // namespace

TEST(FriendGraph, KeptCirclesAreAlwaysTheOnesTheFriendshipsMakeNow) {
    constexpr uint64_t kUsers = 40;
    Friendships world;
    std::mt19937 random(11);
    for (int i = 0; i < 80; ++i)
        world.toggle(random() % kUsers + 1, random() % kUsers + 1);
    std::erase_if(world.edges, [](const auto& edge) { return edge.first == edge.second; });
    FriendGraph graph([&](uint64_t user) { return world.friendsOf(user); },
                      [&](uint64_t user) { return world.friendOf(user); });

    int kept = 0;
    for (int change = 0; change < 300; ++change) {
        // One user's book changes: the old one goes, a few numbers come.
        const uint64_t user = random() % kUsers + 1;
        const std::set<uint64_t> before = world.friendsOf(user);
        for (const uint64_t old : before)
            world.toggle(user, old);
        for (int k = random() % 3; k >= 0; --k) {
            const uint64_t other = random() % kUsers + 1;
            if (other != user && !world.friendsOf(user).contains(other)) world.toggle(user, other);
        }
        graph.changed(user, before);
        kept += static_cast<int>(graph.circlesKept());
        for (uint64_t u = 1; u <= kUsers; ++u)
            ASSERT_EQ(*graph.circleOf(u), world.fresh(u)) << "user " << u << ", change " << change;
    }
    EXPECT_GT(kept, 300 * 20) << "most circles are far from any one change and stay kept";

    world.questions = 0;
    for (uint64_t u = 1; u <= kUsers; ++u)
        graph.circleOf(u);
    EXPECT_EQ(world.questions, 0) << "nothing changed: every circle comes from the cache";
}

namespace {

// Me, my friend f, and a stranger who does not know us yet.
class ServerFriendGraph : public ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        me = signUp(QStringLiteral("13800000001"));
        f = signUp(QStringLiteral("13800000002"));
        stranger = signUp(QStringLiteral("13800000003"));
        ASSERT_EQ(uploadBook(me, {QStringLiteral("13800000002"), QStringLiteral("13800000009")}),
                  0);
    }
    QString labelFor(const Session& viewer, uint64_t secret) {
        for (const Item& item : timeline(viewer).items)
            if (item.id == secret) return item.label;
        return QStringLiteral("unseen");
    }
    Session me, f, stranger;
};

}  // namespace

TEST_F(ServerFriendGraph, CirclesFollowBooksTwoStepsAwayAndNewUsers) {
    const uint64_t liked = publish(stranger, QStringLiteral("陌生人的"));
    EXPECT_EQ(labelFor(me, liked), QStringLiteral("unseen")) << "my circle is kept now";

    // My friend's book names the stranger: she becomes a friend of my friend, and my friend
    // (who sees her secret now) likes it.
    ASSERT_EQ(uploadBook(f, {QStringLiteral("13800000003")}), 0);
    ASSERT_EQ(act(f, liked, 1), 0);
    EXPECT_EQ(labelFor(me, liked), QStringLiteral("朋友圈"));

    // A new user whose number my book already holds is my friend at once.
    const Session late = signUp(QStringLiteral("13800000009"));
    const uint64_t hers = publish(late, QStringLiteral("新朋友的"));
    EXPECT_EQ(labelFor(me, hers), QStringLiteral("朋友圈"));

    // My friend's new book no longer names the stranger.
    ASSERT_EQ(uploadBook(f, {}), 0);
    EXPECT_EQ(labelFor(me, liked), QStringLiteral("好友赞过"));
}
