#pragma once
// The plug-ins' listeners that asked to be told of the player's changes
// (IPC_ZORVA_WATCH_CHANGES), and the telling. Any thread may call.

#include <cstdint>
#include <vector>

#include "common/ThreadSafety.h"
#include "platform/PlayerWindowApi.h"

namespace zorva {

class ChangeWatchers {
public:
    // An id > 0; 0 for a watch without a callback or once closed.
    std::intptr_t Add(const PlayerChangeWatch& watch) EXCLUDES(mutex_);
    // True when `id` was watching. Once it returns, that callback is neither
    // running nor called again.
    bool Remove(std::intptr_t id) EXCLUDES(mutex_);
    // Calls every callback, oldest watch first.
    void Tell() EXCLUDES(mutex_);
    // Drops every watch and refuses new ones; no callback runs once it
    // has returned.
    void Close() EXCLUDES(mutex_);

private:
    struct Entry {
        std::intptr_t id;
        PlayerChangeWatch watch;
    };

    // Held while the callbacks run, which is what makes Remove and Close
    // wait for a call in progress. Callbacks only wake a thread, so they
    // never come back here.
    Mutex mutex_;
    std::vector<Entry> entries_ GUARDED_BY(mutex_);
    std::intptr_t lastId_ GUARDED_BY(mutex_) = 0;
    bool closed_ GUARDED_BY(mutex_) = false;
};

}  // namespace zorva
