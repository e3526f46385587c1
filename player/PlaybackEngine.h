#pragma once
// What plays the sound: libmpv for real audio, or a silent clock that runs
// through each track's length, behind one interface.

#include <chrono>
#include <functional>
#include <string>

namespace zorva {

// Values as IPC_ISPLAYING reports them.
enum class PlayState { Stopped = 0, Playing = 1, Paused = 3 };

enum class TrackEnd {
    Finished,  // played to its end
    Failed,    // could not be opened or decoded
};

// What the engine knows of the playing stream; 0 where it does not (yet).
struct AudioFormat {
    int bitrateKbps = 0;
    int sampleRateHz = 0;
    int channels = 0;
};

// Not thread-safe: the owner serialises every call (Player holds its lock).
// No call waits for the audio to catch up.
class PlaybackEngine {
public:
    virtual ~PlaybackEngine() = default;

    // Stops whatever played and takes `path` as the current track, stopped at
    // 0. `length` is what the tags say; an engine may know better.
    virtual void Load(const std::string& path, std::chrono::milliseconds length) = 0;
    // Stopped: starts the track from 0. Paused: resumes. Playing: nothing.
    virtual void Play() = 0;
    // Playing: pauses. Otherwise nothing.
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Playing or paused: moves to `position`, clamped to the track. False when
    // stopped.
    virtual bool Seek(std::chrono::milliseconds position) = 0;
    virtual void SetVolume(int volume) = 0;  // 0-255
    // What the engine's own volume reads back as, 0-255.
    virtual int Volume() const = 0;

    virtual PlayState State() const = 0;
    virtual std::chrono::milliseconds Position() const = 0;  // 0 when stopped
    virtual std::chrono::milliseconds Length() const = 0;
    virtual AudioFormat Format() const { return {}; }

    // Called from Poll, once, when the loaded track has ended; the engine is
    // stopped by then.
    virtual void SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) = 0;
    // The owner's heartbeat, a few times a second and whenever the engine
    // asked for it.
    virtual void Poll() = 0;
};

}  // namespace zorva
