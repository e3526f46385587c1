#pragma once
// Keeps the player's state file up to date: a moment after each change of
// the player, every few seconds while a track plays (for its position), and
// once more at the end. A state the file already holds is not written
// again, so a large list is not rewritten after a restore.
// User-interface thread only.

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "player/Player.h"
#include "player/PlayerState.h"

namespace zorva {

class StateSaver : public QObject {
    Q_OBJECT

public:
    // `report` gets one line when saving starts to fail.
    StateSaver(Player& player, std::string path, std::function<void(const std::string&)> report,
               QObject* parent = nullptr);

    // What the file holds now (nullopt: nothing usable); counts as saved.
    std::optional<SavedState> Load();
    // Writes the player's state now, unless the file holds it already, and
    // stops the timers; for the end of the run.
    void SaveNow();

private:
    void PlayerChanged(PlayerAspects what);
    void Save();

    Player& player_;
    const std::string path_;
    const std::function<void(const std::string&)> report_;
    QTimer afterChange_;
    QTimer whilePlaying_;
    std::optional<SavedState> saved_;  // what the file holds
    bool failed_ = false;
};

}  // namespace zorva
