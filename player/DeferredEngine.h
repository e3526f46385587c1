#pragma once
// Stands in for the real engine until something is to be heard: the choice
// of engine (and with it libmpv and the probe of the audio output) is made
// on the first heartbeat after a Play, not at the player's start. Until
// then it keeps the track, a paused position and the volume itself, so a
// restored session that waits paused costs nothing.
//
// Not thread-safe, like every engine (see PlaybackEngine).

#include <functional>
#include <memory>
#include <string>

#include "player/EngineChoice.h"
#include "player/PlaybackEngine.h"

namespace zorva {

class DeferredEngine : public PlaybackEngine {
public:
    // `choose` makes the real engine, once; `report` gets its line.
    DeferredEngine(std::function<EngineChoice()> choose,
                   std::function<void(const std::string&)> report);

    void Load(const std::string& path, std::chrono::milliseconds length) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool Seek(std::chrono::milliseconds position) override;
    void SetVolume(int volume) override;
    int Volume() const override;

    PlayState State() const override;
    std::chrono::milliseconds Position() const override;
    std::chrono::milliseconds Length() const override;
    AudioFormat Format() const override;

    void SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) override;
    void Poll() override;

    // The real engine, null until chosen.
    PlaybackEngine* Real() const { return real_.get(); }

private:
    // Chooses the engine and hands it what was kept meanwhile.
    void Materialise();

    std::function<EngineChoice()> choose_;
    const std::function<void(const std::string&)> report_;
    std::unique_ptr<PlaybackEngine> real_;
    std::function<void(TrackEnd)> endOfTrack_;
    int volume_ = 0;
    std::string path_;
    std::chrono::milliseconds length_{0};
    PlayState state_ = PlayState::Stopped;
    std::chrono::milliseconds position_{0};
};

}  // namespace zorva
