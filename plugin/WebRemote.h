#pragma once
// The web remote inside the plug-in: the web door and the feed thread
// behind it. The feed carries out what paired pages ask for (commands by
// the native dispatch, the playlist stream's entries, the cover) and sends
// the status record to every page on each change and every 9.5 s. It
// sleeps until the host tells of a change (a host that does not tell is
// polled), by the same rule as the native status thread.
//
// Thread rules: Start and Stop on the player's user-interface thread; the
// WebBackend members on the door's thread; everything else on the feed
// thread.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "common/PeerAccess.h"
#include "common/ThreadSafety.h"
#include "plugin/CommandDispatch.h"
#include "plugin/CoverPicture.h"
#include "plugin/PlayerChanges.h"
#include "plugin/PlayerLink.h"
#include "plugin/ServerEnvironment.h"
#include "web/WebDoor.h"
#include "web/WebSettings.h"

namespace zorva {

inline constexpr std::chrono::milliseconds WEB_STATUS_REFRESH{9500};

class WebRemote final : public WebBackend, private CommandTarget {
public:
    // `env` and `lookup` must outlive the remote. A host that does not tell
    // of changes is polled at the environment's statusPoll (PLAYER_POLL when
    // 0).
    WebRemote(const ServerEnvironment& env, NameLookup& lookup, const WebSettings& settings,
              WebDoorOptions options = {});
    ~WebRemote() override;
    WebRemote(const WebRemote&) = delete;
    WebRemote& operator=(const WebRemote&) = delete;

    void Start();
    // Closes the door, then ends the feed; never returns while either runs.
    void Stop();
    const WebDoor& Door() const { return door_; }

    void Command(const WebPeer& peer, const CommandPacket& command) override;
    void StartPlayer() override;
    void Playlist(Reply reply) override;
    void Cover(Reply reply) override;

private:
    using Job = std::function<void()>;
    void Queue(Job job) EXCLUDES(mutex_);
    void FeedLoop();
    // True when a command ran.
    bool RunJobs() EXCLUDES(mutex_);

    void ShutdownPc(bool restart, bool startPlayerAfterRestart) override;
    void SendPlaylist() override;

    const ServerEnvironment& env_;
    NameLookup& lookup_;
    PlayerChanges changes_;  // the feed's own watch; commands wake it too
    WebDoor door_;
    PlayerLink player_;  // found by the feed at its start
    CoverCache covers_;
    WebPeer commandPeer_;  // the feed's: whose command runs
    std::atomic<bool> running_{false};
    Mutex mutex_;
    std::deque<Job> jobs_ GUARDED_BY(mutex_);
    std::thread feed_;
};

}  // namespace zorva
