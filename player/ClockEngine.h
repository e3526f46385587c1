#pragma once
// A silent engine: a track "plays" by a clock running through its length.
// Not thread-safe (see PlaybackEngine); the clock function must be callable
// from any thread that reads the position.

#include <chrono>
#include <functional>

#include "player/PlaybackEngine.h"

namespace zorva {

class ClockEngine : public PlaybackEngine {
public:
    // A monotonic reading; tests pass a clock they move by hand.
    using Clock = std::function<std::chrono::milliseconds()>;
    static std::chrono::milliseconds SteadyNow();

    explicit ClockEngine(Clock clock = &ClockEngine::SteadyNow);

    void Load(const std::string& path, std::chrono::milliseconds length) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool Seek(std::chrono::milliseconds position) override;
    void SetVolume(int volume) override;
    int Volume() const override { return volume_; }

    PlayState State() const override;
    std::chrono::milliseconds Position() const override;
    std::chrono::milliseconds Length() const override;

    void SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) override;
    void Poll() override;

private:
    Clock clock_;
    std::function<void(TrackEnd)> endOfTrack_;
    std::string path_;
    std::chrono::milliseconds length_{0};
    PlayState state_ = PlayState::Stopped;
    std::chrono::milliseconds zeroAt_{0};    // clock reading at position 0 while playing
    std::chrono::milliseconds pausedAt_{0};  // position while paused
    int volume_ = 255;
};

}  // namespace zorva
