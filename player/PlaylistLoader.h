#pragma once
// Puts files into the player's playlist at once, named after the files, and
// has their tags read in the background (through a cache that outlives the
// run); names fill in as the reads arrive. User-interface thread.

#include <QObject>
#include <future>
#include <string>
#include <vector>

#include "player/Player.h"
#include "player/TagCache.h"
#include "player/TagReader.h"

namespace zorva {

class PlaylistLoader : public QObject {
    Q_OBJECT

public:
    // `cacheFile` empty: the cache lives in memory only.
    PlaylistLoader(Player& player, const std::string& cacheFile,
                   int threads = TagReader::DefaultThreads(), QObject* parent = nullptr);

    // Replaces the playlist. The entry at `readFirst` (when in range) is read
    // before, so that it can start playing at once.
    void Replace(const std::vector<std::string>& files, int readFirst);

    struct Restored {
        int index = -1;                    // where files[keep] is now; -1 when gone
        std::vector<std::string> missing;  // files gone since, left out
    };
    // Replaces the playlist with the files of an earlier run, each looked at
    // once: files gone since are left out, unchanged files take their names
    // from the cache at once, and only the rest are read in the background.
    // The entry at `keep` is read before, as with Replace.
    Restored Restore(const std::vector<std::string>& files, int keep);
    void Add(const std::vector<std::string>& files);
    // Reads the entry again if its file changed on disk since.
    void Recheck(int index);
    // Nothing is left to read (the last batch may still be on its way; done()
    // comes after it has reached the player).
    bool Done() const;
    bool SaveCache();

signals:
    void done();

private:
    void Queue(int first, const std::vector<std::string>& files);
    void AwaitCache();

    Player& player_;
    const int threads_;
    TagCache cache_;
    // The cache is read while the program gets on with its start; every
    // use of it waits for this first.
    std::future<void> cacheLoaded_;
    TagReader reader_;  // last: its workers use the members above
};

}  // namespace zorva
