#pragma once
// Keeps the player's state file up to date: a moment after each change of
// the player, every few seconds while a track plays (for its position), and
// once more at the end. Only what changed is written: the small head for a
// position or a setting, the list only when the player's list changed, so a
// large list is neither copied nor rewritten while it plays or after a
// restore. User-interface thread only.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "player/Player.h"
#include "player/PlayerState.h"

namespace zorva {

class StateSaver : public QObject {
    Q_OBJECT

public:
    // `report` gets one line when saving starts to fail, and one for a state
    // file that could not be read (see RestoreState).
    StateSaver(Player& player, std::string path, std::function<void(const std::string&)> report,
               QObject* parent = nullptr);

    // What the file holds now (nullopt: nothing usable); its head counts as
    // saved. A damaged file is put aside.
    std::optional<SavedState> Load();
    // The player's list is now the one Load returned: it is not written
    // again until it changes.
    void Restored();
    // Writes what changed now and stops the timers; for the end of the run.
    void SaveNow();

private:
    void PlayerChanged(PlayerAspects what);
    void Save();
    bool Write();

    Player& player_;
    const std::string path_;
    const std::function<void(const std::string&)> report_;
    QTimer afterChange_;
    QTimer whilePlaying_;
    std::optional<StateList> list_;             // the list the file names
    std::optional<std::uint64_t> listVersion_;  // the player's list as list_ holds it
    std::optional<SavedState> head_;            // the head the file holds, without files
    bool failed_ = false;
};

}  // namespace zorva
