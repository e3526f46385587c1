/*
 * Forwards every call to the real engine once that engine exists. Until then it keeps the path,
 * length, state, position and volume itself. Materialise calls choose_ and then replays the kept
 * state onto the new engine in order: handler and volume, then Load, then Play, Seek and Pause as
 * needed. Materialise runs on a Poll while playing, or on a Play that resumes from pause.
 */
#include "player/DeferredEngine.h"

#include <algorithm>

namespace zorva {

DeferredEngine::DeferredEngine(std::function<EngineChoice()> choose,
                               std::function<void(const std::string&)> report)
    : choose_(std::move(choose)), report_(std::move(report)) {}

void DeferredEngine::Materialise() {
    EngineChoice choice = choose_();
    // Releases the chooser and whatever it captured. Both callers check that real_ is null first,
    // so Materialise runs only once.
    choose_ = nullptr;
    if (report_)
        report_(choice.report);
    real_ = std::move(choice.engine);
    real_->SetEndOfTrackHandler(endOfTrack_);
    real_->SetVolume(volume_);
    if (path_.empty())
        return;
    real_->Load(path_, length_);
    if (state_ == PlayState::Stopped)
        return;
    // Play comes before Seek because a stopped engine may refuse a seek, as ClockEngine's does.
    // Pause comes last so the new engine ends up paused at the kept position.
    real_->Play();
    if (position_ > std::chrono::milliseconds{0})
        real_->Seek(position_);
    if (state_ == PlayState::Paused)
        real_->Pause();
}

void DeferredEngine::Load(const std::string& path, std::chrono::milliseconds length) {
    if (real_)
        return real_->Load(path, length);
    path_ = path;
    length_ = std::max(length, std::chrono::milliseconds{0});
    state_ = PlayState::Stopped;
    position_ = {};
}

void DeferredEngine::Play() {
    if (real_)
        return real_->Play();
    if (path_.empty())
        return;
    const bool resume = state_ == PlayState::Paused;
    state_ = PlayState::Playing;
    // Resuming is what the user hears at once; a start waits for the next
    // heartbeat, so a start that is paused at once (a restore) stays here.
    if (resume)
        Materialise();
}

void DeferredEngine::Pause() {
    if (real_)
        return real_->Pause();
    if (state_ == PlayState::Playing)
        state_ = PlayState::Paused;
}

void DeferredEngine::Stop() {
    if (real_)
        return real_->Stop();
    state_ = PlayState::Stopped;
    position_ = {};
}

bool DeferredEngine::Seek(std::chrono::milliseconds position) {
    if (real_)
        return real_->Seek(position);
    if (state_ == PlayState::Stopped)
        return false;
    // The kept position is clamped the same way ClockEngine clamps it. For example, -5 s becomes
    // 0, and a position past the length becomes the length.
    position_ = std::clamp(position, std::chrono::milliseconds{0},
                           std::max(length_, std::chrono::milliseconds{0}));
    return true;
}

void DeferredEngine::SetVolume(int volume) {
    volume_ = volume;
    if (real_)
        real_->SetVolume(volume);
}

int DeferredEngine::Volume() const {
    // Until the real engine exists, this is the kept volume, which stays 0 until SetVolume is
    // called.
    return real_ ? real_->Volume() : volume_;
}

PlayState DeferredEngine::State() const {
    return real_ ? real_->State() : state_;
}

std::chrono::milliseconds DeferredEngine::Position() const {
    if (real_)
        return real_->Position();
    // A kept position counts only while playing or paused; when stopped, the position reads 0, as
    // ClockEngine's does.
    return state_ == PlayState::Stopped ? std::chrono::milliseconds{0} : position_;
}

std::chrono::milliseconds DeferredEngine::Length() const {
    return real_ ? real_->Length() : length_;
}

AudioFormat DeferredEngine::Format() const {
    return real_ ? real_->Format() : AudioFormat{};
}

void DeferredEngine::SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) {
    endOfTrack_ = std::move(handler);
    if (real_)
        real_->SetEndOfTrackHandler(endOfTrack_);
}

void DeferredEngine::Poll() {
    if (!real_ && state_ == PlayState::Playing)
        Materialise();
    if (real_)
        real_->Poll();
}

}  // namespace zorva
