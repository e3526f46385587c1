#pragma once
// The one beat of the player's displays: while a track plays, `ticked` four
// times a second, so the running time moves on; silent otherwise. Every other
// change reaches the displays through the player's own `changed`.
// User-interface thread only.

#include <QObject>
#include <QTimer>
#include <chrono>

#include "player/Player.h"

namespace zorva {

class RunningClock : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds TICK{250};

    explicit RunningClock(Player& player, QObject* parent = nullptr);

    bool Running() const { return timer_.isActive(); }

signals:
    void ticked();

private:
    void Follow();

    Player& player_;
    QTimer timer_;
};

}  // namespace zorva
