/*
 * Runs the tick timer while the player's state is Playing and stops it otherwise, checking when
 * built and on each play-state change.
 */
#include "player/RunningClock.h"

namespace zorva {

RunningClock::RunningClock(Player& player, QObject* parent) : QObject(parent), player_(player) {
    timer_.setInterval(TICK);
    connect(&timer_, &QTimer::timeout, this, &RunningClock::ticked);
    connect(&player_, &Player::changed, this, [this](PlayerAspects what) {
        if (what.testFlag(PlayerAspect::PlayState))
            Follow();
    });
    // The player may already be playing when the clock is built.
    Follow();
}

void RunningClock::Follow() {
    if (player_.Status().state == PlayState::Playing) {
        if (!timer_.isActive())
            timer_.start();
    } else {
        timer_.stop();
    }
}

}  // namespace zorva
