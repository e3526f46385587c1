#pragma once
// Puts files into the player's playlist at once and names them at once from
// a cache that outlives the run; files the cache does not know are named
// after themselves and their tags read in the background, and files it does
// know are looked at in the background too, so that one changed since is
// read again. Names fill in as the reads arrive. User-interface thread.

#include <QObject>
#include <functional>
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
    // `cacheFile` empty: the cache lives in memory only. `report` gets a line
    // for the user (a file gone, a cache refused); it may be called from any
    // thread.
    PlaylistLoader(Player& player, const std::string& cacheFile,
                   int threads = TagReader::DefaultThreads(), QObject* parent = nullptr,
                   TagReader::Report report = {});
    ~PlaylistLoader() override;  // waits for a save under way

    // Replaces the playlist. The entry at `readFirst` (when in range) is
    // looked at before, so that it can start playing at once.
    void Replace(std::vector<std::string> files, int readFirst);
    // Replace for the files of an earlier run, keeping the entry at `keep`
    // selected-to-be: returns its index (-1 when out of range). A file gone
    // since stays in the list, unplayable, and is reported when the
    // background finds it.
    int Restore(std::vector<std::string> files, int keep);
    void Add(const std::vector<std::string>& files);
    // Reads the entry again if its file changed on disk since.
    void Recheck(int index);
    // Nothing is left to read or check (the last batch may still be on its
    // way; done() comes after it has reached the player and the cache has
    // been saved, which happens on a thread of its own).
    bool Done() const;
    // Every entry has its name from the cache or its tags; what is left is
    // checking files against the cache.
    bool Named() const;
    // Saves now, after any save under way.
    bool SaveCache();

signals:
    void done();

private:
    void Queue(int first, const std::vector<std::string>& files);
    void SaveInBackground();

    Player& player_;
    TagCache cache_;
    std::future<bool> saving_;  // the save under way, if any
    TagReader reader_;          // last: its workers use the members above
};

}  // namespace zorva
