#pragma once
// Puts files into the player's playlist at once, named after the files, and
// has their tags read in the background (through a cache that outlives the
// run); names fill in as the reads arrive. User-interface thread.

#include <QObject>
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

    Player& player_;
    TagCache cache_;
    TagReader reader_;  // last: its workers use the members above
};

}  // namespace zorva
