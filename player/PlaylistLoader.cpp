/*
 * Fills the player's playlist at once and leaves tag reading to a TagReader whose callbacks post
 * back to this object's thread. Replace names entries from the cache, reads one chosen entry
 * synchronously, and queues unknown files for reading and cached ones for checking. When the
 * reader falls idle, the cache is saved on a thread of its own, one save at a time, and done()
 * follows.
 */
#include "player/PlaylistLoader.h"

#include "platform/qt/CrossThreadCall.h"
#include "player/Checksum.h"

namespace zorva {

PlaylistLoader::PlaylistLoader(Player& player, const std::string& cacheFile, int threads,
                               QObject* parent, TagReader::Report report)
    : QObject(parent),
      player_(player),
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
                  // Checked again on arrival, since reads queued after the idle report would make
                  // a save now too early.
                  if (reader_.Idle())
                      SaveInBackground();
              });
          },
          [this](int index) { return player_.EntryPath(index); }, threads, report) {
    // The file is mapped, not read: this costs next to nothing.
    std::string problem;
    // A load that fails without a problem text is not reported.
    if (!cache_.Load(&problem) && !problem.empty() && report)
        report(problem);
}

void PlaylistLoader::Replace(std::vector<std::string> files, int readFirst) {
    // Cancelled first, so that no read under way for the old list writes into the new one by
    // index.
    reader_.Cancel();
    std::vector<PlaylistEntry> entries(files.size());
    std::vector<EntryInfoUpdate> unread;
    std::vector<TagReader::Check> checks;
    checks.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlaylistEntry& entry = entries[i];
        entry.path = std::move(files[i]);
        if (static_cast<int>(i) == readFirst) {
            entry.info = ReadThroughCache(cache_, entry.path);
            entry.infoKnown = true;
        } else if (auto cached = cache_.Lookup(entry.path)) {
            entry.info = std::move(cached->info);
            entry.infoKnown = true;
            // Cached names show at once, but the file's stamp is checked in the background against
            // the cache record.
            checks.push_back({static_cast<int>(i), Checksum64(entry.path), cached->stamp});
        } else {
            unread.push_back({static_cast<int>(i), entry.path, {}});
        }
        entry.title = EntryTitle(entry.info, entry.path);
    }
    // Releases the storage of the emptied strings before the player takes the entries.
    files = {};
    // The new list is in the player before the reader gets indices into it.
    player_.SetPlaylist(std::move(entries));
    reader_.Read(std::move(unread));
    reader_.Verify(std::move(checks));
}

int PlaylistLoader::Restore(std::vector<std::string> files, int keep) {
    // Example: keep 5 with 3 files gives -1, so Replace reads no entry first.
    const bool inRange = keep >= 0 && keep < static_cast<int>(files.size());
    Replace(std::move(files), inRange ? keep : -1);
    return inRange ? keep : -1;
}

void PlaylistLoader::Add(const std::vector<std::string>& files) {
    // The count before adding is the index of the first new entry; Queue numbers the rest from it.
    const int first = player_.Count();
    player_.AddEntries(MakePendingEntries(files));
    Queue(first, files);
}

void PlaylistLoader::Recheck(int index) {
    // An index with no entry does nothing.
    if (const auto path = player_.EntryPath(index))
        reader_.Read({{index, *path, {}}});
}

bool PlaylistLoader::Done() const {
    return reader_.Idle();
}

bool PlaylistLoader::Named() const {
    return reader_.ReadsDone();
}

PlaylistLoader::~PlaylistLoader() {
    // The save's lambda uses this object, so it must end before the members go.
    if (saving_.valid())
        saving_.wait();
}

void PlaylistLoader::SaveInBackground() {
    // Waits for the last save, so that two never run on the cache at once.
    if (saving_.valid())
        saving_.wait();
    // A million records are some 200 MB to write: not on the thread that
    // answers the plug-in's calls. Queued calls die with this object, whose
    // destructor waits for the save.
    saving_ = std::async(std::launch::async, [this] {
        const bool saved = cache_.Save();
        PostToThreadOf(this, [this] { emit done(); });
        return saved;
    });
}

bool PlaylistLoader::SaveCache() {
    if (saving_.valid())
        saving_.wait();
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
