/*
 * Keeps each user's friends and friends of friends, built on demand from the two lookup callbacks,
 * and drops them when friendships change. Each kept circle is registered in builtFrom_ under the
 * user and under every friend, since those are the friendship lists it was read from. changed()
 * gathers every user at either end of a friendship that may have moved and drops each circle
 * registered under them. drop() removes the circle and its registrations.
 */
#include "FriendGraph.h"

FriendGraph::FriendGraph(Users friendsOf, Users friendOf)
    : friendsOf_(std::move(friendsOf)), friendOf_(std::move(friendOf)) {}

// With friends {2,3} for user 1, where 2 has {1,4} and 3 has {5}, the circle is friends {2,3} and
// friendsOfFriends {4,5}. Users 1, 2 and 3 each get 1 recorded in builtFrom_.
std::shared_ptr<const FriendGraph::Circle> FriendGraph::circleOf(uint64_t user) {
    if (const auto kept = circles_.find(user); kept != circles_.end()) return kept->second;
    auto circle = std::make_shared<Circle>();
    circle->friends = friendsOf_(user);
    builtFrom_[user].insert(user);
    for (const uint64_t f : circle->friends) {
        builtFrom_[f].insert(user);
        for (const uint64_t ff : friendsOf_(f))
            if (ff != user && !circle->friends.contains(ff)) circle->friendsOfFriends.insert(ff);
    }
    circles_.emplace(user, circle);
    return circle;
}

// The touched set unions the current friends, those counting the user as a friend, the friends
// before and the user, so a friendship in either direction that came, went or stayed is covered.
void FriendGraph::changed(uint64_t user, const std::set<uint64_t>& friendsBefore) {
    // Friendships between the user and these came, went or stayed.
    std::set<uint64_t> touched = friendsOf_(user);
    touched.merge(friendOf_(user));
    touched.insert(friendsBefore.begin(), friendsBefore.end());
    touched.insert(user);
    for (const uint64_t end : touched) {
        const auto dependents = builtFrom_.find(end);
        if (dependents == builtFrom_.end()) continue;
        // The dependents are moved out and the entry erased before any drop(), because drop()
        // edits builtFrom_ too. Its forget() for this entry then finds nothing.
        const std::set<uint64_t> users = std::move(dependents->second);
        builtFrom_.erase(dependents);
        for (const uint64_t dependent : users)
            drop(dependent);
    }
}

void FriendGraph::drop(uint64_t user) {
    const auto kept = circles_.find(user);
    if (kept == circles_.end()) return;
    // A copy is held so the friend list can still be read after the erase. Callers holding the
    // pointer keep a valid circle.
    const std::shared_ptr<const Circle> circle = kept->second;
    circles_.erase(kept);
    const auto forget = [this, user](uint64_t from) {
        const auto it = builtFrom_.find(from);
        if (it == builtFrom_.end()) return;
        it->second.erase(user);
        // Empty sets are removed so the map holds only users with live dependents.
        if (it->second.empty()) builtFrom_.erase(it);
    };
    forget(user);
    for (const uint64_t f : circle->friends)
        forget(f);
}
