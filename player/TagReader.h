#pragma once
// Reads playlist entries' tags on worker threads, through the cache, and
// hands them over in batches; checks entries named from the cache against
// their files and reads those that changed. Any thread may call Read and Idle; the
// delivery functions run on a worker thread and must hand over (a queued
// call) rather than touch the player's window.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "common/ThreadSafety.h"
#include "player/Player.h"
#include "player/TagCache.h"

namespace zorva {

class TagReader {
public:
    using Deliver = std::function<void(std::vector<EntryInfoUpdate>)>;

    using Report = std::function<void(const std::string&)>;

    // `idle` runs each time the last queued entry has been delivered;
    // `report` tells of files gone since they were cached.
    // `pathOf` tells the path an entry has now (nullopt: none at that
    // index); it runs on the workers, for the checks, so it must be safe to
    // call while the list changes.
    using PathOf = std::function<std::optional<std::string>(int index)>;
    TagReader(TagCache& cache, Deliver deliver, std::function<void()> idle, PathOf pathOf,
              int threads = DefaultThreads(), Report report = {});
    ~TagReader();  // drops what is queued and joins the workers
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;

    // Queues the entries (index and path; info is ignored).
    void Read(std::vector<EntryInfoUpdate> entries) EXCLUDES(mutex_);
    // No path: a million checks would be a million more copies of the
    // paths the player holds already. The hash tells whether the entry at
    // `index` is still the one checked (the list may change meanwhile).
    struct Check {
        int index = 0;
        std::uint64_t pathHash = 0;  // Checksum64 of the path
        FileStamp cached;            // of the file when its names were cached
    };
    // Queues entries named from the cache, after every read: each file is
    // looked at, and one that changed is read again and delivered, one that
    // is gone delivered as unreadable and reported.
    void Verify(std::vector<Check> checks) EXCLUDES(mutex_);
    // Drops what is still queued, as when the playlist is replaced.
    void Cancel() EXCLUDES(mutex_);
    bool Idle() const EXCLUDES(mutex_);
    // No entry queued by Read is waiting or being read.
    bool ReadsDone() const EXCLUDES(mutex_);

    static int DefaultThreads();

private:
    void Work() EXCLUDES(mutex_);
    // The read entry's info; false when the check found it unchanged.
    bool RunCheck(const Check& check, EntryInfoUpdate& entry);

    TagCache& cache_;
    const Deliver deliver_;
    const std::function<void()> idle_;
    const PathOf pathOf_;
    const Report report_;
    mutable Mutex mutex_;
    std::condition_variable_any wake_;  // `_any`: it waits on a Mutex
    std::deque<EntryInfoUpdate> reads_ GUARDED_BY(mutex_);
    std::vector<Check> checks_ GUARDED_BY(mutex_);  // taken from checkAt_ on, after the reads
    std::size_t checkAt_ GUARDED_BY(mutex_) = 0;
    std::size_t reading_ GUARDED_BY(mutex_) = 0;  // reads held by a worker
    int busy_ GUARDED_BY(mutex_) = 0;             // workers holding a batch
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::vector<std::thread> workers_;
};

// Reads one entry through the cache: the stored info when the file is
// unchanged since, else the file's tags (and stores them).
MediaInfo ReadThroughCache(TagCache& cache, const std::string& path);

// The stamp of each file (nullopt for one that cannot be looked at), one
// look per file, spread over `threads` threads since a long list spends its
// time waiting on the file system.
std::vector<std::optional<FileStamp>> StampFiles(const std::vector<std::string>& files,
                                                 int threads);

}  // namespace zorva
