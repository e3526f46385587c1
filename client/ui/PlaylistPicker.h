#pragma once
// Hands a received playlist from the receive thread to the jump dialog on
// the user-interface thread and the user's choice back. The receive thread
// waits in Pick and reads nothing else meanwhile; the dialog ends when the
// program closes or the connection goes.
//
// Threads: Pick on the receive thread; everything else on the
// user-interface thread, which the object lives on.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/CJumpToFileDialog.h"
#include "common/ThreadSafety.h"

class QWidget;

namespace zorva {

class Prompter;

// How often a waiting Pick asks whether the connection still stands.
inline constexpr std::chrono::milliseconds PICK_ALIVE_CHECK{200};

class PlaylistPicker : public QObject {
    Q_OBJECT
public:
    // The dialog opens over `mainWindow`, and hides `waitWindow` as it does.
    PlaylistPicker(Prompter& prompter, QWidget* mainWindow, QWidget* waitWindow);
    ~PlaylistPicker() override;

    // Receive thread. Blocks until the user chose an entry (its index) or
    // cancelled, until Shutdown, or until `alive` turns false; nullopt for
    // all but a choice.
    std::optional<std::uint32_t> Pick(const std::vector<std::u16string>& entries,
                                      const std::function<bool()>& alive) EXCLUDES(mutex_);

    // Ends an open dialog as cancelled; every Pick from now on returns at
    // once with nothing. The owner calls it before it goes.
    void Shutdown() EXCLUDES(mutex_);

    // The open dialog, or null.
    CJumpToFileDialog* Dialog() const { return dialog_; }

    // Tests give the dialog their own clock.
    void SetTickSource(CJumpToFileDialog::TickSource tick) { tick_ = std::move(tick); }

signals:
    // A dialog has closed, whatever its result (not after Shutdown).
    void DialogClosed();

private:
    struct Request;
    void Open(const std::shared_ptr<Request>& request);
    // Ends the request's dialog, if open; `connectionLost` tells the user
    // why it went.
    void Abandon(const std::shared_ptr<Request>& request, bool connectionLost);
    static void Finish(Request& request, std::optional<std::uint32_t> choice);

    Prompter& prompter_;
    QWidget* const mainWindow_;
    QWidget* const waitWindow_;
    CJumpToFileDialog::TickSource tick_;
    QPointer<CJumpToFileDialog> dialog_;
    std::shared_ptr<Request> dialogRequest_;  // the open dialog's

    std::atomic<bool> shutDown_{false};
    // Lock order: mutex_, then a request's own.
    Mutex mutex_;
    std::shared_ptr<Request> waiting_ GUARDED_BY(mutex_);
};

}  // namespace zorva
