#pragma once
// Tags already read, keyed by path, size and modification time, and kept in
// a file between runs so that a restart does not open every file again.
// Thread-safe: mutex_ guards the map.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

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

class TagCache {
public:
    // `file` empty: kept in memory only.
    explicit TagCache(std::string file);

    // Replaces the contents with the file's; false (and empty) when it is
    // missing or damaged.
    bool Load();
    // After a Put: writes what was looked up or added since Load, so entries
    // of files no longer played fall away. Replaces the file atomically;
    // false on failure.
    bool Save();

    // The info stored for `path` if it was read at this very stamp.
    std::optional<MediaInfo> Find(const std::string& path, const FileStamp& stamp);
    void Put(const std::string& path, const FileStamp& stamp, const MediaInfo& info);
    std::size_t Size() const;

private:
    struct Item {
        FileStamp stamp;
        MediaInfo info;
        bool used = false;
    };

    const std::string file_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Item> items_;  // guarded by mutex_
    bool dirty_ = false;                           // guarded by mutex_
};

}  // namespace zorva
