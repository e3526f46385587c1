#include "platform/LocalNamedEvents.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// Checks named events within one process: SetEvent runs the callback of the live owner of that
// name at once and reports whether there was one, an owner's name is freed when its handle is
// destroyed, the latest owner of a name receives it, and a callback may destroy its own owner.
TEST(LocalNamedEvents, SetRunsTheOwnersWorkOnlyWhileTheOwnerLives) {
    LocalNamedEvents events;
    int reloads = 0;
    EXPECT_FALSE(events.SetEvent("PowerManager/ReloadActivityTimeouts"));
    {
        const auto owner =
            events.CreateEvent("PowerManager/ReloadActivityTimeouts", [&] { ++reloads; });
        // Each set runs the work once, so two sets give the count of 2 checked after the block.
        EXPECT_TRUE(events.SetEvent("PowerManager/ReloadActivityTimeouts"));
        EXPECT_TRUE(events.SetEvent("PowerManager/ReloadActivityTimeouts"));
        // Names match exactly.
        EXPECT_FALSE(events.SetEvent("powermanager/reloadactivitytimeouts"));
    }
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(events.SetEvent("PowerManager/ReloadActivityTimeouts"));
}

TEST(LocalNamedEvents, AnEarlierOwnerGoingDoesNotTakeALaterOnesEvent) {
    LocalNamedEvents events;
    int first = 0;
    int second = 0;
    auto earlier = events.CreateEvent("reload", [&] { ++first; });
    const auto later = events.CreateEvent("reload", [&] { ++second; });
    // Dropping the earlier owner must leave the later one registered.
    earlier.reset();
    EXPECT_TRUE(events.SetEvent("reload"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(LocalNamedEvents, TheWorkMayDropItsOwnEvent) {
    LocalNamedEvents events;
    std::unique_ptr<LocalNamedEvents::Owner> owner;
    // The callback destroys the owner during its own call, after which the name has no owner.
    owner = events.CreateEvent("once", [&] { owner.reset(); });
    EXPECT_TRUE(events.SetEvent("once"));
    EXPECT_FALSE(events.SetEvent("once"));
}

}  // namespace
}  // namespace zorva
