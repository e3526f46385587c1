#include "launcher/LauncherWebDoor.h"

#include "launcher/PlayerStart.h"
#include "web/HostRule.h"
#include "web/WebJson.h"

namespace zorva {

namespace {

const WebReply PLAYER_DOWN{503, "text/plain; charset=utf-8", "Der Player läuft nicht\n"};

bool SameDoor(const WebSettings& a, const WebSettings& b) {
    return a.port == b.port && a.tokenVerifier == b.tokenVerifier;
}

}  // namespace

LauncherWebHooks DefaultLauncherWebHooks() {
    return {[] { return IsPlayerRunning(); }, [] { zorva::StartPlayer(); },
            [] { return ReadWebSettings(); }};
}

LauncherWebDoor::LauncherWebDoor(LauncherWebHooks hooks, std::chrono::milliseconds playerPoll,
                                 std::chrono::milliseconds releaseHold)
    : hooks_(std::move(hooks)), playerPoll_(playerPoll), releaseHold_(releaseHold) {}

LauncherWebDoor::~LauncherWebDoor() {
    Stop();
}

void LauncherWebDoor::Start() {
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void LauncherWebDoor::Stop() {
    running_ = false;
    wake_.Set();
    if (thread_.joinable())
        thread_.join();
}

void LauncherWebDoor::Loop() {
    while (running_) {
        if (startRequested_.exchange(false)) {
            hooks_.startPlayer();
            // As with the native port: the player's plug-in takes the port,
            // and the launcher looks again only after the hold.
            Close();
            HoldFor(releaseHold_);
            continue;
        }
        const WebSettings settings = hooks_.readSettings();
        const bool wanted = ShouldOpenWebDoor(settings) && !hooks_.isPlayerRunning();
        // A door that could not bind (the plug-in was still on the port) or
        // whose settings changed is made anew.
        if (door_ && (!wanted || !SameDoor(settings, openWith_) || !door_->IsListening()))
            Close();
        if (wanted && !door_)
            Open(settings);
        wake_.Wait(playerPoll_);
    }
    Close();
}

void LauncherWebDoor::HoldFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (running_) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        wake_.Wait(left);
    }
}

void LauncherWebDoor::Open(const WebSettings& settings) {
    WebDoorOptions options;
    options.bindAddress = hooks_.bindAddress;
    options.port = settings.port;
    options.tokenVerifier = settings.tokenVerifier;
    options.ownNames = OwnHostNames();
    options.playerRuns = false;
    door_ = std::make_unique<WebDoor>(std::move(options), static_cast<WebBackend&>(*this));
    openWith_ = settings;
    door_->Publish(PlayerDownJson());
    door_->Start();
    open_ = door_->WaitListening(BIND_WAIT);
}

void LauncherWebDoor::Close() {
    door_.reset();  // stops it: the port is free once this returns
    open_ = false;
}

void LauncherWebDoor::Command(const WebPeer&, const CommandPacket&) {
    // No player to carry it out; the page shows that and offers the start.
}

void LauncherWebDoor::StartPlayer() {
    startRequested_ = true;
    wake_.Set();
}

void LauncherWebDoor::Playlist(Reply reply) {
    reply(PLAYER_DOWN);
}

void LauncherWebDoor::Cover(Reply reply) {
    reply(PLAYER_DOWN);
}

}  // namespace zorva
