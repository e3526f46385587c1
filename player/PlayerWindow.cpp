/*
 * Acts as the message window that plug-ins send to, answering WM_COMMAND, WM_CLOSE, WM_SHOWWINDOW
 * and the WM_USER requests through a registered handle whose function pointer leads to Send. Send
 * sorts each message with RouteOf: a query is answered at once on the caller's thread from
 * Player's status and entries, while a user-interface message runs through Execute on this
 * object's thread. A call from another thread is posted there and waits on callsMutex_ and
 * callsChanged_ until RunPending files its result under its id. Player changes are passed to the
 * registered watchers, and BeginTeardown makes every later call, and every call still waiting,
 * return 0.
 */
#include "player/PlayerWindow.h"

#include <QThread>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>

#include "platform/qt/CrossThreadCall.h"
#include "player/MediaInfo.h"
#include "player/WindowRegistry.h"
#include "protocol/AnsiText.h"

namespace zorva {
namespace {

enum class Route { Ignore, Query, UserInterface };

// Only the messages listed here are handled; any other message or WM_USER code is ignored and
// answered with 0.
Route RouteOf(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_CLOSE:
        case WM_SHOWWINDOW:
            return Route::UserInterface;
        case WM_USER:
            break;
        default:
            return Route::Ignore;
    }
    switch (lParam) {
        case IPC_GETVERSION:
        case IPC_ISPLAYING:
        case IPC_GETOUTPUTTIME:
        case IPC_GETLISTLENGTH:
        case IPC_GETLISTPOS:
        case IPC_GETINFO:
        case IPC_GETPLAYLISTFILE:
        case IPC_GETPLAYLISTTITLE:
        case IPC_GET_SHUFFLE:
        case IPC_GET_REPEAT:
        case IPC_GET_EXTENDED_FILE_INFO:
        case IPC_IS_PLAYING_VIDEO:
            return Route::Query;
        case IPC_SETVOLUME:
            // IPC_SETVOLUME with the VOLUME_QUERY value only reads the volume, so it is answered
            // like a query; any other value sets it.
            return static_cast<std::intptr_t>(wParam) == VOLUME_QUERY ? Route::Query
                                                                      : Route::UserInterface;
        case IPC_JUMPTOTIME:
        case IPC_SETPLAYLISTPOS:
        case IPC_RESTARTWINAMP:
        case IPC_SET_SHUFFLE:
        case IPC_SET_REPEAT:
            return Route::UserInterface;
        default:
            return Route::Ignore;
    }
}

// The answer's text in a buffer of this thread; 0 for no text.
std::intptr_t ThreadText(std::string& buffer, const std::optional<std::string>& utf8) {
    if (!utf8)
        return 0;
    // ASCII reads the same in windows-1252: most titles are, and a playlist
    // stream asks for every one, so they skip the conversion.
    if (std::all_of(utf8->begin(), utf8->end(), [](char c) { return (c & 0x80) == 0; }))
        buffer.assign(*utf8);
    else
        buffer = Utf8ToAnsi(*utf8);
    // The pointer stays valid until the same thread asks again with the same buffer, since each
    // query kind keeps a thread_local buffer of its own.
    return reinterpret_cast<std::intptr_t>(buffer.c_str());
}

std::optional<std::string> ShownPath(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    return DisplayText(*path);
}

int ToIndex(std::uintptr_t wParam) {
    // Values above INT_MAX, such as 3000000000, become -1 instead of wrapping to a negative index.
    return wParam > static_cast<std::uintptr_t>(std::numeric_limits<int>::max())
               ? -1
               : static_cast<int>(wParam);
}

}  // namespace

struct PlayerWindow::PendingCall {
    std::uint64_t id;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

PlayerWindow::PlayerWindow(Player& player, Actions actions, QObject* parent)
    : QObject(parent), player_(player), actions_(std::move(actions)) {
    handle_.sendMessage = &PlayerWindow::SendThunk;
    handle_.context = this;
    connect(&player_, &Player::changed, this, [this] { watchers_.Tell(); });
    // Registered last, once sendMessage and context are filled in, so the handle is complete
    // before anything can find it.
    RegisterWindow(PLAYER_WINDOW_CLASS, &handle_);
}

PlayerWindow::~PlayerWindow() {
    BeginTeardown();
}

std::intptr_t PlayerWindow::SendThunk(PlayerWindowHandle* self, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
    return static_cast<PlayerWindow*>(self->context)->Send(message, wParam, lParam);
}

void PlayerWindow::BeginTeardown() {
    // Set first, so a Send arriving during the rest of teardown returns 0 instead of starting a
    // new call.
    tearingDown_ = true;
    UnregisterWindow(&handle_);
    watchers_.Close();
    {
        // Taking the lock orders this after any waiter's last look at the flag.
        std::lock_guard lock(callsMutex_);
    }
    // Wakes every Send still waiting; each sees tearingDown_ and returns 0.
    callsChanged_.notify_all();
}

std::intptr_t PlayerWindow::Send(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    // A plug-in's quit detaches its listeners after teardown has begun.
    if (message == WM_USER && lParam == IPC_ZORVA_UNWATCH_CHANGES)
        return watchers_.Remove(static_cast<std::intptr_t>(wParam)) ? 1 : 0;
    if (tearingDown_)
        return 0;
    if (message == WM_USER && lParam == IPC_ZORVA_WATCH_CHANGES) {
        const auto* watch = reinterpret_cast<const PlayerChangeWatch*>(wParam);
        return watch ? watchers_.Add(*watch) : 0;
    }
    switch (RouteOf(message, wParam, lParam)) {
        case Route::Ignore:
            return 0;
        case Route::Query:
            return Query(lParam, wParam);
        case Route::UserInterface:
            break;
    }
    // On the owning thread the call runs directly; posting and then waiting here would block the
    // very thread that has to run the posted call.
    if (QThread::currentThread() == thread())
        return Execute(message, wParam, lParam);

    std::lock_guard lock(callsMutex_);
    // Ids are taken under the lock, so each waiting caller has its own entry in results_;
    // notify_all wakes every waiter, and each one takes only its own id.
    const PendingCall call{++lastCall_, message, wParam, lParam};
    PostToThreadOf(this, [this, call] { RunPending(call); });
    for (;;) {
        if (const auto done = results_.find(call.id); done != results_.end()) {
            const std::intptr_t result = done->second;
            results_.erase(done);
            return result;
        }
        if (tearingDown_)
            return 0;
        callsChanged_.wait(callsMutex_);
    }
}

void PlayerWindow::RunPending(const PendingCall& call) {
    if (tearingDown_)
        return;  // its caller has been answered 0 already
    const std::intptr_t result = Execute(call.message, call.wParam, call.lParam);
    {
        std::lock_guard lock(callsMutex_);
        results_.emplace(call.id, result);
    }
    callsChanged_.notify_all();
}

std::intptr_t PlayerWindow::Query(std::intptr_t ipc, std::uintptr_t wParam) const {
    // These buffers belong to the calling thread, so plug-ins querying from several threads do not
    // overwrite each other's text.
    thread_local std::string fileBuffer;
    thread_local std::string titleBuffer;
    switch (ipc) {
        case IPC_GETVERSION:
            return HOST_VERSION_WORD;
        case IPC_GETPLAYLISTFILE:
            // The path is made displayable and then converted to windows-1252; FileInfo below
            // reverses this when it compares names.
            return ThreadText(fileBuffer, ShownPath(player_.EntryPath(ToIndex(wParam))));
        case IPC_GETPLAYLISTTITLE:
            return ThreadText(titleBuffer, player_.EntryTitleAt(ToIndex(wParam)));
        case IPC_GET_EXTENDED_FILE_INFO:
            return FileInfo(reinterpret_cast<const FileInfoRequest*>(wParam));
        case IPC_IS_PLAYING_VIDEO:
            return 0;
        default:
            break;
    }
    const PlayerStatus status = player_.Status();
    switch (ipc) {
        case IPC_ISPLAYING:
            return static_cast<std::intptr_t>(status.state);
        case IPC_GETOUTPUTTIME:
            // The plug-in reads whole milliseconds, or whole seconds for 1.
            if (wParam == 0)
                return static_cast<std::intptr_t>(status.position.count());
            if (wParam == 1)
                return static_cast<std::intptr_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(status.length).count());
            if (wParam == 2)
                return static_cast<std::intptr_t>(status.length.count());
            return 0;
        case IPC_SETVOLUME:
            return status.volume;
        case IPC_GETLISTLENGTH:
            return status.count;
        case IPC_GETLISTPOS:
            return status.index;
        case IPC_GETINFO:
            if (wParam == 0)
                return status.sampleRateHz / 1000;
            if (wParam == 1)
                return status.bitrateKbps;
            if (wParam == 2)
                return status.channels;
            return 0;
        case IPC_GET_SHUFFLE:
            return status.shuffle ? 1 : 0;
        case IPC_GET_REPEAT:
            return status.repeat ? 1 : 0;
        default:
            return 0;
    }
}

std::intptr_t PlayerWindow::FileInfo(const FileInfoRequest* request) const {
    if (!request || !request->fileName || !request->metadata || !request->result ||
        request->resultSize == 0)
        return 0;
    const std::string ansiName(request->fileName);
    // A name from IPC_GETPLAYLISTFILE may have lost characters on the way to
    // windows-1252; the entry it came from still knows the real path, and
    // its tags, read once when it joined the list.
    std::optional<MediaInfo> info;
    const PlayerStatus status = player_.Status();
    // Only the playing and selected entries are compared, as plug-ins usually ask about one of
    // these; any other name is read from disk below.
    for (const int index : {status.playingIndex, status.index}) {
        const auto entry = player_.EntryAt(index);
        if (entry && Utf8ToAnsi(DisplayText(entry->path)) == ansiName) {
            info = entry->infoKnown ? entry->info : ReadMediaInfo(entry->path);
            break;
        }
    }
    if (!info)
        info = ReadMediaInfo(AnsiToUtf8(ansiName));
    const auto value = MetadataField(*info, request->metadata);
    if (!value)
        return 0;
    const std::string ansi = Utf8ToAnsi(*value);
    // The copy is cut to leave room for the NUL: with resultSize 8, a 10-byte value is copied as 7
    // bytes plus the terminator.
    const std::size_t length = std::min(ansi.size(), request->resultSize - 1);
    assert(length < request->resultSize);
    std::memcpy(request->result, ansi.data(), length);
    request->result[length] = '\0';
    return 1;
}

std::intptr_t PlayerWindow::Execute(std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
    if (message == WM_COMMAND) {
        // Only the low 16 bits name the command; unknown commands are ignored, and every command
        // returns 0.
        switch (wParam & 0xFFFF) {
            case PLAYER_CMD_PREVIOUS:
                player_.Previous();
                break;
            case PLAYER_CMD_PLAY:
                player_.Play();
                break;
            case PLAYER_CMD_PAUSE:
                player_.TogglePause();
                break;
            case PLAYER_CMD_STOP:
                player_.Stop();
                break;
            case PLAYER_CMD_NEXT:
                player_.Next();
                break;
            default:
                break;
        }
        return 0;
    }
    if (message == WM_CLOSE) {
        if (actions_.close)
            actions_.close();
        return 0;
    }
    if (message == WM_SHOWWINDOW)
        return actions_.show && actions_.show(static_cast<int>(wParam) != SW_HIDE) ? 1 : 0;

    switch (lParam) {
        case IPC_JUMPTOTIME: {
            // The plug-in sends whole milliseconds.
            const auto ms = static_cast<std::int64_t>(
                std::min<std::uintptr_t>(wParam, std::numeric_limits<std::int64_t>::max()));
            return player_.Seek(std::chrono::milliseconds{ms});
        }
        case IPC_SETPLAYLISTPOS:
            player_.Select(ToIndex(wParam));
            return 0;
        case IPC_SETVOLUME: {
            const auto volume = static_cast<std::intptr_t>(wParam);
            player_.SetVolume(static_cast<int>(std::clamp<std::intptr_t>(volume, 0, 255)));
            // Answers with the volume the player holds after the change, so 300 is clamped to 255
            // and 255 is returned.
            return player_.Status().volume;
        }
        case IPC_RESTARTWINAMP:
            if (actions_.restart)
                actions_.restart();
            return 0;
        case IPC_SET_SHUFFLE:
            player_.SetShuffle(wParam != 0);
            return 0;
        case IPC_SET_REPEAT:
            player_.SetRepeat(wParam != 0);
            return 0;
        default:
            return 0;
    }
}

}  // namespace zorva
