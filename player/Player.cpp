/*
 * Keeps the playlist, the selected entry (index_), the entry loaded in the engine (loadedIndex_),
 * volume, shuffle and repeat, all under mutex_. Each public mutator changes them inside a
 * lock_guard scope and only after that scope closes calls Notify with the aspects it touched.
 * Helpers named Locked expect the caller to hold the lock and do the shared work: loading a track,
 * picking the next or previous index, and building the shuffle order. A track's end travels from
 * the engine's handler into ended_ during engine_->Poll and is turned into the next start by Poll.
 * totalLength_ is adjusted on every change of a length rather than summed again.
 */
#include "player/Player.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace zorva {

// random_ takes the seed, so the same seed and the same calls give the same shuffle orders; the
// engine gets volume_ at once so both agree from the start.
Player::Player(std::unique_ptr<PlaybackEngine> engine, std::uint32_t shuffleSeed, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), random_(shuffleSeed) {
    // Poll runs under mutex_, so the handler only leaves a mark for it.
    engine_->SetEndOfTrackHandler([this](TrackEnd end) {
        // The mark is read and cleared by Player::Poll right after engine_->Poll returns, still
        // under the same lock.
        mutex_.AssertHeld();
        ended_ = end;
    });
    engine_->SetVolume(volume_);
}

Player::~Player() = default;

// PlayerApp's listener calls Status, which takes mutex_ again, so every caller emits only after
// its lock_guard scope has closed.
void Player::Notify(PlayerAspects what) {
    emit changed(what);
}

void Player::SetPlaylist(std::vector<PlaylistEntry> entries) {
    {
        std::lock_guard lock(mutex_);
        // Stopped before the entries are replaced, and loadedIndex_ is reset, so neither the
        // engine nor Status refers to an index of the old list.
        engine_->Stop();
        entries_ = std::move(entries);
        totalLength_ = {};
        for (const auto& entry : entries_)
            totalLength_ += entry.info.length;
        index_ = 0;
        loadedIndex_ = -1;
        ++playlistVersion_;
        NewOrderLocked(0);
    }
    Notify(PlayerAspect::List | PlayerAspect::Entry | PlayerAspect::PlayState |
           PlayerAspect::Position);
}

void Player::AddEntries(std::vector<PlaylistEntry> entries) {
    {
        std::lock_guard lock(mutex_);
        for (auto& entry : entries) {
            totalLength_ += entry.info.length;
            entries_.push_back(std::move(entry));
        }
        ++playlistVersion_;
        // Rebuilding the order puts index_ in front and resets orderPos_, so in shuffle entries
        // already heard this round may come again.
        NewOrderLocked(index_);
    }
    Notify(PlayerAspect::List);
}

void Player::Restore(int index, std::chrono::milliseconds position) {
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || index >= static_cast<int>(entries_.size()))
            return;
        index_ = index;
        NewOrderLocked(index);
        // Only a position strictly inside the track is resumed: 30 s into a 200 s track loads,
        // pauses and seeks; 0 or 200 s leaves the entry selected and stopped.
        if (position > std::chrono::milliseconds{0} && position < entries_[index].info.length) {
            StartLocked(index);
            // Pausing right after StartLocked's Play keeps the track loaded but silent, and Seek
            // works because it refuses only a stopped engine.
            engine_->Pause();
            engine_->Seek(position);
        }
    }
    Notify(PlayerAspect::Entry | PlayerAspect::PlayState | PlayerAspect::Position);
}

void Player::Select(int index) {
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || index >= static_cast<int>(entries_.size()))
            return;
        index_ = index;
        NewOrderLocked(index);
    }
    Notify(PlayerAspect::Entry);
}

void Player::Play() {
    PlayerAspects what = PlayerAspect::PlayState;
    {
        std::lock_guard lock(mutex_);
        // A start by the user gives a broken list a fresh count, so Poll's stop after a run of
        // failures starts over.
        failures_ = 0;
        if (entries_.empty())
            return;
        // Resumes only if the paused track is still the selection; after Select of another entry
        // while paused, that entry starts from 0 instead.
        if (engine_->State() == PlayState::Paused && loadedIndex_ == index_) {
            engine_->Play();
        } else {
            StartLocked(index_);
            what |= PlayerAspect::Entry | PlayerAspect::Position;
        }
    }
    Notify(what);
}

void Player::PlayIndex(int index) {
    {
        std::lock_guard lock(mutex_);
        failures_ = 0;
        if (index < 0 || index >= static_cast<int>(entries_.size()))
            return;
        NewOrderLocked(index);
        StartLocked(index);
    }
    Notify(PlayerAspect::PlayState | PlayerAspect::Entry | PlayerAspect::Position);
}

void Player::TogglePause() {
    {
        std::lock_guard lock(mutex_);
        const PlayState state = engine_->State();
        if (state == PlayState::Playing)
            engine_->Pause();
        else if (state == PlayState::Paused)
            engine_->Play();
        else
            return;
    }
    Notify(PlayerAspect::PlayState);
}

void Player::Stop() {
    {
        std::lock_guard lock(mutex_);
        engine_->Stop();
        // With no loaded entry, Status reports the selection and its tag length.
        loadedIndex_ = -1;
    }
    Notify(PlayerAspect::PlayState | PlayerAspect::Position);
}

void Player::Next() {
    PlayerAspects what = PlayerAspect::Entry;
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty())
            return;
        failures_ = 0;
        // Checked before NextIndexLocked, which wraps here; in shuffle it advances orderPos_ even
        // when stopped, so the step is kept in the round.
        const bool stopped = engine_->State() == PlayState::Stopped;
        const int next = NextIndexLocked(true);
        if (stopped) {
            index_ = next;
        } else {
            StartLocked(next);
            what |= PlayerAspect::PlayState | PlayerAspect::Position;
        }
    }
    Notify(what);
}

void Player::Previous() {
    PlayerAspects what = PlayerAspect::Entry;
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty())
            return;
        failures_ = 0;
        const bool stopped = engine_->State() == PlayState::Stopped;
        const int previous = PreviousIndexLocked();
        if (stopped) {
            index_ = previous;
        } else {
            StartLocked(previous);
            what |= PlayerAspect::PlayState | PlayerAspect::Position;
        }
    }
    Notify(what);
}

int Player::Seek(std::chrono::milliseconds position) {
    int result = -1;
    {
        std::lock_guard lock(mutex_);
        if (engine_->State() == PlayState::Stopped)
            return -1;
        // Compared with the engine's length, which may differ from the tags; with a length of 180
        // s, seeking to 200 s returns 1.
        result = position >= engine_->Length() ? 1 : 0;
        engine_->Seek(position);
    }
    Notify(PlayerAspect::Position);
    return result;
}

void Player::SetVolume(int volume) {
    {
        std::lock_guard lock(mutex_);
        // 300 becomes 255 and -5 becomes 0; the clamped value is compared, so a repeated value
        // sends no notice.
        const int clamped = std::clamp(volume, 0, 255);
        if (clamped == volume_)
            return;
        volume_ = clamped;
        engine_->SetVolume(volume_);
    }
    Notify(PlayerAspect::Volume);
}

void Player::SetShuffle(bool on) {
    {
        std::lock_guard lock(mutex_);
        if (shuffle_ == on)
            return;
        shuffle_ = on;
        // Turning shuffle on starts a round with the current entry in front; turning it off clears
        // the order.
        NewOrderLocked(index_);
    }
    Notify(PlayerAspect::Shuffle);
}

void Player::SetRepeat(bool on) {
    {
        std::lock_guard lock(mutex_);
        if (repeat_ == on)
            return;
        repeat_ = on;
    }
    Notify(PlayerAspect::Repeat);
}

void Player::Poll() {
    PlayerAspects what;
    {
        std::lock_guard lock(mutex_);
        // Snapshot taken before the engine's Poll so that changes it makes meanwhile are seen by
        // the comparisons below.
        const PlayState stateBefore = engine_->State();
        const std::chrono::milliseconds lengthBefore = engine_->Length();
        const AudioFormat formatBefore = engine_->Format();
        engine_->Poll();
        if (ended_) {
            const TrackEnd end = *ended_;
            ended_.reset();
            // A failure adds one and a finished track resets the run: three broken entries in a
            // list of three give 1, 2, 3, and at 3 the list stops.
            failures_ = end == TrackEnd::Failed ? failures_ + 1 : 0;
            // A list of nothing but broken files stops instead of spinning.
            const bool allFailed = failures_ >= static_cast<int>(entries_.size());
            // No wrap here, so the last entry ends the list unless repeat is on.
            const int next = allFailed ? -1 : NextIndexLocked(false);
            if (next >= 0) {
                StartLocked(next);
                // Ended while paused: the engine played its last moment out
                // all the same. The pause holds for the next one.
                if (stateBefore == PlayState::Paused)
                    engine_->Pause();
            } else
                loadedIndex_ = -1;  // the end of the list: stay on the last entry, stopped
            what |= PlayerAspect::Entry | PlayerAspect::PlayState | PlayerAspect::Position |
                    PlayerAspect::Stream;
        }
        // libmpv reports the stream's format and true length a moment
        // after the start.
        const AudioFormat format = engine_->Format();
        if (engine_->State() != stateBefore)
            what |= PlayerAspect::PlayState;
        if (engine_->Length() != lengthBefore || format.bitrateKbps != formatBefore.bitrateKbps ||
            format.sampleRateHz != formatBefore.sampleRateHz ||
            format.channels != formatBefore.channels)
            what |= PlayerAspect::Stream;
    }
    if (what)
        Notify(what);
}

PlayerStatus Player::Status() const {
    std::lock_guard lock(mutex_);
    PlayerStatus status;
    status.state = engine_->State();
    status.position = engine_->Position();
    status.index = index_;
    status.count = static_cast<int>(entries_.size());
    status.volume = volume_;
    status.shuffle = shuffle_;
    status.repeat = repeat_;
    status.playlistVersion = playlistVersion_;
    // Both must hold: after a Restore without position the engine is stopped, so the selection's
    // tags are reported.
    const bool loaded = status.state != PlayState::Stopped && loadedIndex_ >= 0;
    status.playingIndex = loaded ? loadedIndex_ : -1;
    if (entries_.empty())
        return status;
    const PlaylistEntry& entry = entries_[static_cast<std::size_t>(loaded ? loadedIndex_ : index_)];
    status.length = loaded ? engine_->Length() : entry.info.length;
    // Falls back to the entry's own title when the tags carry none.
    status.title = entry.info.title.empty() ? entry.title : entry.info.title;
    status.artist = entry.info.artist;
    status.album = entry.info.album;
    status.path = entry.path;
    // While it plays, the engine knows the stream better than the tags.
    const AudioFormat format = loaded ? engine_->Format() : AudioFormat{};
    status.sampleRateHz = format.sampleRateHz > 0 ? format.sampleRateHz : entry.info.sampleRateHz;
    status.bitrateKbps = format.bitrateKbps > 0 ? format.bitrateKbps : entry.info.bitrateKbps;
    status.channels = format.channels > 0 ? format.channels : entry.info.channels;
    status.infoVersion = infoVersion_;
    return status;
}

int Player::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

std::optional<std::string> Player::EntryPath(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return std::nullopt;
    return entries_[static_cast<std::size_t>(index)].path;
}

std::optional<std::string> Player::EntryTitleAt(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return std::nullopt;
    return entries_[static_cast<std::size_t>(index)].title;
}

std::optional<PlaylistEntry> Player::EntryAt(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return std::nullopt;
    return entries_[static_cast<std::size_t>(index)];
}

void Player::SetEntryInfo(const std::vector<EntryInfoUpdate>& updates) {
    {
        std::lock_guard lock(mutex_);
        // Bumped even when every update is dropped, so readers may see a new infoVersion with no
        // change in the entries.
        ++infoVersion_;
        for (const auto& update : updates) {
            if (update.index < 0 || update.index >= static_cast<int>(entries_.size()))
                continue;
            PlaylistEntry& entry = entries_[static_cast<std::size_t>(update.index)];
            // The list may have been replaced since the read began.
            if (entry.path != update.path)
                continue;
            // The difference keeps the total right: an entry read as 0 and now 200 s adds 200 s.
            totalLength_ += update.info.length - entry.info.length;
            entry.info = update.info;
            entry.title = EntryTitle(update.info, update.path);
            entry.infoKnown = true;
        }
    }
    Notify(PlayerAspect::Tags);
}

std::vector<PlaylistEntry> Player::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> Player::Paths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (const auto& entry : entries_)
        paths.push_back(entry.path);
    return paths;
}

std::chrono::milliseconds Player::TotalLength() const {
    std::lock_guard lock(mutex_);
    return totalLength_;
}

void Player::StartLocked(int index) {
    // Callers pick the index from the entries under the same lock.
    assert(index >= 0 && static_cast<std::size_t>(index) < entries_.size());
    PlaylistEntry& entry = entries_[static_cast<std::size_t>(index)];
    // Only in the first moments of a large list: its tags are still on the way.
    if (!entry.infoKnown) {
        const std::chrono::milliseconds before = entry.info.length;
        entry.info = ReadMediaInfo(entry.path);
        entry.infoKnown = true;
        totalLength_ += entry.info.length - before;
    }
    index_ = index;
    loadedIndex_ = index;
    // Load leaves the track stopped at 0, so Play starts it from the beginning.
    engine_->Load(entry.path, entry.info.length);
    engine_->Play();
}

int Player::NextIndexLocked(bool wrap) {
    const int count = static_cast<int>(entries_.size());
    if (shuffle_) {
        if (orderPos_ + 1 < order_.size())
            return order_[++orderPos_];
        if (!wrap && !repeat_)
            return -1;
        // A new round; it does not begin with the entry that just ended.
        NewOrderLocked(-1);
        // Example: order [2, 0, 1] after entry 2 ended becomes [0, 2, 1]; a list of one cannot
        // avoid repeating itself.
        if (order_.size() > 1 && order_.front() == index_)
            std::swap(order_[0], order_[1]);
        return order_.front();
    }
    if (index_ + 1 < count)
        return index_ + 1;
    // Without shuffle, after the last entry a manual step or repeat goes back to 0; otherwise -1
    // ends playback.
    return wrap || repeat_ ? 0 : -1;
}

int Player::PreviousIndexLocked() {
    if (shuffle_ && !order_.empty()) {
        // Steps back within the current round, wrapping from its first place to its last, without
        // a new shuffle; orderPos_ moves even when stopped.
        orderPos_ = orderPos_ > 0 ? orderPos_ - 1 : order_.size() - 1;
        return order_[orderPos_];
    }
    const int count = static_cast<int>(entries_.size());
    // From entry 0 the step wraps to the last entry.
    return index_ > 0 ? index_ - 1 : count - 1;
}

// A fresh random order of all entries with `first` (when >= 0) in front.
void Player::NewOrderLocked(int first) {
    // Position 0 is the front, which holds `first` once the order is built, so the current entry
    // counts as already reached.
    orderPos_ = 0;
    if (!shuffle_) {
        order_.clear();
        return;
    }
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::shuffle(order_.begin(), order_.end(), random_);
    if (first >= 0) {
        // An index not in the order, such as one past the list, leaves the shuffled order as it
        // is.
        const auto it = std::find(order_.begin(), order_.end(), first);
        if (it != order_.end())
            std::iter_swap(order_.begin(), it);
    }
}

}  // namespace zorva
