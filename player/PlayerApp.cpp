#include "player/PlayerApp.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/PlayerFolder.h"
#include "common/RegistryStore.h"
#include "platform/ConditionWait.h"
#include "platform/WindowClassLock.h"
#include "platform/qt/CrossThreadCall.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/TerminationSignals.h"
#include "player/DeferredEngine.h"
#include "player/EngineChoice.h"
#include "player/HeadlessDialogs.h"
#include "player/OpenRequests.h"

namespace zorva {
namespace {

// While a track of unknown length plays; otherwise the engine is polled
// once, where the track ends, so the next one follows at once.
constexpr std::chrono::milliseconds HEARTBEAT{100};
// Plug-ins start once the names are read, so a small list is served with
// them from the first packet, but a large one does not hold the server up.
constexpr std::chrono::milliseconds PLUGIN_WAIT{1000};
// How long the folder waits for a store that another program holds.
constexpr std::chrono::milliseconds STORE_WAIT{15000};

void Report(const std::string& line) {
    const std::string text = "zorva-player: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// Records the program's folder once the store is free. The store's own
// busy wait cannot be cut short, so it is waited for here, where a stop
// ends the wait at once.
void RememberFolder(const std::string& programFolder, const StopToken& stop) {
    const std::string store = DefaultRegistryPath(false);
    const auto deadline = std::chrono::steady_clock::now() + STORE_WAIT;
    while (ProbeStore(store) == StoreState::Busy) {
        if (std::chrono::steady_clock::now() >= deadline || !stop.SleepFor(CONDITION_POLL))
            break;
    }
    if (stop.StopRequested())
        return;
    if (!WritePlayerFolder(programFolder))
        Report("Programmordner konnte nicht in den Einstellungen vermerkt werden");
}

// libmpv is opened when the player first plays, not at its start.
std::unique_ptr<Player> MakePlayer(const PlayerOptions& options, std::function<void()> wake) {
    return std::make_unique<Player>(std::make_unique<DeferredEngine>(
        [options, wake = std::move(wake)] { return ChooseEngine(options, wake); }, Report));
}

}  // namespace

bool ShouldRunHeadless(const PlayerOptions& options) {
    return options.headless || !HasDisplayServer();
}

std::string DefaultPluginFolder(const std::string& programFolder) {
    const std::filesystem::path beside = std::filesystem::path(programFolder) / "plugins";
    std::error_code error;
    if (std::filesystem::is_directory(beside, error))
        return beside.string();
    return (std::filesystem::path(programFolder) / ZORVA_PLUGIN_DIR_FROM_BIN)
        .lexically_normal()
        .string();
}

PlayerRunResult RunPlayer(const PlayerOptions& options, const std::string& executablePath) {
    // Caught from the start: a signal while the player is still being built
    // waits for its window instead of killing it mid-start.
    TerminationSignals termination;
    const auto lock = WindowClassLock::Acquire(PLAYER_WINDOW_CLASS);
    if (!lock) {
        // What "Open with" runs: the running player takes the files.
        if (HandToRunningPlayer(options.sources))
            return {0, false};
        termination.SetHandler([](int) { QCoreApplication::exit(1); });
        MakePrompter()->Ask("Der Zorva-Player läuft bereits.", "Zorva-Player", PromptButtons::Ok,
                            PromptIcon::Information);
        return {1, false};
    }
    // Before the rest of the start, so that a second start meanwhile finds
    // it and waits in its queue.
    OpenRequestServer requests;
    if (!requests.Listen())
        Report("Dateien eines zweiten Starts können nicht übernommen werden");
    PlayerApp app(options, std::filesystem::path(executablePath).parent_path().string(),
                  termination, requests);
    return app.Exec();
}

PlayerApp::PlayerApp(const PlayerOptions& options, const std::string& programFolder,
                     TerminationSignals& termination, OpenRequestServer& requests)
    : termination_(termination),
      statePath_(options.statePath.empty() ? DefaultStatePath() : options.statePath),
      pluginDir_(options.pluginDir.empty() ? DefaultPluginFolder(programFolder)
                                           : options.pluginDir),
      // Another program may hold the store for a while: this thread must
      // get on to its termination signals and its event loop meanwhile.
      rememberFolder_([this, programFolder] { RememberFolder(programFolder, stopFolder_); }),
      player_(MakePlayer(options, [this] { EngineWants(); })),
      saver_(*player_, statePath_, Report),
      loader_(*player_, TagCachePathFor(statePath_), TagReader::DefaultThreads(), nullptr, Report),
      mpris_(*player_),
      window_(*player_),
      clock_(*player_),
      playerWindow_(*player_, {[] { QCoreApplication::exit(0); },
                               [this] {
                                   restart_ = true;
                                   QCoreApplication::exit(0);
                               },
                               [this](bool visible) { return ShowWindow(visible); }}),
      plugins_(playerWindow_.Handle(), Report) {
    heartbeat_.setSingleShot(true);
    heartbeat_.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat_, &QTimer::timeout, this, &PlayerApp::Heartbeat);
    connect(player_.get(), &Player::changed, this, &PlayerApp::PlayerChanged);
    connect(&clock_, &RunningClock::ticked, &window_, &MainWindow::ShowRunningTime);

    window_.SetCloseHandler([] { QCoreApplication::exit(0); });
    window_.SetAddHandler([this](const std::vector<std::string>& files) { loader_.Add(files); });
    mpris_.SetWindowActions([this] { Raise(); }, [] { QCoreApplication::exit(0); });
    connect(&requests, &OpenRequestServer::OpenRequested, this, &PlayerApp::Open);

    Fill(options);
    if (const auto problem = mpris_.Register())
        Report(*problem);
    termination_.SetHandler([this](int) { SendMessage(playerWindow_.Handle(), WM_CLOSE, 0, 0); });
    if (IsHeadless())
        canceller_ = std::make_unique<ModalDialogCanceller>();
}

PlayerApp::~PlayerApp() {
    termination_.SetHandler({});
    stopFolder_.RequestStop();
    if (rememberFolder_.joinable())
        rememberFolder_.join();
}

PlayerRunResult PlayerApp::Exec() {
    window_.show();
    // From inside the event loop: init may open a modal dialog, and its
    // threads may send to the window at once.
    connect(&loader_, &PlaylistLoader::done, this, &PlayerApp::LoadPlugins);
    QTimer::singleShot(loader_.Named() ? std::chrono::milliseconds{0} : PLUGIN_WAIT, this,
                       &PlayerApp::LoadPlugins);

    const int code = QApplication::exec();

    // Nothing runs this thread's event loop from here on: release every
    // worker that waits for it before the plug-ins join their threads.
    heartbeat_.stop();
    playerWindow_.BeginTeardown();
    QtPrompter::CloseCrossThreadBoxes(true);
    plugins_.UnloadAll();
    saver_.SaveNow();
    loader_.SaveCache();
    stopFolder_.RequestStop();
    rememberFolder_.join();
    return {code, restart_};
}

// libmpv's threads ask for a Poll; one queued at a time is enough.
void PlayerApp::EngineWants() {
    if (pollQueued_.exchange(true))
        return;
    PostToThreadOf(this, [this] {
        pollQueued_ = false;
        if (player_)
            player_->Poll();
    });
}

void PlayerApp::PlayerChanged(PlayerAspects what) {
    // A start is heard once the engine is polled (DeferredEngine chooses the
    // real one then); a start paused in the same breath (a restore) is not.
    if (what.testFlag(PlayerAspect::PlayState) && player_->Status().state == PlayState::Playing)
        EngineWants();
    if (what.testAnyFlags(PlayerAspect::PlayState | PlayerAspect::Entry | PlayerAspect::Position |
                          PlayerAspect::Stream))
        ArmHeartbeat();
    if (!what.testAnyFlags(PlayerAspect::PlayState | PlayerAspect::Entry))
        return;
    // A track that starts is looked at again: its file may have changed.
    const int playing = player_->Status().playingIndex;
    if (playing >= 0 && playing != lastPlaying_)
        loader_.Recheck(playing);
    lastPlaying_ = playing;
}

void PlayerApp::ArmHeartbeat() {
    const PlayerStatus status = player_->Status();
    if (status.state != PlayState::Playing) {
        heartbeat_.stop();
        return;
    }
    const std::chrono::milliseconds left = status.length - status.position;
    heartbeat_.start(left > std::chrono::milliseconds::zero() ? left + std::chrono::milliseconds{1}
                                                              : HEARTBEAT);
}

void PlayerApp::Heartbeat() {
    player_->Poll();
    ArmHeartbeat();
}

void PlayerApp::Fill(const PlayerOptions& options) {
    std::optional<SavedState> saved = saver_.Load();
    if (saved) {
        player_->SetVolume(saved->volume);
        player_->SetShuffle(saved->shuffle);
        player_->SetRepeat(saved->repeat);
    }
    if (!options.sources.empty()) {
        ExpandedSources expanded = ExpandSources(options.sources);
        for (const auto& problem : expanded.problems)
            Report(problem);
        loader_.Replace(std::move(expanded.files), 0);
        player_->Play();
        return;
    }
    if (!saved)
        return;
    // A file gone since keeps its place, unplayable, and is reported when
    // the background check finds it.
    const int index = loader_.Restore(std::move(saved->files), std::max(saved->index, 0));
    saver_.Restored();
    if (index >= 0)
        player_->Restore(index, saved->position);
}

// As desktop players do with the files of "Open with": added, and the
// first of them plays.
void PlayerApp::Open(const std::vector<std::string>& sources) {
    if (sources.empty()) {
        Raise();
        return;
    }
    const ExpandedSources expanded = ExpandSources(sources);
    for (const auto& problem : expanded.problems)
        Report(problem);
    if (expanded.files.empty())
        return;
    const int first = player_->Count();
    loader_.Add(expanded.files);
    player_->PlayIndex(first);
}

void PlayerApp::Raise() {
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void PlayerApp::LoadPlugins() {
    if (pluginsLoaded_)
        return;
    pluginsLoaded_ = true;
    plugins_.LoadFolder(pluginDir_);
    window_.SetPlugins(plugins_.Descriptions(),
                       [this](std::size_t index) { plugins_.Configure(index); });
}

bool PlayerApp::ShowWindow(bool visible) {
    const bool was = window_.isVisible();
    window_.setVisible(visible);
    return was;
}

}  // namespace zorva
