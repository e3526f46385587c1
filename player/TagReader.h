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
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "player/Player.h"
#include "player/TagCache.h"

namespace zorva {

class TagReader {
public:
    using Deliver = std::function<void(std::vector<EntryInfoUpdate>)>;

    using Report = std::function<void(const std::string&)>;

    // `idle` runs each time the last queued entry has been delivered;
    // `report` tells of files gone since they were cached.
    TagReader(TagCache& cache, Deliver deliver, std::function<void()> idle,
              int threads = DefaultThreads(), Report report = {});
    ~TagReader();  // drops what is queued and joins the workers
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;

    // Queues the entries (index and path; info is ignored).
    void Read(std::vector<EntryInfoUpdate> entries);
    struct Check {
        int index = 0;
        std::string path;
        FileStamp cached;  // of the file when its names were cached
    };
    // Queues entries named from the cache, after every read: each file is
    // looked at, and one that changed is read again and delivered, one that
    // is gone delivered as unreadable and reported.
    void Verify(std::vector<Check> checks);
    // Drops what is still queued, as when the playlist is replaced.
    void Cancel();
    bool Idle() const;
    // No entry queued by Read is waiting or being read.
    bool ReadsDone() const;

    static int DefaultThreads();

private:
    struct Job {
        EntryInfoUpdate entry;
        std::optional<FileStamp> cached;  // set for a check
    };
    void Work();
    // False when the entry is to be left as it is.
    bool Run(Job& job);

    TagCache& cache_;
    const Deliver deliver_;
    const std::function<void()> idle_;
    const Report report_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;   // reads first, then checks; guarded by mutex_
    std::size_t reads_ = 0;   // reads queued or held by a worker; guarded by mutex_
    std::size_t checks_ = 0;  // checks queued; guarded by mutex_
    int busy_ = 0;            // workers holding a batch; guarded by mutex_
    bool stopping_ = false;   // guarded by mutex_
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
