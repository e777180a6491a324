/*
 * Keeps in memory, in id order, each secret's author, creation time and sorted likers, plus the
 * set of secrets each user removed or reported, so visibility is decided without reading the
 * database. load rebuilds both from the tables; published, liked and hidden keep them in step
 * after each stored change; reach, pick and page all apply reachOf, the one visibility rule.
 * Lookups are binary searches, so entries_ and each likers list must stay sorted.
 */
#include "SecretIndex.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "ServerDatabase.h"

namespace {

bool holds(const std::vector<uint64_t>& sorted, uint64_t value) {
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

// Whether two sorted lists share a value; a popular secret's likers may be many.
bool meet(const std::vector<uint64_t>& few, const std::vector<uint64_t>& many) {
    // Swapped so the loop runs over the shorter list and binary-searches the longer: 3 friends
    // against 1000 likers is 3 searches.
    if (few.size() > many.size()) return meet(many, few);
    return std::any_of(few.begin(), few.end(), [&](uint64_t v) { return holds(many, v); });
}

// Entries are kept in id order.
constexpr auto kBefore = [](const auto& entry, uint64_t id) { return entry.id < id; };

template <class Entries>
auto* entryOf(Entries& entries, uint64_t id) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), id, kBefore);
    return at != entries.end() && at->id == id ? &*at : nullptr;
}

}  // namespace

void SecretIndex::load(ServerDatabase& database) {
    std::vector<Entry> entries;
    SQLite::Statement secrets(database.db(), "select id, author, created from secrets order by id");
    while (secrets.executeStep())
        entries.push_back({static_cast<uint64_t>(secrets.getColumn(0).getInt64()),
                           static_cast<uint64_t>(secrets.getColumn(1).getInt64()),
                           secrets.getColumn(2).getInt64(),
                           {}});
    // In key order, so each secret's likers arrive sorted.
    SQLite::Statement likes(database.db(), "select secret, user from likes order by secret, user");
    // Likes arrive in secret order, so each search starts from the last match and only moves
    // forward.
    auto at = entries.begin();
    while (likes.executeStep()) {
        const auto secret = static_cast<uint64_t>(likes.getColumn(0).getInt64());
        at = std::lower_bound(at, entries.end(), secret, kBefore);
        // A like for an id beyond every secret ends the read, as all later likes are beyond too;
        // likes for ids not present are skipped.
        if (at == entries.end()) break;
        if (at->id == secret)
            at->likers.push_back(static_cast<uint64_t>(likes.getColumn(1).getInt64()));
    }
    std::unordered_map<uint64_t, std::unordered_set<uint64_t>> hiddenBy;
    SQLite::Statement hidden(
        database.db(), "select user, secret from removed union select user, secret from reports");
    while (hidden.executeStep())
        hiddenBy[static_cast<uint64_t>(hidden.getColumn(0).getInt64())].insert(
            static_cast<uint64_t>(hidden.getColumn(1).getInt64()));
    // Swapped in only after every read succeeded, so a load that throws leaves the previous state.
    entries_ = std::move(entries);
    hiddenBy_ = std::move(hiddenBy);
}

void SecretIndex::published(uint64_t id, uint64_t author, int64_t created) {
    // Row ids only grow while nothing is deleted; a stray one still lands in order.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), id, kBefore);
    if (at != entries_.end() && at->id == id) {
        at->author = author;
        at->created = created;
        return;
    }
    entries_.insert(at, {id, author, created, {}});
}

void SecretIndex::liked(uint64_t id, uint64_t user, bool likes) {
    Entry* entry = entryOf(entries_, id);
    if (!entry) return;
    auto& likers = entry->likers;
    // A repeated like, or an unlike of someone not listed, changes nothing.
    const auto at = std::lower_bound(likers.begin(), likers.end(), user);
    const bool there = at != likers.end() && *at == user;
    if (likes && !there) likers.insert(at, user);
    if (!likes && there) likers.erase(at);
}

void SecretIndex::hidden(uint64_t user, uint64_t id) {
    hiddenBy_[user].insert(id);
}

bool SecretIndex::isHidden(uint64_t user, uint64_t id) const {
    const auto mine = hiddenBy_.find(user);
    return mine != hiddenBy_.end() && mine->second.count(id) != 0;
}

const SecretIndex::Entry* SecretIndex::find(uint64_t id) const {
    return entryOf(entries_, id);
}

// Checked in order: the viewer or a friend as author gives Circle even with no likes; otherwise no
// likes gives None, so an unliked secret by a friend of a friend stays unseen; then a
// friend-of-friend author, a friend among the likers, and three or more likers. A stranger's
// secret with 3 unrelated likers is Popular, with 2 it is None.
SecretIndex::Reach SecretIndex::reachOf(const Entry& entry, const Viewer& viewer) {
    if (entry.author == viewer.user || holds(viewer.friends, entry.author)) return Reach::Circle;
    if (entry.likers.empty()) return Reach::None;
    if (holds(viewer.friendsOfFriends, entry.author)) return Reach::Circle;
    if (meet(viewer.friends, entry.likers)) return Reach::FriendLiked;
    if (entry.likers.size() >= kPopularLikes) return Reach::Popular;
    return Reach::None;
}

SecretIndex::Pick SecretIndex::pickOf(const Entry& entry, const Viewer& viewer, Reach reach) {
    return {entry.id, reach, static_cast<uint32_t>(entry.likers.size()),
            holds(entry.likers, viewer.user)};
}

SecretIndex::Reach SecretIndex::reach(const Viewer& viewer, uint64_t id) const {
    const Entry* entry = find(id);
    return entry ? reachOf(*entry, viewer) : Reach::None;
}

bool SecretIndex::pick(const Viewer& viewer, uint64_t id, Pick* out) const {
    const Entry* entry = find(id);
    if (!entry) return false;
    const Reach reach = reachOf(*entry, viewer);
    if (reach == Reach::None) return false;
    *out = pickOf(*entry, viewer, reach);
    return true;
}

std::vector<SecretIndex::Pick> SecretIndex::page(const Viewer& viewer, uint64_t after,
                                                 int64_t since, std::size_t want) const {
    std::vector<Pick> picks;
    const auto mine = hiddenBy_.find(viewer.user);
    const std::unordered_set<uint64_t>* hidden = mine == hiddenBy_.end() ? nullptr : &mine->second;
    // Starts at the first id strictly greater than the cursor: after 10 the walk begins at 11 or
    // the next id above it.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), after,
                               [](uint64_t key, const Entry& e) { return key < e.id; });
    for (; at != entries_.end() && picks.size() < want; ++at) {
        // Skipped entries do not count toward want, so for a viewer who may see little the walk
        // can run to the end of the list.
        if (at->created <= since) continue;
        const Reach reach = reachOf(*at, viewer);
        if (reach == Reach::None || (hidden && hidden->count(at->id))) continue;
        picks.push_back(pickOf(*at, viewer, reach));
    }
    return picks;
}
