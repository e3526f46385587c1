/*
 * Lets a thread other than the picker's own block in Pick until the user chooses a playlist entry
 * or the wait ends. Pick packs the entries into a shared Request and posts Open to the picker's
 * thread. It then waits on the request in slices of PICK_ALIVE_CHECK, calling alive() between
 * slices. The dialog's finished signal, Shutdown, the destructor and a lost connection all end the
 * request through Finish, and the first one wins. mutex_ guards shutDown_ and waiting_, the
 * request a thread is blocked on.
 */
#include "client/ui/PlaylistPicker.h"

#include "client/core/ClientMessages.h"
#include "platform/Prompter.h"
#include "platform/qt/CrossThreadCall.h"

#include <QWidget>

#include <chrono>
#include <condition_variable>

namespace zorva {

// Shared by the waiting thread and the picker's thread; the shared_ptr keeps it alive for
// whichever side lets go last.
struct PlaylistPicker::Request {
    std::shared_ptr<const PlaylistEntries> entries;
    Mutex mutex;
    std::condition_variable_any finished;
    bool done GUARDED_BY(mutex) = false;
    std::optional<std::uint32_t> choice GUARDED_BY(mutex);

    bool IsDone() EXCLUDES(mutex) {
        std::lock_guard lock(mutex);
        return done;
    }
};

PlaylistPicker::PlaylistPicker(Prompter& prompter, QWidget* mainWindow, QWidget* waitWindow)
    : QObject(mainWindow), prompter_(prompter), mainWindow_(mainWindow), waitWindow_(waitWindow) {}

PlaylistPicker::~PlaylistPicker() {
    // The owner has shut it down; this only guards a waiting receive thread.
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    if (waiting_) {
        Finish(*waiting_, std::nullopt);
    }
}

void PlaylistPicker::Finish(Request& request, std::optional<std::uint32_t> choice) {
    {
        std::lock_guard lock(request.mutex);
        if (request.done) {
            return;  // the first ending counts
        }
        request.done = true;
        request.choice = choice;
    }
    // The waiting thread is woken after the lock is released.
    request.finished.notify_all();
}

std::optional<std::uint32_t> PlaylistPicker::Pick(const std::vector<std::u16string>& entries,
                                                  const std::function<bool()>& alive) {
    auto request = std::make_shared<Request>();
    // Copied here, so a long playlist costs the window no time.
    request->entries = std::make_shared<const PlaylistEntries>(MakePlaylistEntries(entries));
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            return std::nullopt;
        }
        waiting_ = request;
    }
    // Open runs later on the picker's thread; Pick itself never touches widgets.
    PostToThreadOf(this, [this, request] { Open(request); });

    std::optional<std::uint32_t> choice;
    for (;;) {
        {
            // The deadline is renewed each round, so alive() runs at least once per
            // PICK_ALIVE_CHECK. The inner loop also absorbs spurious wake-ups.
            const auto until = std::chrono::steady_clock::now() + PICK_ALIVE_CHECK;
            std::lock_guard lock(request->mutex);
            bool timedOut = false;
            while (!request->done && !timedOut) {
                timedOut =
                    request->finished.wait_until(request->mutex, until) == std::cv_status::timeout;
            }
            if (request->done) {
                choice = request->choice;
                break;
            }
        }
        if (!alive()) {
            // The waiter ends with no choice before the dialog is closed; closing it later calls
            // Finish again, which is then ignored.
            Finish(*request, std::nullopt);
            PostToThreadOf(this, [this, request] { Abandon(request, true); });
            break;
        }
    }
    std::lock_guard lock(mutex_);
    // A newer request may already have replaced waiting_; only this call's own request is cleared.
    if (waiting_ == request) {
        waiting_.reset();
    }
    return choice;
}

void PlaylistPicker::Open(const std::shared_ptr<Request>& request) {
    // If the request ended before Open ran, no dialog is made; only the wait window is hidden.
    if (request->IsDone()) {
        Abandon(request, false);
        return;
    }
    auto* dialog =
        new CJumpToFileDialog(request->entries, waitWindow_, prompter_, mainWindow_, tick_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An accepted dialog yields its chosenEntry; any other result yields no choice.
    connect(dialog, &QDialog::finished, this, [this, dialog, request](int result) {
        Finish(*request,
               result == QDialog::Accepted
                   ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(dialog->chosenEntry))
                   : std::nullopt);
        if (dialog_ == dialog) {
            dialog_ = nullptr;
            dialogRequest_.reset();
        }
        // After Shutdown, the owner gets no DialogClosed signal.
        if (!shutDown_) {
            emit DialogClosed();
        }
    });
    dialog_ = dialog;
    dialogRequest_ = request;
    dialog->open();
}

void PlaylistPicker::Abandon(const std::shared_ptr<Request>& request, bool connectionLost) {
    bool wasOpen = false;
    // The dialog is rejected only if it still exists and belongs to this request.
    if (CJumpToFileDialog* open = dialog_.data(); open != nullptr && dialogRequest_ == request) {
        open->reject();
        wasOpen = true;
    }
    if (waitWindow_ != nullptr) {
        waitWindow_->hide();
    }
    // The list the user was choosing from must not just vanish; the words
    // are those of the status line behind it.
    if (wasOpen && connectionLost && !shutDown_) {
        prompter_.Ask(MSG_NO_CONNECTION, CLIENT_CAPTION, PromptButtons::Ok,
                      PromptIcon::Information);
    }
}

// Releases any blocked Pick with no choice and closes an open dialog. Setting shutDown_ makes
// later calls to Pick return at once.
void PlaylistPicker::Shutdown() {
    std::shared_ptr<Request> waiting;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        waiting = waiting_;
    }
    if (waiting) {
        Finish(*waiting, std::nullopt);
    }
    if (CJumpToFileDialog* open = dialog_.data(); open != nullptr) {
        open->reject();
    }
}

}  // namespace zorva
