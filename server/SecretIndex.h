#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ServerDatabase;

// What the visibility rule reads of every secret (its author, its time, who liked it) and what
// each user took out of her lists, kept in memory: a page picks the rows it sends without
// reading the ones it skips, and the rule lives in one place. Loaded from the database; the
// owner reports every change once it is stored.
class SecretIndex {
  public:
    static constexpr std::size_t kPopularLikes = 3;

    // 1 circle (may comment), 2 a friend liked it, 3 popular, 0 not to be seen.
    enum class Reach { None = 0, Circle = 1, FriendLiked = 2, Popular = 3 };
    struct Viewer {
        uint64_t user = 0;
        std::vector<uint64_t> friends;           // sorted
        std::vector<uint64_t> friendsOfFriends;  // sorted
    };
    struct Pick {
        uint64_t id = 0;
        Reach reach = Reach::None;
        uint32_t likes = 0;
        bool likedByViewer = false;
    };

    // Reads the whole state again; throws SQLite::Exception when it cannot be read.
    void load(ServerDatabase& database);

    void published(uint64_t id, uint64_t author, int64_t created);
    void liked(uint64_t id, uint64_t user, bool likes);
    // Removed or reported: out of that user's lists.
    void hidden(uint64_t user, uint64_t id);

    Reach reach(const Viewer& viewer, uint64_t id) const;
    // The secret as the viewer sees it, if she may.
    bool pick(const Viewer& viewer, uint64_t id, Pick* out) const;
    // Up to `want` secrets after the cursor, written after `since`, oldest first, that the
    // viewer may see and did not take out of her lists.
    std::vector<Pick> page(const Viewer& viewer, uint64_t after, int64_t since,
                           std::size_t want) const;
    bool isHidden(uint64_t user, uint64_t id) const;
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        uint64_t id = 0;
        uint64_t author = 0;
        int64_t created = 0;
        std::vector<uint64_t> likers;  // sorted
    };
    const Entry* find(uint64_t id) const;
    static Reach reachOf(const Entry& entry, const Viewer& viewer);
    static Pick pickOf(const Entry& entry, const Viewer& viewer, Reach reach);

    std::vector<Entry> entries_;  // by id
    std::unordered_map<uint64_t, std::unordered_set<uint64_t>> hiddenBy_;
};
