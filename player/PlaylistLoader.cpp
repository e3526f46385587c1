#include "player/PlaylistLoader.h"

#include "platform/qt/CrossThreadCall.h"

namespace zorva {

PlaylistLoader::PlaylistLoader(Player& player, const std::string& cacheFile, int threads,
                               QObject* parent)
    : QObject(parent),
      player_(player),
      threads_(threads),
      cache_(cacheFile),
      reader_(
          cache_,
          [this](std::vector<EntryInfoUpdate> batch) {
              PostToThreadOf(this,
                             [this, batch = std::move(batch)] { player_.SetEntryInfo(batch); });
          },
          [this] {
              // Queued behind the last batch, so the player has them all.
              PostToThreadOf(this, [this] {
                  if (!reader_.Idle())
                      return;
                  SaveCache();
                  emit done();
              });
          },
          threads) {
    cacheLoaded_ = std::async(std::launch::async, [this] { cache_.Load(); });
}

void PlaylistLoader::AwaitCache() {
    cacheLoaded_.wait();
}

void PlaylistLoader::Replace(const std::vector<std::string>& files, int readFirst) {
    reader_.Cancel();
    AwaitCache();
    std::vector<PlaylistEntry> entries = MakePendingEntries(files);
    if (readFirst >= 0 && readFirst < static_cast<int>(entries.size())) {
        PlaylistEntry& first = entries[static_cast<std::size_t>(readFirst)];
        first.info = ReadThroughCache(cache_, first.path);
        first.title = EntryTitle(first.info, first.path);
        first.infoKnown = true;
    }
    player_.SetPlaylist(std::move(entries));
    Queue(0, files);
}

PlaylistLoader::Restored PlaylistLoader::Restore(const std::vector<std::string>& files, int keep) {
    reader_.Cancel();
    const std::vector<std::optional<FileStamp>> stamps = StampFiles(files, threads_);
    AwaitCache();
    Restored restored;
    std::vector<PlaylistEntry> entries;
    entries.reserve(files.size());
    std::vector<EntryInfoUpdate> unread;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!stamps[i]) {
            restored.missing.push_back(files[i]);
            continue;
        }
        const int index = static_cast<int>(entries.size());
        PlaylistEntry& entry = entries.emplace_back();
        entry.path = files[i];
        if (auto cached = cache_.Find(entry.path, *stamps[i])) {
            entry.info = std::move(*cached);
            entry.infoKnown = true;
        } else if (static_cast<int>(i) == keep) {
            entry.info = ReadThroughCache(cache_, entry.path);
            entry.infoKnown = true;
        } else {
            unread.push_back({index, entry.path, {}});
        }
        entry.title = EntryTitle(entry.info, entry.path);
        if (static_cast<int>(i) == keep)
            restored.index = index;
    }
    player_.SetPlaylist(std::move(entries));
    reader_.Read(std::move(unread));
    return restored;
}

void PlaylistLoader::Add(const std::vector<std::string>& files) {
    const int first = player_.Count();
    player_.AddEntries(MakePendingEntries(files));
    Queue(first, files);
}

void PlaylistLoader::Recheck(int index) {
    AwaitCache();
    if (const auto path = player_.EntryPath(index))
        reader_.Read({{index, *path, {}}});
}

bool PlaylistLoader::Done() const {
    return reader_.Idle();
}

bool PlaylistLoader::SaveCache() {
    AwaitCache();
    return cache_.Save();
}

void PlaylistLoader::Queue(int first, const std::vector<std::string>& files) {
    AwaitCache();
    std::vector<EntryInfoUpdate> jobs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        jobs[i].index = first + static_cast<int>(i);
        jobs[i].path = files[i];
    }
    reader_.Read(std::move(jobs));
}

}  // namespace zorva
