#pragma once
// The player's model: the playlist, the selected entry, the engine, volume,
// shuffle and repeat, and how one track leads to the next. After every
// change it emits changed(what), so the window, MPRIS, the state file and
// the plug-ins all learn of it, whoever made it.
//
// Thread rule: the mutators run on the user-interface thread only; the
// readers may be called from any thread. Every call takes mutex_, which
// guards all fields below it, so a plug-in's worker can read a consistent
// state while the user-interface thread changes it. changed is emitted on
// the user-interface thread with no lock held.

#include <QFlags>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/ThreadSafety.h"
#include "player/PlaybackEngine.h"
#include "player/Playlist.h"

namespace zorva {

inline constexpr int DEFAULT_VOLUME = 200;

struct PlayerStatus {
    PlayState state = PlayState::Stopped;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds length{0};  // of the loaded track, or of the selection when stopped
    int index = 0;                        // the selected entry
    int playingIndex = -1;                // the entry the engine plays or pauses, -1 when stopped
    int count = 0;
    int volume = DEFAULT_VOLUME;
    bool shuffle = false;
    bool repeat = false;
    // Of the playing entry, else of the selection; empty for an empty list.
    std::string title;
    std::string artist;
    std::string album;
    std::string path;
    int sampleRateHz = 0;
    int bitrateKbps = 0;
    int channels = 0;
    std::uint64_t playlistVersion = 0;  // changes whenever the entries do
    std::uint64_t infoVersion = 0;      // changes whenever tags arrive for entries
};

// What a change touched; a listener may look at what it shows only.
enum class PlayerAspect : unsigned {
    PlayState = 1u << 0,
    Position = 1u << 1,  // a jump (seek, restore, a new track); not the clock running on
    Volume = 1u << 2,
    Shuffle = 1u << 3,
    Repeat = 1u << 4,
    Entry = 1u << 5,   // the selected or the playing entry
    List = 1u << 6,    // entries added or replaced
    Tags = 1u << 7,    // names, tags and lengths read for entries
    Stream = 1u << 8,  // what the engine measured of the playing file: format, length
};
Q_DECLARE_FLAGS(PlayerAspects, PlayerAspect)

// Tags read for one entry, identified by its place and path.
struct EntryInfoUpdate {
    int index = 0;
    std::string path;
    MediaInfo info;
};

class Player : public QObject {
    Q_OBJECT

public:
    explicit Player(std::unique_ptr<PlaybackEngine> engine,
                    std::uint32_t shuffleSeed = std::random_device{}(), QObject* parent = nullptr);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // User-interface thread only.
    void SetPlaylist(std::vector<PlaylistEntry> entries)
        EXCLUDES(mutex_);  // stops; selects entry 0
    void AddEntries(std::vector<PlaylistEntry> entries) EXCLUDES(mutex_);
    // Selects `index` and, with a position inside the track, leaves it
    // paused there so that Play goes on where the last run ended.
    void Restore(int index, std::chrono::milliseconds position) EXCLUDES(mutex_);
    void Select(int index) EXCLUDES(mutex_);  // does not start it; out of range is ignored
    // Resumes a paused selection; otherwise starts the selection from 0.
    void Play() EXCLUDES(mutex_);
    void PlayIndex(int index) EXCLUDES(mutex_);
    void TogglePause() EXCLUDES(mutex_);
    void Stop() EXCLUDES(mutex_);
    // Manual steps wrap around the list; while stopped they only select.
    void Next() EXCLUDES(mutex_);
    void Previous() EXCLUDES(mutex_);
    // 0 done, 1 past the end (the track ends), -1 nothing playing.
    int Seek(std::chrono::milliseconds position) EXCLUDES(mutex_);
    void SetVolume(int volume) EXCLUDES(mutex_);  // clamped to 0-255; the same value is no change
    void SetShuffle(bool on) EXCLUDES(mutex_);
    void SetRepeat(bool on) EXCLUDES(mutex_);
    // Heartbeat: lets the engine notice a track's end and moves on, and
    // tells of what the engine measured meanwhile (format, length, state).
    void Poll() EXCLUDES(mutex_);
    // Fills in tags read in the background; an update whose entry has since
    // gone or moved is dropped.
    void SetEntryInfo(const std::vector<EntryInfoUpdate>& updates) EXCLUDES(mutex_);

    // Any thread.
    PlayerStatus Status() const EXCLUDES(mutex_);
    int Count() const EXCLUDES(mutex_);
    std::optional<std::string> EntryPath(int index) const EXCLUDES(mutex_);
    std::optional<std::string> EntryTitleAt(int index) const EXCLUDES(mutex_);
    std::optional<PlaylistEntry> EntryAt(int index) const EXCLUDES(mutex_);
    std::vector<PlaylistEntry> Entries() const EXCLUDES(mutex_);
    std::vector<std::string> Paths() const EXCLUDES(mutex_);
    // Of every entry whose length is known.
    std::chrono::milliseconds TotalLength() const EXCLUDES(mutex_);

signals:
    void changed(zorva::PlayerAspects what);

private:
    void StartLocked(int index) REQUIRES(mutex_);
    int NextIndexLocked(bool wrap) REQUIRES(mutex_);
    int PreviousIndexLocked() REQUIRES(mutex_);
    void NewOrderLocked(int first) REQUIRES(mutex_);
    void Notify(PlayerAspects what);

    mutable Mutex mutex_;
    std::unique_ptr<PlaybackEngine> engine_ GUARDED_BY(mutex_);
    std::vector<PlaylistEntry> entries_ GUARDED_BY(mutex_);
    int index_ GUARDED_BY(mutex_) = 0;
    int loadedIndex_ GUARDED_BY(mutex_) = -1;
    int volume_ GUARDED_BY(mutex_) = DEFAULT_VOLUME;
    bool shuffle_ GUARDED_BY(mutex_) = false;
    bool repeat_ GUARDED_BY(mutex_) = false;
    std::optional<TrackEnd> ended_ GUARDED_BY(mutex_);
    int failures_ GUARDED_BY(mutex_) = 0;  // broken tracks in a row
    std::uint64_t infoVersion_ GUARDED_BY(mutex_) = 0;
    std::uint64_t playlistVersion_ GUARDED_BY(mutex_) = 0;
    // Of every entry, kept as they change: a million entries are not summed
    // on each look.
    std::chrono::milliseconds totalLength_ GUARDED_BY(mutex_){0};
    // Shuffle: the round's order of entries and where in it we are.
    std::vector<int> order_ GUARDED_BY(mutex_);
    std::size_t orderPos_ GUARDED_BY(mutex_) = 0;
    std::mt19937 random_ GUARDED_BY(mutex_);
};

}  // namespace zorva

Q_DECLARE_OPERATORS_FOR_FLAGS(zorva::PlayerAspects)
