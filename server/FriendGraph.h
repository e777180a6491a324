#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

// Each user's friends and friends of friends, worked out once and kept until friendships
// that make them change. A circle is built from the friendships of the user and of the user's
// friends, so a change to one user's friendships (a new address book, or signing up with a
// number that books already hold) drops the circles built from that user or from anyone
// whose friendship with that user came or went, in either direction.
class FriendGraph {
  public:
    struct Circle {
        std::set<uint64_t> friends;
        std::set<uint64_t> friendsOfFriends;  // neither the user nor one of the friends
        bool operator==(const Circle&) const = default;
    };
    using Users = std::function<std::set<uint64_t>(uint64_t user)>;

    // friendsOf: whom the user counts as friends; friendOf: who counts the user as a friend.
    FriendGraph(Users friendsOf, Users friendOf);

    std::shared_ptr<const Circle> circleOf(uint64_t user);
    // The user's friendships have just changed; `friendsBefore` are the friends before.
    void changed(uint64_t user, const std::set<uint64_t>& friendsBefore);
    std::size_t circlesKept() const { return circles_.size(); }

  private:
    void drop(uint64_t user);

    Users friendsOf_;
    Users friendOf_;
    std::unordered_map<uint64_t, std::shared_ptr<const Circle>> circles_;
    // user → the users whose kept circle was built from that user's friendships
    std::unordered_map<uint64_t, std::set<uint64_t>> builtFrom_;
};
