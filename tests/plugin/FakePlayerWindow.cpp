/*
 * Plays a player window inside the test process. The constructor gives the handle the static
 * Dispatch and this object as context, so each message sent through the handle reaches Answer.
 * Answer logs the call and runs the optional hook with no lock held. It answers change-watch
 * messages under watchMutex_, and playlist texts, file metadata and other WM_USER numbers from
 * tables under mutex_. The setters fill those tables, and Calls, MetadataRequests and CountOf
 * return copies of the log.
 */
#include "FakePlayerWindow.h"

#include <algorithm>
#include <cstring>

namespace zorva::test {

// handle_ keeps this as its context, so the object must stay at this address while the handle is
// in use.
FakePlayerWindow::FakePlayerWindow() : handle_{&FakePlayerWindow::Dispatch, this} {}

std::intptr_t FakePlayerWindow::Dispatch(PlayerWindowHandle* self, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam) {
    return static_cast<FakePlayerWindow*>(self->context)->Answer(message, wParam, lParam);
}

std::intptr_t FakePlayerWindow::Answer(std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    // The hook is copied under the lock and called after the lock is released, so a hook may block
    // or send messages of its own without waiting on mutex_.
    std::function<void(const WindowCall&)> hook;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({message, wParam, lParam});
        hook = hook_;
    }
    if (hook)
        hook({message, wParam, lParam});
    if (message == WM_USER &&
        (lParam == IPC_ZORVA_WATCH_CHANGES || lParam == IPC_ZORVA_UNWATCH_CHANGES)) {
        std::lock_guard lock(watchMutex_);
        // Until TellChanges runs, both watch messages answer 0.
        if (!telling_)
            return 0;
        if (lParam == IPC_ZORVA_UNWATCH_CHANGES)
            return watches_.erase(static_cast<std::intptr_t>(wParam)) == 1 ? 1 : 0;
        // wParam points at a PlayerChangeWatch that is copied in. Ids count up from 1 and are
        // never reused: after two watches and an unwatch of id 1, the next watch gets 3.
        watches_[++lastWatch_] = *reinterpret_cast<const PlayerChangeWatch*>(wParam);
        return lastWatch_;
    }
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (message != WM_USER)
            return 0;
        const int ipc = static_cast<int>(lParam);
        if (ipc == IPC_GETPLAYLISTFILE || ipc == IPC_GETPLAYLISTTITLE) {
            const auto text = texts_.find({ipc, static_cast<std::intptr_t>(wParam)});
            if (text == texts_.end())
                return 0;
            // Each answer stores a fresh copy. The deque's push_back leaves earlier elements in
            // place, so every pointer handed out stays valid for the life of the fake.
            handedOut_.push_back(text->second);
            return reinterpret_cast<std::intptr_t>(handedOut_.back().c_str());
        }
        if (ipc == IPC_GET_EXTENDED_FILE_INFO) {
            auto* request = reinterpret_cast<FileInfoRequest*>(wParam);
            metadataRequests_.emplace_back(request->fileName ? request->fileName : "<null>",
                                           request->metadata);
            const auto value = metadata_.find(request->metadata);
            if (value == metadata_.end())
                return 0;
            // At most resultSize bytes are copied, and a terminator is added only if room is left.
            // "Song" into 10 bytes gives the four letters and '\0'; into 4 bytes it gives the
            // letters alone.
            const std::size_t size = std::min(value->second.size(), request->resultSize);
            std::memcpy(request->result, value->second.data(), size);
            if (size < request->resultSize)
                request->result[size] = '\0';
            return 1;
        }
        const auto found = handlers_.find(ipc);
        if (found == handlers_.end())
            return 0;
        // The handler is copied so it can run once mutex_ is released.
        handler = found->second;
    }
    return handler(wParam);  // unlocked: a handler may block or call back
}

void FakePlayerWindow::TellChanges() {
    std::lock_guard lock(watchMutex_);
    telling_ = true;
}

void FakePlayerWindow::TellChange() {
    std::lock_guard lock(watchMutex_);
    // The callbacks run with watchMutex_ held, so a callback must not send a watch or unwatch
    // message through the handle.
    for (const auto& [id, watch] : watches_)
        watch.changed(watch.context);
}

std::size_t FakePlayerWindow::Watches() const {
    std::lock_guard lock(watchMutex_);
    return watches_.size();
}

void FakePlayerWindow::OnIpc(int ipc, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[ipc] = std::move(handler);
}

void FakePlayerWindow::AnswerIpc(int ipc, std::intptr_t value) {
    OnIpc(ipc, [value](std::uintptr_t) { return value; });
}

void FakePlayerWindow::SetText(int ipc, std::intptr_t index, std::string text) {
    std::lock_guard lock(mutex_);
    texts_[{ipc, index}] = std::move(text);
}

void FakePlayerWindow::SetMetadata(const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    metadata_[key] = std::move(value);
}

// An empty function turns the hook off, because Answer calls it only when it is set.
void FakePlayerWindow::OnCall(std::function<void(const WindowCall&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void FakePlayerWindow::ClearMetadata() {
    std::lock_guard lock(mutex_);
    metadata_.clear();
}

std::vector<WindowCall> FakePlayerWindow::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::pair<std::string, std::string>> FakePlayerWindow::MetadataRequests() const {
    std::lock_guard lock(mutex_);
    return metadataRequests_;
}

std::size_t FakePlayerWindow::CountOf(const WindowCall& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
}

void FakePlayerWindow::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    // handedOut_ is kept, so texts answered earlier stay readable.
    metadataRequests_.clear();
}

}  // namespace zorva::test
