#pragma once
// An in-process player window for tests: a PlayerWindowHandle whose
// sendMessage records every call and answers from a table. Thread-safe.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlayerWindowApi.h"

namespace zorva::test {

struct WindowCall {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    bool operator==(const WindowCall&) const = default;
};

inline WindowCall Ipc(int ipc, std::uintptr_t value = 0) {
    return {WM_USER, value, ipc};
}
inline WindowCall Command(int id) {
    return {WM_COMMAND, static_cast<std::uintptr_t>(id), 0};
}

class FakePlayerWindow {
public:
    using Handler = std::function<std::intptr_t(std::uintptr_t wParam)>;

    FakePlayerWindow();
    FakePlayerWindow(const FakePlayerWindow&) = delete;
    FakePlayerWindow& operator=(const FakePlayerWindow&) = delete;

    HWND Handle() { return &handle_; }

    // WM_USER with this IPC number answers through `handler` (default 0).
    void OnIpc(int ipc, Handler handler);
    void AnswerIpc(int ipc, std::intptr_t value);
    // IPC_GETPLAYLISTFILE / IPC_GETPLAYLISTTITLE: the text for an index;
    // indices without a text answer 0.
    void SetText(int ipc, std::intptr_t index, std::string text);
    // IPC_GET_EXTENDED_FILE_INFO: the value for a key ("TITLE", "ARTIST");
    // a key without a value answers 0 and leaves the buffer alone.
    void SetMetadata(const std::string& key, std::string value);
    void ClearMetadata();
    // Runs before every answer, outside the fake's lock (may block).
    void OnCall(std::function<void(const WindowCall&)> hook);
    // Makes the fake a host that tells of changes: IPC_ZORVA_WATCH_CHANGES
    // gets an id and TellChange calls every watch. Without it the fake is a
    // host of the old interface and answers those messages 0.
    void TellChanges();
    void TellChange();
    std::size_t Watches() const;

    std::vector<WindowCall> Calls() const;
    // The metadata requests as the player saw them: file name and key.
    std::vector<std::pair<std::string, std::string>> MetadataRequests() const;
    std::size_t CountOf(const WindowCall& call) const;
    void ClearCalls();

private:
    static std::intptr_t Dispatch(PlayerWindowHandle* self, std::uint32_t message,
                                  std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t Answer(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    PlayerWindowHandle handle_;
    mutable std::mutex mutex_;
    std::vector<WindowCall> calls_;                               // guarded by mutex_
    std::map<int, Handler> handlers_;                             // guarded by mutex_
    std::map<std::pair<int, std::intptr_t>, std::string> texts_;  // guarded by mutex_
    std::deque<std::string> handedOut_;            // keeps answered text addresses valid; mutex_
    std::map<std::string, std::string> metadata_;  // guarded by mutex_
    std::vector<std::pair<std::string, std::string>> metadataRequests_;  // guarded by mutex_
    std::function<void(const WindowCall&)> hook_;                        // guarded by mutex_
    // Held while the watches are called, as the real host does.
    mutable std::mutex watchMutex_;
    bool telling_ = false;                                // guarded by watchMutex_
    std::map<std::intptr_t, PlayerChangeWatch> watches_;  // guarded by watchMutex_
    std::intptr_t lastWatch_ = 0;                         // guarded by watchMutex_
};

}  // namespace zorva::test
