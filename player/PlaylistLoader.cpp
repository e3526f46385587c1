#include "player/PlaylistLoader.h"

namespace zorva {

PlaylistLoader::PlaylistLoader(Player& player, const std::string& cacheFile, int threads,
                               QObject* parent)
    : QObject(parent),
      player_(player),
      cache_(cacheFile),
      reader_(
          cache_,
          [this](std::vector<EntryInfoUpdate> batch) {
              QMetaObject::invokeMethod(
                  this, [this, batch = std::move(batch)] { player_.SetEntryInfo(batch); },
                  Qt::QueuedConnection);
          },
          [this] {
              // Queued behind the last batch, so the player has them all.
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                      if (!reader_.Idle())
                          return;
                      SaveCache();
                      emit done();
                  },
                  Qt::QueuedConnection);
          },
          threads) {
    cache_.Load();
}

void PlaylistLoader::Replace(const std::vector<std::string>& files, int readFirst) {
    reader_.Cancel();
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

void PlaylistLoader::Add(const std::vector<std::string>& files) {
    const int first = player_.Count();
    player_.AddEntries(MakePendingEntries(files));
    Queue(first, files);
}

void PlaylistLoader::Recheck(int index) {
    if (const auto path = player_.EntryPath(index))
        reader_.Read({{index, *path, {}}});
}

bool PlaylistLoader::Done() const {
    return reader_.Idle();
}

bool PlaylistLoader::SaveCache() {
    return cache_.Save();
}

void PlaylistLoader::Queue(int first, const std::vector<std::string>& files) {
    std::vector<EntryInfoUpdate> jobs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        jobs[i].index = first + static_cast<int>(i);
        jobs[i].path = files[i];
    }
    reader_.Read(std::move(jobs));
}

}  // namespace zorva
