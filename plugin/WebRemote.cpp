#include "plugin/WebRemote.h"

#include <vector>

#include "plugin/CoverPicture.h"
#include "plugin/SendPlaylist.h"
#include "plugin/ShutdownPc.h"
#include "plugin/StatusPoll.h"
#include "protocol/MessageCodes.h"
#include "web/HostRule.h"
#include "web/WebJson.h"

namespace zorva {

namespace {

// Collects the playlist stream's entries as the native client reads them:
// the same titles, cut where the stream cuts them.
class PlaylistCollector final : public PacketSink {
public:
    bool SendPacket(std::span<const std::uint8_t> packet) override {
        std::size_t at = 0;
        while (at + HEADER_SIZE <= packet.size()) {
            const PacketHeader header = DecodeHeader(packet.data() + at);
            at += HEADER_SIZE;
            if (header.code == PKT_PLAYLIST_ENTRY)
                titles.emplace_back(reinterpret_cast<const char*>(packet.data() + at),
                                    header.length);
            at += header.length;
        }
        return true;
    }
    std::vector<std::string> titles;
};

WebDoorOptions DoorOptions(WebDoorOptions options, const WebSettings& settings) {
    options.port = settings.port;
    options.tokenVerifier = settings.tokenVerifier;
    if (options.ownNames.empty())
        options.ownNames = OwnHostNames();
    options.playerRuns = true;
    // The launcher lets go of the port within its player poll.
    if (options.bindLimit == std::chrono::milliseconds::zero())
        options.bindLimit = HAND_OVER_LIMIT;
    return options;
}

}  // namespace

WebRemote::WebRemote(const ServerEnvironment& env, NameLookup& lookup, const WebSettings& settings,
                     WebDoorOptions options)
    : env_(env),
      lookup_(lookup),
      changes_(env.statusPoll > std::chrono::milliseconds::zero() ? env.statusPoll : PLAYER_POLL),
      door_(DoorOptions(std::move(options), settings), *this) {}

WebRemote::~WebRemote() {
    Stop();
}

void WebRemote::Start() {
    if (feed_.joinable())
        return;
    running_ = true;
    feed_ = std::thread([this] {
        try {
            FeedLoop();
        } catch (...) {
            // An exception must not reach std::thread and end the player;
            // the pages then see no more records and wait.
        }
    });
    door_.Start();
}

void WebRemote::Stop() {
    door_.Stop();
    running_ = false;
    changes_.Stop();
    if (feed_.joinable())
        feed_.join();
}

void WebRemote::Queue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changes_.Notify();
}

void WebRemote::Command(const WebPeer& peer, const CommandPacket& command) {
    Queue([this, peer, command] {
        commandPeer_ = peer;
        DispatchCommand(player_, command, *this);
    });
}

void WebRemote::StartPlayer() {
    // The player runs: the page that asks is one that has not seen it yet.
}

void WebRemote::Playlist(Reply reply) {
    Queue([this, reply = std::move(reply)] {
        PlaylistCollector collector;
        std::atomic<bool> busy{false};
        zorva::SendPlaylist(player_, collector, busy);
        reply({200, "application/json", PlaylistJson(collector.titles)});
    });
}

void WebRemote::Cover(Reply reply) {
    Queue([this, reply = std::move(reply)] {
        const auto file = FindFileByAnsiName(
            player_.IpcText(IPC_GETPLAYLISTFILE, player_.Ipc(IPC_GETLISTPOS)).value_or(""));
        reply(covers_.For(file ? file->string() : std::string()));
    });
}

bool WebRemote::RunJobs() {
    bool ran = false;
    while (true) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty())
                return ran;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ran = true;
    }
}

void WebRemote::FeedLoop() {
    using Clock = std::chrono::steady_clock;
    player_.SetWindow(FindPlayerWindow(env_));
    changes_.Watch(player_.Window());
    StatusPoll poll;
    std::optional<StatusRecord> sent;
    std::optional<PolledPosition> lastPolled;
    Clock::time_point sentAt{};
    while (running_) {
        const bool ran = RunJobs();
        const StatusRecord record = poll.Read(player_);
        // The native status thread's rule: what the last record did not show,
        // a jump of the position, a command, or the beat for the running
        // position (the page runs its own clock in between).
        const bool jumped = lastPolled && PositionJumped(*lastPolled, poll.Position());
        lastPolled = poll.Position();
        const auto now = Clock::now();
        if (ran || !sent || ShowsChange(*sent, record) || jumped ||
            now - sentAt >= WEB_STATUS_REFRESH) {
            door_.Publish(StatusJson(record));
            sent = record;
            sentAt = now;
        }
        const auto untilRefresh = std::chrono::ceil<std::chrono::milliseconds>(
            sentAt + WEB_STATUS_REFRESH - Clock::now());
        changes_.Wait(std::max(untilRefresh, std::chrono::milliseconds(1)));
    }
    // Before the plug-in's quit returns, while the library is still loaded.
    changes_.Unwatch();
}

void WebRemote::ShutdownPc(bool restart, bool startPlayerAfterRestart) {
    // A page is let in by its token, not by its address: its name is looked
    // up only for the notice.
    ShutdownPcFor(env_, ResolvePeerName(commandPeer_.address, lookup_), commandPeer_.port, restart,
                  startPlayerAfterRestart);
}

void WebRemote::SendPlaylist() {
    // The page fetches the playlist itself; the command carries nothing here.
}

}  // namespace zorva
