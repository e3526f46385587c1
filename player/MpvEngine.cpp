#include "player/MpvEngine.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "platform/qt/Logging.h"
#include "player/MpvLibrary.h"

namespace zorva {
namespace {

constexpr double MPV_VOLUME_MAX = 100.0;
// Between two reports of libmpv the position runs on with the clock, but not
// further than this: a stalled stream must not run away.
constexpr std::chrono::milliseconds MAX_EXTRAPOLATION{3000};
// How often a playing track's position is asked for once it has landed.
// libmpv reports every change of a watched position, dozens a second, each
// a wake-up of the player's thread; it is watched only from a start or seek
// until the first report (where playing began), then asked for, and between
// two answers it runs on with the clock.
constexpr std::chrono::milliseconds POSITION_ASK{1000};
// Long enough that the output opens well before it ends; the probe stops at
// the output's name, not at the end.
constexpr const char* SILENCE = "av://lavfi:anullsrc=d=0.5";
// The output's name may come just behind the end of the silence.
constexpr std::chrono::milliseconds PROBE_GRACE{500};

// libmpv reports times as seconds in a double.
std::chrono::milliseconds SecondsToMilliseconds(double seconds) {
    return std::chrono::milliseconds{std::llround(seconds * 1000.0)};
}

// Replies to our loadfile commands carry their own number from here on, so
// they never meet a property's.
constexpr std::uint64_t LOAD_REPLY = std::uint64_t{1} << 32;

enum Property : std::uint64_t {
    TIME_POS = 1,
    DURATION,
    BITRATE,
    SAMPLE_RATE,
    CHANNELS,
    VOLUME,
    IDLE_ACTIVE,
};

mpv_handle* NewHandle(const MpvLibrary& lib, const std::string& audioOutput) {
    // libmpv refuses to start under a locale that writes 0,5 for 0.5; Qt has
    // set the user's by now.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = lib.create();
    if (!mpv)
        return nullptr;
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"video", "no"},
        {"audio-display", "no"},
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"input-default-bindings", "no"},
        {"audio-client-name", "zorva-player"},
        // libmpv's built-in scripts each run a thread that wakes as it
        // plays; a player without video and terminal needs none of them.
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
    };
    for (const auto& [name, value] : options)
        lib.setOptionString(mpv, name, value);
    if (!audioOutput.empty())
        lib.setOptionString(mpv, "ao", audioOutput.c_str());
    if (lib.initialize(mpv) < 0) {
        lib.terminateDestroy(mpv);
        return nullptr;
    }
    return mpv;
}

void Command(const MpvLibrary& lib, mpv_handle* mpv, std::initializer_list<const char*> words) {
    std::vector<const char*> argv(words);
    argv.push_back(nullptr);
    lib.commandAsync(mpv, 0, argv.data());
}

// loadfile by its arguments' names: their places changed in mpv 0.38 (the
// third became an index). `options` empty: none.
void LoadFile(const MpvLibrary& lib, mpv_handle* mpv, std::uint64_t reply, const std::string& path,
              const std::string& options) {
    std::vector<std::pair<const char*, const char*>> arguments = {
        {"name", "loadfile"}, {"url", path.c_str()}, {"flags", "replace"}};
    if (!options.empty())
        arguments.emplace_back("options", options.c_str());
    std::vector<mpv_node> values(arguments.size());
    std::vector<char*> keys(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        keys[i] = const_cast<char*>(arguments[i].first);
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(arguments[i].second);
    }
    mpv_node_list list{static_cast<int>(arguments.size()), values.data(), keys.data()};
    mpv_node command{};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &list;
    // libmpv copies the command before it returns.
    lib.commandNodeAsync(mpv, reply, &command);
}

// The playlist entry a loadfile reply names; nullopt when it names none.
std::optional<std::int64_t> EntryIdOf(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP || !result.u.list)
        return std::nullopt;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        if (std::string_view(map.keys[i]) == "playlist_entry_id" &&
            map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    }
    return std::nullopt;
}

void SetFlag(const MpvLibrary& lib, mpv_handle* mpv, const char* name, bool on) {
    int flag = on ? 1 : 0;
    lib.setPropertyAsync(mpv, 0, name, MPV_FORMAT_FLAG, &flag);
}

}  // namespace

double VolumeToMpv(int volume) {
    return std::clamp(volume, 0, 255) * MPV_VOLUME_MAX / 255.0;
}

int VolumeFromMpv(double mpvVolume) {
    return static_cast<int>(
        std::clamp<long>(std::lround(mpvVolume * 255.0 / MPV_VOLUME_MAX), 0, 255));
}

std::optional<std::string> ProbeAudioOutput(const std::string& audioOutput,
                                            std::chrono::milliseconds timeout) {
    const MpvLibrary* library = OpenMpvLibrary();
    if (!library)
        return std::nullopt;
    const MpvLibrary& lib = *library;
    mpv_handle* mpv = NewHandle(lib, audioOutput);
    if (!mpv)
        return std::nullopt;
    lib.observeProperty(mpv, 0, "current-ao", MPV_FORMAT_STRING);
    SetFlag(lib, mpv, "mute", true);
    LoadFile(lib, mpv, 0, SILENCE, {});
    std::optional<std::string> opened;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (bool done = false; !done;) {
        const double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        const mpv_event* event = lib.waitEvent(mpv, left);
        switch (event->event_id) {
            case MPV_EVENT_PROPERTY_CHANGE: {
                const auto* property = static_cast<const mpv_event_property*>(event->data);
                if (property->format == MPV_FORMAT_STRING) {
                    opened = *static_cast<char**>(property->data);
                    done = true;
                }
                break;
            }
            case MPV_EVENT_END_FILE:
                deadline = std::min(deadline, std::chrono::steady_clock::now() + PROBE_GRACE);
                break;
            case MPV_EVENT_SHUTDOWN:
                done = true;
                break;
            default:
                break;
        }
    }
    lib.terminateDestroy(mpv);
    return opened;
}

std::unique_ptr<MpvEngine> MpvEngine::Create(const std::string& audioOutput,
                                             std::function<void()> wake) {
    const MpvLibrary* library = OpenMpvLibrary();
    return library ? Create(audioOutput, std::move(wake), *library) : nullptr;
}

std::unique_ptr<MpvEngine> MpvEngine::Create(const std::string& audioOutput,
                                             std::function<void()> wake,
                                             const MpvLibrary& library) {
    mpv_handle* mpv = NewHandle(library, audioOutput);
    if (!mpv)
        return nullptr;
    return std::unique_ptr<MpvEngine>(new MpvEngine(library, mpv, std::move(wake)));
}

MpvEngine::MpvEngine(const MpvLibrary& lib, mpv_handle* mpv, std::function<void()> wake)
    : lib_(lib), mpv_(mpv, HandleDestroy{&lib}), wake_(std::move(wake)) {
    lib.observeProperty(mpv_.get(), DURATION, "duration", MPV_FORMAT_DOUBLE);
    lib.observeProperty(mpv_.get(), BITRATE, "audio-bitrate", MPV_FORMAT_DOUBLE);
    lib.observeProperty(mpv_.get(), SAMPLE_RATE, "audio-params/samplerate", MPV_FORMAT_INT64);
    lib.observeProperty(mpv_.get(), CHANNELS, "audio-params/channel-count", MPV_FORMAT_INT64);
    lib.observeProperty(mpv_.get(), VOLUME, "volume", MPV_FORMAT_DOUBLE);
    lib.observeProperty(mpv_.get(), IDLE_ACTIVE, "idle-active", MPV_FORMAT_FLAG);
    lib.setWakeupCallback(mpv_.get(), &MpvEngine::WakeThunk, this);
}

MpvEngine::~MpvEngine() {
    // libmpv must not call wake_ once the engine is going.
    lib_.setWakeupCallback(mpv_.get(), nullptr, nullptr);
    mpv_.reset();
}

void MpvEngine::HandleDestroy::operator()(mpv_handle* mpv) const {
    lib->terminateDestroy(mpv);
}

void MpvEngine::LoadCurrent(const std::string& options) {
    loadReply_ = LOAD_REPLY + ++loads_;
    entryId_.reset();
    pendingEnd_.reset();
    tail_ = Tail::None;
    LoadFile(lib_, mpv_.get(), loadReply_, path_, options);
}

void MpvEngine::WakeThunk(void* self) {
    const auto* engine = static_cast<MpvEngine*>(self);
    if (engine->wake_)
        engine->wake_();
}

std::chrono::steady_clock::time_point MpvEngine::Now() {
    return std::chrono::steady_clock::now();
}

void MpvEngine::Load(const std::string& path, std::chrono::milliseconds length) {
    if (state_ != PlayState::Stopped)
        Command(lib_, mpv_.get(), {"stop"});
    path_ = path;
    state_ = PlayState::Stopped;
    tail_ = Tail::None;
    tagLength_ = std::max(length, std::chrono::milliseconds{0});
    duration_.reset();
    position_ = std::chrono::milliseconds{0};
    format_ = {};
    fileLoaded_ = false;
    landedAt_.reset();
    WatchPosition(true);
}

void MpvEngine::Play() {
    if (path_.empty())
        return;
    if (state_ == PlayState::Paused) {
        SetFlag(lib_, mpv_.get(), "pause", false);
        positionAt_ = Now();
        state_ = PlayState::Playing;
        // Just after a pause libmpv still counts the audio it had buffered:
        // the next question waits a while.
        askedAt_ = Now();
        return;
    }
    if (state_ == PlayState::Playing)
        return;
    SetFlag(lib_, mpv_.get(), "pause", false);
    LoadCurrent({});
    fileLoaded_ = false;
    seeking_ = true;
    landedAt_.reset();
    WatchPosition(true);
    position_ = std::chrono::milliseconds{0};
    positionAt_ = Now();
    duration_.reset();
    format_ = {};
    state_ = PlayState::Playing;
}

void MpvEngine::Pause() {
    if (state_ != PlayState::Playing)
        return;
    position_ = Position();
    SetFlag(lib_, mpv_.get(), "pause", true);
    state_ = PlayState::Paused;
}

void MpvEngine::Stop() {
    if (state_ != PlayState::Stopped)
        Command(lib_, mpv_.get(), {"stop"});
    state_ = PlayState::Stopped;
    tail_ = Tail::None;
    fileLoaded_ = false;
    landedAt_.reset();
    position_ = std::chrono::milliseconds{0};
}

bool MpvEngine::Seek(std::chrono::milliseconds position) {
    if (state_ == PlayState::Stopped)
        return false;
    // Before libmpv has measured the track its length may be unknown (0).
    constexpr std::chrono::milliseconds zero{0};
    const std::chrono::milliseconds length = Length();
    const std::chrono::milliseconds target =
        length > zero ? std::clamp(position, zero, length) : std::max(position, zero);
    position_ = target;
    positionAt_ = Now();
    seeking_ = true;
    landedAt_.reset();
    WatchPosition(true);
    // libmpv takes seconds as text.
    const std::string seconds = std::to_string(std::chrono::duration<double>(target).count());
    if (fileLoaded_) {
        Command(lib_, mpv_.get(), {"seek", seconds.c_str(), "absolute+exact"});
    } else {
        // Not open yet (a restored session): open it again, starting there.
        LoadCurrent("start=" + seconds);
    }
    return true;
}

void MpvEngine::SetVolume(int volume) {
    double value = VolumeToMpv(volume);
    lib_.setPropertyAsync(mpv_.get(), 0, "volume", MPV_FORMAT_DOUBLE, &value);
}

int MpvEngine::Volume() const {
    return VolumeFromMpv(libraryVolume_);
}

PlayState MpvEngine::State() const {
    return state_;
}

std::chrono::milliseconds MpvEngine::Position() const {
    constexpr std::chrono::milliseconds zero{0};
    switch (state_) {
        case PlayState::Stopped:
            return zero;
        case PlayState::Paused:
            return position_;
        case PlayState::Playing:
            break;
    }
    if (seeking_)
        return position_;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - positionAt_);
    const std::chrono::milliseconds ahead = std::clamp(elapsed, zero, MAX_EXTRAPOLATION);
    const std::chrono::milliseconds length = Length();
    const std::chrono::milliseconds position = position_ + ahead;
    return length > zero ? std::min(position, length) : position;
}

std::chrono::milliseconds MpvEngine::Length() const {
    return duration_ && *duration_ >= std::chrono::milliseconds{0} ? *duration_ : tagLength_;
}

AudioFormat MpvEngine::Format() const {
    return format_;
}

void MpvEngine::SetEndOfTrackHandler(std::function<void(TrackEnd)> handler) {
    endOfTrack_ = std::move(handler);
}

void MpvEngine::WatchPosition(bool on) {
    if (on == watching_)
        return;
    watching_ = on;
    if (on)
        lib_.observeProperty(mpv_.get(), TIME_POS, "time-pos", MPV_FORMAT_DOUBLE);
    else
        lib_.unobserveProperty(mpv_.get(), TIME_POS);
}

void MpvEngine::AskPosition() {
    lib_.getPropertyAsync(mpv_.get(), TIME_POS, "time-pos", MPV_FORMAT_DOUBLE);
    askedAt_ = Now();
}

void MpvEngine::Poll() {
    for (;;) {
        const mpv_event* event = lib_.waitEvent(mpv_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        Handle(*event);
    }
    if (state_ == PlayState::Playing && landedAt_ && !watching_ && tail_ == Tail::None &&
        Now() - askedAt_ >= POSITION_ASK)
        AskPosition();
    if (tail_ == Tail::UntilTheClockEnds && Position() >= Length())
        Ended(MPV_END_FILE_REASON_EOF);
    if (!ended_)
        return;
    const TrackEnd end = *ended_;
    ended_.reset();
    if (endOfTrack_)
        endOfTrack_(end);
}

void MpvEngine::FileEnded(int reason) {
    if (state_ == PlayState::Stopped || tail_ != Tail::None)
        return;
    if (reason != MPV_END_FILE_REASON_EOF) {
        Ended(reason);
        return;
    }
    // libmpv ends a file once it has decoded it, while the output still
    // holds the last part of it: the track ends when the clock reaches its
    // length, or, where the clock cannot tell (no length, or already past
    // it), when libmpv has played everything out. A seek from here opens
    // the file again.
    fileLoaded_ = false;
    tail_ = Position() < Length() ? Tail::UntilTheClockEnds : Tail::UntilIdle;
}

void MpvEngine::Ended(int reason) {
    if (state_ == PlayState::Stopped)
        return;
    if (reason != MPV_END_FILE_REASON_EOF && reason != MPV_END_FILE_REASON_ERROR)
        return;
    state_ = PlayState::Stopped;
    tail_ = Tail::None;
    fileLoaded_ = false;
    position_ = std::chrono::milliseconds{0};
    ended_ = reason == MPV_END_FILE_REASON_EOF ? TrackEnd::Finished : TrackEnd::Failed;
}

void MpvEngine::Handle(const mpv_event& event) {
    switch (event.event_id) {
        case MPV_EVENT_START_FILE:
            startedId_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
            return;
        case MPV_EVENT_FILE_LOADED:
            if (!Current() || state_ == PlayState::Stopped)
                return;
            fileLoaded_ = true;
            return;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (Current() && fileLoaded_) {
                seeking_ = false;
                positionAt_ = Now();
            }
            return;
        case MPV_EVENT_SET_PROPERTY_REPLY:
            if (event.error < 0)
                qCWarning(logPlayer, "libmpv refused a setting: %s", lib_.errorString(event.error));
            return;
        case MPV_EVENT_COMMAND_REPLY: {
            if (event.error < 0)
                qCWarning(logPlayer, "libmpv refused a command: %s", lib_.errorString(event.error));
            if (event.reply_userdata != loadReply_ || loadReply_ == 0)
                return;  // an earlier load's, or not a load's
            loadReply_ = 0;
            const auto* reply = static_cast<const mpv_event_command*>(event.data);
            entryId_ = event.error < 0 ? std::nullopt : EntryIdOf(reply->result);
            if (!entryId_) {
                // Refused at once (no such file, say): the track failed.
                Ended(MPV_END_FILE_REASON_ERROR);
                return;
            }
            if (pendingEnd_ && pendingEnd_->first == *entryId_)
                FileEnded(pendingEnd_->second);
            pendingEnd_.reset();
            return;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            if (loadReply_ != 0) {
                // Our load's reply is still on its way: this may be its end.
                pendingEnd_ = {end->playlist_entry_id, end->reason};
                return;
            }
            if (entryId_ && end->playlist_entry_id == *entryId_)
                FileEnded(end->reason);
            return;
        }
        case MPV_EVENT_PROPERTY_CHANGE:
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            if (event.error < 0)
                return;
            break;
        default:
            return;
    }
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.reply_userdata == VOLUME) {
        if (property->format == MPV_FORMAT_DOUBLE)
            libraryVolume_ = *static_cast<const double*>(property->data);
        return;
    }
    if (event.reply_userdata == IDLE_ACTIVE) {
        if (tail_ != Tail::None && property->format == MPV_FORMAT_FLAG &&
            *static_cast<const int*>(property->data))
            Ended(MPV_END_FILE_REASON_EOF);
        return;
    }
    // The rest describe the playing file; values of one we left are stale.
    if (!Current() || state_ == PlayState::Stopped)
        return;
    const bool known = property->format != MPV_FORMAT_NONE;
    const double real = known && property->format == MPV_FORMAT_DOUBLE
                            ? *static_cast<const double*>(property->data)
                            : 0.0;
    const std::int64_t whole = known && property->format == MPV_FORMAT_INT64
                                   ? *static_cast<const std::int64_t*>(property->data)
                                   : 0;
    switch (event.reply_userdata) {
        case TIME_POS:
            // Paused, libmpv counts the audio still buffered against the
            // position; the value it reports on resuming is the true one.
            if (known && !seeking_ && state_ == PlayState::Playing) {
                position_ = SecondsToMilliseconds(real);
                positionAt_ = Now();
                if (!landedAt_)
                    landedAt_ = position_;
                // Landed: from here a question a second will do.
                WatchPosition(false);
            }
            break;
        case DURATION:
            if (known)
                duration_ = SecondsToMilliseconds(real);
            break;
        case BITRATE:
            format_.bitrateKbps = static_cast<int>(std::lround(real / 1000.0));
            break;
        case SAMPLE_RATE:
            format_.sampleRateHz = static_cast<int>(whole);
            break;
        case CHANNELS:
            format_.channels = static_cast<int>(whole);
            break;
        default:
            break;
    }
}

}  // namespace zorva
