#pragma once
// Tags already read, keyed by path, size and modification time, and kept in
// a file between runs so that a restart does not open every file again.
//
// The file is used where it lies: mapped, and looked up through its own hash
// table, so a restart builds nothing for the entries it holds. Each record
// carries a checksum, checked when the record is looked up; a record that
// fails it counts as absent, so its file is read again. Files of the earlier
// layout (ZORVATC1) are read whole once and written in the new one.
//
// Thread-safe: mutex_ guards everything that changes after Load.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/ThreadSafety.h"
#include "player/MediaInfo.h"

namespace zorva {

struct FileStamp {
    std::int64_t size = 0;
    std::chrono::nanoseconds modified{0};  // since the epoch
    bool operator==(const FileStamp&) const = default;
};

// nullopt when the file cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

// player-tags.cache beside the state file.
std::string TagCachePathFor(const std::string& statePath);

// A cache file larger than this is refused rather than mapped: a million
// entries make some 200 MB.
inline constexpr std::int64_t MAX_TAG_CACHE_BYTES = 512LL * 1024 * 1024;

class TagCache {
public:
    // `file` empty: kept in memory only.
    explicit TagCache(std::string file);
    ~TagCache();
    TagCache(const TagCache&) = delete;
    TagCache& operator=(const TagCache&) = delete;

    // Replaces the contents with the file's; false (and empty) when it is
    // missing, damaged or too large. `problem` gets a line for the user when
    // there is something to tell (a file refused for its size).
    bool Load(std::string* problem = nullptr) EXCLUDES(mutex_);
    // After a Put: writes what was looked up or added since Load, so entries
    // of files no longer played fall away. Replaces the file atomically;
    // false on failure.
    bool Save() EXCLUDES(mutex_);

    struct Cached {
        FileStamp stamp;  // of the file when it was read
        MediaInfo info;
    };
    // What is stored for `path`, whatever the file's stamp is now: the
    // caller compares the stamp later, off the path of the start.
    std::optional<Cached> Lookup(const std::string& path) EXCLUDES(mutex_);
    // The info stored for `path` if it was read at this very stamp.
    std::optional<MediaInfo> Find(const std::string& path, const FileStamp& stamp) EXCLUDES(mutex_);
    void Put(const std::string& path, const FileStamp& stamp, const MediaInfo& info)
        EXCLUDES(mutex_);
    std::size_t Size() const EXCLUDES(mutex_);

private:
    struct Mapping;
    struct Item {
        FileStamp stamp;
        MediaInfo info;
        bool used = false;
    };

    // The record number of `path` in the mapped file, -1 when absent or
    // damaged; `found` gets its contents.
    std::int64_t FindMapped(std::string_view path, Cached* found) const REQUIRES(mutex_);
    void LoadEarlierLayout(const std::vector<char>& bytes) REQUIRES(mutex_);

    const std::string file_;
    mutable Mutex mutex_;
    std::unique_ptr<Mapping> mapping_ GUARDED_BY(mutex_);
    std::vector<std::uint8_t> mappedUsed_ GUARDED_BY(mutex_);  // 1 used, 2 replaced
    std::size_t replaced_ GUARDED_BY(mutex_) = 0;
    std::unordered_map<std::string, Item> added_ GUARDED_BY(mutex_);
    // What was used since Load, in the order of first use: a mapped record,
    // or an added item (its node outlives any rehash).
    struct Use {
        std::int64_t record = -1;
        const std::pair<const std::string, Item>* added = nullptr;
    };
    std::vector<Use> order_ GUARDED_BY(mutex_);
    std::uint32_t nextRecord_ GUARDED_BY(mutex_) = 0;  // the record after the last found
    std::size_t outOfOrder_ GUARDED_BY(mutex_) = 0;    // lookups not found there
    bool dirty_ GUARDED_BY(mutex_) = false;
};

}  // namespace zorva
