/*
 * Counts events per key in fixed windows under one mutex. The Locked helpers expect the mutex
 * held, and take checks and records in one hold, so two threads cannot both use a key's last slot.
 * A window starts at a key's first event and restarts at the first event recorded after it ends.
 */
#include "Throttle.h"

#include <algorithm>
#include <vector>

Throttle::Throttle(int limit, qint64 windowSeconds, std::size_t maxKeys)
    : limit_(limit), window_(windowSeconds), maxKeys_(maxKeys) {}

int Throttle::countLocked(const QString& key, qint64 now) const {
    const auto it = windows_.find(key);
    if (it == windows_.end() || now - it->second.start >= window_) return 0;
    return it->second.count;
}

void Throttle::recordLocked(const QString& key, qint64 now) {
    auto it = windows_.find(key);
    if (it == windows_.end()) {
        if (windows_.size() >= maxKeys_) prune(now);
        it = windows_.emplace(key, Window{now, 0}).first;
    }
    // With limit 3 and window 60, events at 0, 10 and 20 fill the window. At 60 it restarts as
    // {60, 0} and counts 1.
    if (now - it->second.start >= window_) it->second = {now, 0};
    ++it->second.count;
}

bool Throttle::isOver(const QString& key, qint64 now) const {
    std::lock_guard lock(mutex_);
    return countLocked(key, now) >= limit_;
}

void Throttle::record(const QString& key, qint64 now) {
    std::lock_guard lock(mutex_);
    recordLocked(key, now);
}

bool Throttle::take(const QString& key, qint64 now) {
    std::lock_guard lock(mutex_);
    if (countLocked(key, now) >= limit_) return false;
    recordLocked(key, now);
    return true;
}

void Throttle::clear(const QString& key) {
    std::lock_guard lock(mutex_);
    windows_.erase(key);
}

std::size_t Throttle::size() const {
    std::lock_guard lock(mutex_);
    return windows_.size();
}

void Throttle::prune(qint64 now) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    if (windows_.size() < maxKeys_) return;
    // Still full of live windows: the older half goes, so pruning stays rare.
    std::vector<qint64> starts;
    starts.reserve(windows_.size());
    for (const auto& [key, window] : windows_)
        starts.push_back(window.start);
    // With starts 1, 2, 3 and 4, the middle is index 2 and cut is 3, so only the window starting
    // at 4 stays; ties at the cut go too.
    auto middle = starts.begin() + static_cast<std::ptrdiff_t>(starts.size() / 2);
    std::nth_element(starts.begin(), middle, starts.end());
    const qint64 cut = *middle;
    std::erase_if(windows_, [&](const auto& entry) { return entry.second.start <= cut; });
}
