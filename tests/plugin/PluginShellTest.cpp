// The plug-in's quit and the message boxes' state it shares with the host.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/qt/QtPrompter.h"
#include "plugin/PluginShell.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// A box another thread asks for, answered within `within` or not at all.
bool AnsweredAtOnce(std::chrono::milliseconds within) {
    QtPrompter prompter(QtPrompter::Presentation::Boxes);
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        prompter.Ask("Frage", "Zorva", PromptButtons::Ok, PromptIcon::Error);
        answered = true;
    });
    const bool atOnce = test::WaitUntil([&] { return answered.load(); }, within);
    // Releases a worker left waiting, so the test ends either way.
    QtPrompter::CloseCrossThreadBoxes(true);
    worker.join();
    return atOnce;
}

TEST(PluginShell, QuitLeavesTheBoxesAsTheHostSetThem) {
    // The host on its way out has released its workers: a plug-in quitting
    // after that must not make them wait for boxes again.
    QtPrompter::CloseCrossThreadBoxes(true);
    PluginShellQuit();
    EXPECT_TRUE(QtPrompter::CrossThreadBoxesClosed());
    EXPECT_TRUE(AnsweredAtOnce(std::chrono::seconds(5)));

    // A plug-in unloaded while the host keeps running leaves boxes working.
    QtPrompter::CloseCrossThreadBoxes(false);
    PluginShellQuit();
    EXPECT_FALSE(QtPrompter::CrossThreadBoxesClosed());
    QtPrompter::CloseCrossThreadBoxes(false);
}

}  // namespace
}  // namespace zorva
