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
    saved_ = LoadState(path_);
    return saved_;
}

void StateSaver::SaveNow() {
    afterChange_.stop();
    whilePlaying_.stop();
    Save();
}

void StateSaver::PlayerChanged(PlayerAspects what) {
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
    SavedState state = CaptureState(player_);
    if (state == saved_)
        return;
    const bool written = SaveState(path_, state);
    if (!written && !failed_ && report_)
        report_("Zustand konnte nicht gespeichert werden: " + path_);
    failed_ = !written;
    if (written)
        saved_ = std::move(state);
}

}  // namespace zorva
