/*
 * Plays a track only as a clock. While playing, the position is the clock reading minus zeroAt_;
 * while paused it is pausedAt_; while stopped it is 0. The end of a track is noticed only when
 * Poll runs, which stops the engine and then calls the handler.
 */
#include "player/ClockEngine.h"

#include <algorithm>
#include <chrono>

namespace zorva {

std::chrono::milliseconds ClockEngine::SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

ClockEngine::ClockEngine(Clock clock) : clock_(std::move(clock)) {}

void ClockEngine::Load(const std::string& path, std::chrono::milliseconds length) {
    path_ = path;
    // A negative length becomes 0. Load resets the state to Stopped but keeps the handler and the
    // volume.
    length_ = std::max(length, std::chrono::milliseconds{0});
    state_ = PlayState::Stopped;
    pausedAt_ = std::chrono::milliseconds{0};
}

void ClockEngine::Play() {
    if (path_.empty())
        return;
    if (state_ == PlayState::Stopped) {
        zeroAt_ = clock_();
        state_ = PlayState::Playing;
    } else if (state_ == PlayState::Paused) {
        // Moving the zero point back by the paused position resumes where playback left off. For
        // example, paused at 40 s with the clock at 100 s gives a zeroAt_ of 60 s.
        zeroAt_ = clock_() - pausedAt_;
        state_ = PlayState::Playing;
    }
}

void ClockEngine::Pause() {
    if (state_ != PlayState::Playing)
        return;
    pausedAt_ = Position();
    state_ = PlayState::Paused;
}

void ClockEngine::Stop() {
    state_ = PlayState::Stopped;
    pausedAt_ = std::chrono::milliseconds{0};
}

bool ClockEngine::Seek(std::chrono::milliseconds position) {
    const auto target = std::clamp(position, std::chrono::milliseconds{0}, length_);
    if (state_ == PlayState::Playing) {
        zeroAt_ = clock_() - target;
        return true;
    }
    if (state_ == PlayState::Paused) {
        pausedAt_ = target;
        return true;
    }
    return false;
}

void ClockEngine::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 255);
}

PlayState ClockEngine::State() const {
    return state_;
}

std::chrono::milliseconds ClockEngine::Position() const {
    switch (state_) {
        case PlayState::Playing:
            // The clamp is needed because the clock keeps running past the length until Poll stops
            // the engine.
            return std::clamp(clock_() - zeroAt_, std::chrono::milliseconds{0}, length_);
        case PlayState::Paused:
            return pausedAt_;
        case PlayState::Stopped:
            break;
    }
    return std::chrono::milliseconds{0};
}

std::chrono::milliseconds ClockEngine::Length() const {
    return length_;
}

void ClockEngine::SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) {
    endOfTrack_ = std::move(handler);
}

void ClockEngine::Poll() {
    if (state_ != PlayState::Playing || clock_() - zeroAt_ < length_)
        return;
    // Stop runs before the handler, so a handler that loads and plays another track is not undone
    // by it.
    Stop();
    if (endOfTrack_)
        endOfTrack_(TrackEnd::Finished);
}

}  // namespace zorva
