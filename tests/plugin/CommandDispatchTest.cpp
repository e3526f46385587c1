/*
 * Tests how the plug-in handles a command from a client in two steps. ClassifyArgument first
 * decides from code and argument whether the command is dispatched, discarded or ends the
 * connection. DispatchCommand then turns a dispatched command into window messages, recorded by a
 * FakePlayerWindow, or into calls on a CommandTarget. RecordingTarget stands in for the server
 * side, so each table row checks the window calls and the target calls together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakePlayerWindow.h"
#include "plugin/CommandDispatch.h"
#include "protocol/MessageCodes.h"

namespace zorva {
namespace {

using test::Command;
using test::FakePlayerWindow;
using test::Ipc;
using test::WindowCall;

// Records instead of acting: each shutdown request keeps its two flags in call order, and playlist
// requests are only counted.
struct RecordingTarget final : CommandTarget {
    struct Shutdown {
        bool restart;
        bool startPlayer;
        bool operator==(const Shutdown&) const = default;
    };
    void ShutdownPc(bool restart, bool startPlayer) override {
        shutdowns.push_back({restart, startPlayer});
    }
    void SendPlaylist() override { ++playlists; }
    std::vector<Shutdown> shutdowns;
    int playlists = 0;
};

// Codes that carry a value (volume, seek, PC restart, play entry) are dispatched with any
// argument. All other codes, including unknown ones, are dispatched only with 0, discarded for 1
// to 512 and disconnected above that. For example, CMD_PLAY with 512 is Discard and with 513 is
// Disconnect.
TEST(ClassifyArgument, ZeroOrValueArgumentsDispatchOthersCountBytesUpTo512) {
    struct Row {
        std::uint16_t code;
        std::uint32_t argument;
        ArgumentRule expected;
    };
    const Row rows[] = {
        {CMD_PLAY, 0, ArgumentRule::Dispatch},
        {CMD_PLAY, 1, ArgumentRule::Discard},
        {CMD_PLAY, 10, ArgumentRule::Discard},
        {CMD_PLAY, 512, ArgumentRule::Discard},
        {CMD_PLAY, 513, ArgumentRule::Disconnect},
        {CMD_PLAY, 600, ArgumentRule::Disconnect},
        {CMD_GET_PLAYLIST, 0xFFFFFFFF, ArgumentRule::Disconnect},
        {CMD_SHUTDOWN_PC, 1, ArgumentRule::Discard},
        {0x1234, 0, ArgumentRule::Dispatch},
        {0x1234, 7, ArgumentRule::Discard},
        {CMD_SET_VOLUME, 600, ArgumentRule::Dispatch},
        {CMD_SEEK, 0xFFFFFFFF, ArgumentRule::Dispatch},
        {CMD_RESTART_PC, 0x10000, ArgumentRule::Dispatch},
        {CMD_PLAY_ENTRY, 100000, ArgumentRule::Dispatch},
    };
    // Prints the code in hex and the argument in decimal to identify the failing row.
    for (const Row& row : rows)
        EXPECT_EQ(ClassifyArgument({row.code, row.argument}), row.expected)
            << std::hex << "code 0x" << row.code << " argument " << std::dec << row.argument;
}

// A fresh window and target per row keep calls from carrying over. Volume above 255 is clamped to
// 255, and 0xFFFFFFFF counts as a large unsigned value, not -1. Play entry sends the selection
// before the play command. Unknown codes, the launcher's codes and a status packet send nothing.
TEST(DispatchCommand, EachCodeSendsItsWindowMessages) {
    struct Row {
        const char* name;
        std::uint16_t code;
        std::uint32_t argument;
        std::vector<WindowCall> expected;
    };
    const Row rows[] = {
        {"play", CMD_PLAY, 0, {Command(40045)}},
        {"pause", CMD_PAUSE, 0, {Command(40046)}},
        {"stop", CMD_STOP, 0, {Command(40047)}},
        {"next", CMD_NEXT, 0, {Command(40048)}},
        {"previous", CMD_PREVIOUS, 0, {Command(40044)}},
        {"mute", CMD_SET_VOLUME, 0, {Ipc(122, 0)}},
        {"volume 200", CMD_SET_VOLUME, 200, {Ipc(122, 200)}},
        {"volume 255", CMD_SET_VOLUME, 255, {Ipc(122, 255)}},
        {"volume 256", CMD_SET_VOLUME, 256, {Ipc(122, 255)}},
        {"volume 300", CMD_SET_VOLUME, 300, {Ipc(122, 255)}},
        {"volume -1 unsigned", CMD_SET_VOLUME, 0xFFFFFFFF, {Ipc(122, 255)}},
        {"seek", CMD_SEEK, 61000, {Ipc(106, 61000)}},
        {"restart player", CMD_RESTART_PLAYER, 0, {Ipc(135, 0)}},
        {"close player", CMD_CLOSE_PLAYER, 0, {{WM_CLOSE, 0, 0}}},
        {"play entry", CMD_PLAY_ENTRY, 7, {Ipc(121, 7), Command(40045)}},
        {"unknown code", 0x1234, 0, {}},
        {"launcher's start code", CMD_START_PLAYER, 0, {}},
        {"launcher's release code", CMD_RELEASE_PORT, 0, {}},
        {"a status code from a client", PKT_STATUS, 0, {}},
    };
    for (const Row& row : rows) {
        FakePlayerWindow window;
        RecordingTarget target;
        // Besides the window calls, every row asserts that the target was never called, so none of
        // these codes reach the server side.
        DispatchCommand(PlayerLink(window.Handle()), {row.code, row.argument}, target);
        EXPECT_EQ(window.Calls(), row.expected) << row.name;
        EXPECT_TRUE(target.shutdowns.empty()) << row.name;
        EXPECT_EQ(target.playlists, 0) << row.name;
    }
}

// A toggle first reads the current flag through the get IPC and then writes its inverse through
// the set IPC. Any non-zero reading counts as on, so a reply of 5 makes it write 0.
TEST(DispatchCommand, TogglesInvertTheFlagThePlayerReports) {
    struct Row {
        std::uint16_t code;
        int getIpc;
        int setIpc;
        std::intptr_t current;
        std::uintptr_t expectedSet;
    };
    const Row rows[] = {
        {CMD_TOGGLE_REPEAT, 251, 253, 0, 1},  {CMD_TOGGLE_REPEAT, 251, 253, 1, 0},
        {CMD_TOGGLE_REPEAT, 251, 253, 5, 0},  // any non-zero counts as on
        {CMD_TOGGLE_SHUFFLE, 250, 252, 0, 1}, {CMD_TOGGLE_SHUFFLE, 250, 252, 1, 0},
    };
    for (const Row& row : rows) {
        FakePlayerWindow window;
        // AnswerIpc primes what the fake returns for the get IPC; the expected list fixes both
        // calls and their order, read then write.
        window.AnswerIpc(row.getIpc, row.current);
        RecordingTarget target;
        DispatchCommand(PlayerLink(window.Handle()), {row.code, 0}, target);
        const std::vector<WindowCall> expected{Ipc(row.getIpc), Ipc(row.setIpc, row.expectedSet)};
        EXPECT_EQ(window.Calls(), expected) << "set IPC " << row.setIpc << " from " << row.current;
    }
}

// These codes go only to the target and leave the window untouched. For CMD_RESTART_PC only the
// low 16 bits of the argument decide whether the player starts afterwards: 0x10001 has low word 1
// and gives {true, true}, while 0x10000 has low word 0 and gives {true, false}.
TEST(DispatchCommand, PcCommandsAndPlaylistGoToTheServer) {
    struct Row {
        std::uint16_t code;
        std::uint32_t argument;
        std::vector<RecordingTarget::Shutdown> shutdowns;
        int playlists;
    };
    const Row rows[] = {
        {CMD_SHUTDOWN_PC, 0, {{false, false}}, 0},
        {CMD_RESTART_PC, 0, {{true, false}}, 0},
        {CMD_RESTART_PC, 1, {{true, true}}, 0},
        {CMD_RESTART_PC, 0x10000, {{true, false}}, 0},  // only the low word counts
        {CMD_RESTART_PC, 0x10001, {{true, true}}, 0},
        {CMD_GET_PLAYLIST, 0, {}, 1},
    };
    for (const Row& row : rows) {
        FakePlayerWindow window;
        RecordingTarget target;
        DispatchCommand(PlayerLink(window.Handle()), {row.code, row.argument}, target);
        EXPECT_EQ(target.shutdowns, row.shutdowns) << std::hex << row.code << " " << row.argument;
        EXPECT_EQ(target.playlists, row.playlists);
        EXPECT_TRUE(window.Calls().empty());
    }
}

}  // namespace
}  // namespace zorva
