/*
 * Keeps the watches in a vector, each under an id from a counter, and runs every call under one
 * mutex, so that Add, Remove, Tell and Close from any threads happen one at a time. After Close
 * sets closed_, Add returns 0.
 */
#include "player/ChangeWatchers.h"

#include <algorithm>

namespace zorva {

std::intptr_t ChangeWatchers::Add(const PlayerChangeWatch& watch) {
    if (!watch.changed)
        return 0;
    std::lock_guard lock(mutex_);
    if (closed_)
        return 0;
    // The first id is 1, so 0 can only ever mean refused.
    entries_.push_back({++lastId_, watch});
    return lastId_;
}

bool ChangeWatchers::Remove(std::intptr_t id) {
    std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

void ChangeWatchers::Tell() {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
        entry.watch.changed(entry.watch.context);
}

void ChangeWatchers::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    entries_.clear();
}

}  // namespace zorva
