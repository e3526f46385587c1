#include "player/ClockEngine.h"

#include <algorithm>
#include <chrono>

namespace zorva {

std::chrono::milliseconds ClockEngine::SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

ClockEngine::ClockEngine(Clock clock) : clock_(std::move(clock)) {}

void ClockEngine::Load(const std::string& path, std::int64_t lengthMs) {
    path_ = path;
    lengthMs_ = std::max<std::int64_t>(lengthMs, 0);
    state_ = PlayState::Stopped;
    pausedMs_ = 0;
}

void ClockEngine::Play() {
    if (path_.empty())
        return;
    if (state_ == PlayState::Stopped) {
        zeroAt_ = clock_();
        state_ = PlayState::Playing;
    } else if (state_ == PlayState::Paused) {
        zeroAt_ = clock_() - std::chrono::milliseconds(pausedMs_);
        state_ = PlayState::Playing;
    }
}

void ClockEngine::Pause() {
    if (state_ != PlayState::Playing)
        return;
    pausedMs_ = PositionMs();
    state_ = PlayState::Paused;
}

void ClockEngine::Stop() {
    state_ = PlayState::Stopped;
    pausedMs_ = 0;
}

bool ClockEngine::Seek(std::int64_t ms) {
    const std::int64_t target = std::clamp<std::int64_t>(ms, 0, lengthMs_);
    if (state_ == PlayState::Playing) {
        zeroAt_ = clock_() - std::chrono::milliseconds(target);
        return true;
    }
    if (state_ == PlayState::Paused) {
        pausedMs_ = target;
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

std::int64_t ClockEngine::PositionMs() const {
    switch (state_) {
        case PlayState::Playing:
            return std::clamp<std::int64_t>((clock_() - zeroAt_).count(), 0, lengthMs_);
        case PlayState::Paused:
            return pausedMs_;
        case PlayState::Stopped:
            break;
    }
    return 0;
}

std::int64_t ClockEngine::LengthMs() const {
    return lengthMs_;
}

void ClockEngine::SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) {
    endOfTrack_ = std::move(handler);
}

void ClockEngine::Poll() {
    if (state_ != PlayState::Playing || (clock_() - zeroAt_).count() < lengthMs_)
        return;
    Stop();
    if (endOfTrack_)
        endOfTrack_(TrackEnd::Finished);
}

}  // namespace zorva
