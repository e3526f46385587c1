#pragma once
// Real playback through libmpv. Like every engine, not thread-safe: the
// owner serialises the calls (see PlaybackEngine). Commands go to libmpv
// asynchronously and what it reports comes back as events that Poll drains,
// so no call waits on libmpv's threads. libmpv calls the wake function from
// its own threads whenever events wait; the owner answers with a Poll on its
// thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "player/PlaybackEngine.h"

struct mpv_handle;
struct mpv_event;

namespace zorva {

struct MpvLibrary;

// The player's 0-255 onto libmpv's 0-100 and back; every value survives the
// round trip.
double VolumeToMpv(int volume);
int VolumeFromMpv(double mpvVolume);

// Plays a moment of silence on `audioOutput` (empty: libmpv's own choice).
// The name of the output that opened, or nullopt when none did in time.
std::optional<std::string> ProbeAudioOutput(const std::string& audioOutput,
                                            std::chrono::milliseconds timeout);

class MpvEngine : public PlaybackEngine {
public:
    // `audioOutput` as libmpv names it ("pulse", "alsa", "null", ...; empty:
    // libmpv's choice). nullptr when libmpv does not start.
    static std::unique_ptr<MpvEngine> Create(const std::string& audioOutput,
                                             std::function<void()> wake);
    // The same over `library`: libmpv's functions, or a stand-in's.
    static std::unique_ptr<MpvEngine> Create(const std::string& audioOutput,
                                             std::function<void()> wake, const MpvLibrary& library);
    ~MpvEngine() override;
    MpvEngine(const MpvEngine&) = delete;
    MpvEngine& operator=(const MpvEngine&) = delete;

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

    // Where libmpv reported playback to begin after the last start or seek;
    // nullopt until it has played from there.
    std::optional<std::chrono::milliseconds> LandedAt() const { return landedAt_; }

private:
    MpvEngine(const MpvLibrary& lib, mpv_handle* mpv, std::function<void()> wake);
    static void WakeThunk(void* self);
    void Handle(const mpv_event& event);
    void AskPosition();
    // Has libmpv report every change of the position, or stops it.
    void WatchPosition(bool on);
    // Loads path_ with these loadfile options and waits for its reply.
    void LoadCurrent(const std::string& options);
    // libmpv ended our file for this reason (an mpv_end_file_reason); Ended
    // follows once the track has been heard out.
    void FileEnded(int reason);
    // The loaded track ended for this reason.
    void Ended(int reason);
    bool Current() const { return entryId_ && startedId_ == *entryId_; }
    static std::chrono::steady_clock::time_point Now();

    struct HandleDestroy {
        const MpvLibrary* lib;
        void operator()(mpv_handle* mpv) const;
    };

    const MpvLibrary& lib_;
    std::unique_ptr<mpv_handle, HandleDestroy> mpv_;
    const std::function<void()> wake_;  // called from libmpv's threads
    std::function<void(TrackEnd)> endOfTrack_;
    std::optional<TrackEnd> ended_;

    std::string path_;
    PlayState state_ = PlayState::Stopped;
    std::uint64_t loads_ = 0;      // loadfile commands sent
    std::uint64_t loadReply_ = 0;  // the reply the last one awaits; 0 when it came
    // libmpv's id of the entry we loaded last, from its reply.
    std::optional<std::int64_t> entryId_;
    // An end that came before the reply of the load it may belong to.
    std::optional<std::pair<std::int64_t, int>> pendingEnd_;
    std::int64_t startedId_ = 0;  // libmpv's id of the entry it last started
    bool fileLoaded_ = false;
    // After libmpv ended the file, what says that its last part has played.
    enum class Tail { None, UntilTheClockEnds, UntilIdle };
    Tail tail_ = Tail::None;
    bool seeking_ = false;  // reported positions are stale until the seek lands
    std::chrono::milliseconds tagLength_{0};
    std::optional<std::chrono::milliseconds> duration_;  // as libmpv measured it
    std::chrono::milliseconds position_{0};
    std::chrono::steady_clock::time_point positionAt_;  // when position_ was true
    std::chrono::steady_clock::time_point askedAt_;     // the last AskPosition
    bool watching_ = false;
    std::optional<std::chrono::milliseconds> landedAt_;
    AudioFormat format_;
    double libraryVolume_ = 100.0;  // as libmpv last reported it
};

}  // namespace zorva
