#pragma once
// The player's main window as plug-ins see it: the target of their
// SendMessage calls, registered for FindWindow under PLAYER_WINDOW_CLASS.
//
// Lives on the user-interface thread; Send may be called from any thread:
//  - queries that only read are answered on the caller's thread under the
//    player's lock;
//  - everything that changes the player runs on the user-interface thread,
//    and a caller on another thread blocks until it has run;
//  - once BeginTeardown has been called every call answers 0 at once, so a
//    plug-in's quit can join workers that are inside Send;
//  - IPC_ZORVA_WATCH_CHANGES and IPC_ZORVA_UNWATCH_CHANGES are answered on
//    the caller's thread; every change of the player is told to the
//    watches until teardown begins, and an unwatch is answered even then.
// Texts are answered in windows-1252 ('?' for what it cannot hold). The
// address that IPC_GETPLAYLISTFILE or IPC_GETPLAYLISTTITLE returns points
// into a buffer of the calling thread, one per IPC number: it stays valid
// until the same thread asks the same IPC number again, so the file name
// can go straight into an IPC_GET_EXTENDED_FILE_INFO request.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "common/ThreadSafety.h"
#include "platform/PlayerWindowApi.h"
#include "player/ChangeWatchers.h"
#include "player/Player.h"

namespace zorva {

// What IPC_GETVERSION answers: this host passes for a 5.x player.
inline constexpr std::intptr_t HOST_VERSION_WORD = 0x5012;

class PlayerWindow : public QObject {
    Q_OBJECT

public:
    // The parts of the program that the window messages reach beyond the
    // player itself; each runs on the user-interface thread.
    struct Actions {
        std::function<void()> close;             // WM_CLOSE
        std::function<void()> restart;           // IPC_RESTARTWINAMP
        std::function<bool(bool visible)> show;  // WM_SHOWWINDOW; was it visible?
    };

    PlayerWindow(Player& player, Actions actions, QObject* parent = nullptr);
    ~PlayerWindow() override;
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    HWND Handle() { return &handle_; }
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        EXCLUDES(callsMutex_);

    // Any thread. Wakes every caller blocked in Send (they get 0) and makes
    // all later calls answer 0; FindWindow no longer finds the window, and
    // no change is told any more.
    void BeginTeardown() EXCLUDES(callsMutex_);
    bool TearingDown() const { return tearingDown_; }

private:
    struct PendingCall;

    static std::intptr_t SendThunk(PlayerWindowHandle* self, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t Query(std::intptr_t ipc, std::uintptr_t wParam) const;
    std::intptr_t FileInfo(const FileInfoRequest* request) const;
    std::intptr_t Execute(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void RunPending(const PendingCall& call) EXCLUDES(callsMutex_);

    Player& player_;
    const Actions actions_;
    ChangeWatchers watchers_;
    PlayerWindowHandle handle_{};
    std::atomic<bool> tearingDown_{false};
    Mutex callsMutex_;
    std::condition_variable_any callsChanged_;  // a call finished, or teardown began
    std::uint64_t lastCall_ GUARDED_BY(callsMutex_) = 0;
    // The results of calls run for another thread, until their callers take
    // them.
    std::unordered_map<std::uint64_t, std::intptr_t> results_ GUARDED_BY(callsMutex_);
};

}  // namespace zorva
