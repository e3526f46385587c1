/*
 * Two timers drive Save. A single-shot one is restarted by every player change, so a burst of
 * changes ends in one write. A repeating one runs only while playing, to keep the position saved.
 * Load and Restored mark the file's list and head as already saved, so Write writes nothing, the
 * head alone, or a new list file plus the head.
 */
#include "player/StateSaver.h"

#include <chrono>

namespace zorva {
namespace {

// Changes come in bursts (a volume drag, names filling in): one write.
constexpr std::chrono::milliseconds AFTER_CHANGE{300};
constexpr std::chrono::milliseconds WHILE_PLAYING{5000};

}  // namespace

StateSaver::StateSaver(Player& player, std::string path,
                       std::function<void(const std::string&)> report, QObject* parent)
    : QObject(parent), player_(player), path_(std::move(path)), report_(std::move(report)) {
    afterChange_.setSingleShot(true);
    afterChange_.setInterval(AFTER_CHANGE);
    whilePlaying_.setInterval(WHILE_PLAYING);
    connect(&afterChange_, &QTimer::timeout, this, &StateSaver::Save);
    connect(&whilePlaying_, &QTimer::timeout, this, &StateSaver::Save);
    connect(&player_, &Player::changed, this, &StateSaver::PlayerChanged);
}

std::optional<SavedState> StateSaver::Load() {
    const auto quiet = [](const std::string&) {};
    // RestoreState gets a callable either way; a no-op is passed when no report was given.
    LoadedState loaded = report_ ? RestoreState(path_, report_) : RestoreState(path_, quiet);
    if (loaded.result != LoadedState::Result::Read)
        return std::nullopt;
    // An earlier layout names no list file: the first save writes one.
    list_ = loaded.list;
    // The list version stays unknown until Restored, so until then the next Write writes the list.
    listVersion_.reset();
    head_ = loaded.state;
    head_->files.clear();
    return std::move(loaded.state);
}

void StateSaver::Restored() {
    if (list_)
        listVersion_ = player_.Status().playlistVersion;
}

void StateSaver::SaveNow() {
    afterChange_.stop();
    whilePlaying_.stop();
    Save();
}

void StateSaver::PlayerChanged(PlayerAspects what) {
    // Restarted on every change, so the write waits until changes pause for 300 ms.
    afterChange_.start();
    if (!what.testFlag(PlayerAspect::PlayState))
        return;
    const bool playing = player_.Status().state == PlayState::Playing;
    if (playing && !whilePlaying_.isActive())
        whilePlaying_.start();
    else if (!playing)
        whilePlaying_.stop();
}

void StateSaver::Save() {
    const bool written = Write();
    // Reported once when saving starts to fail; a later success lets the next failure be reported
    // again.
    if (!written && !failed_ && report_)
        report_("Zustand konnte nicht gespeichert werden: " + path_);
    failed_ = !written;
}

bool StateSaver::Write() {
    const PlayerStatus status = player_.Status();
    SavedState head = CaptureHead(status);
    const bool listChanged = !list_ || listVersion_ != status.playlistVersion;
    if (!listChanged && head == head_)
        return true;
    std::optional<StateList> list = list_;
    if (listChanged) {
        // Copied only when it changed: a million paths.
        list = SaveStateList(path_, player_.Paths());
        if (!list)
            return false;
    }
    // The list file is written before the head, so a saved head names only a list already on disk.
    if (!SaveStateHead(path_, head, *list))
        return false;
    // The old list file is removed only after a head naming the new one has been saved.
    if (list_ && list_->file != list->file)
        RemoveStateList(path_, *list_);
    list_ = list;
    listVersion_ = status.playlistVersion;
    head_ = std::move(head);
    return true;
}

}  // namespace zorva
