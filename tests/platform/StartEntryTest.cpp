/*
 * Checks that a start entry for the player lands in two places, a REG_SZ value under the current
 * user's Run key and an autostart desktop file, and that deleting it removes both. Each test runs
 * in an IsolatedEnvironment, so the registry file and config folder are the test's own. The tests
 * also cover how the autostart path is picked, which names are refused, and the quoting and
 * escaping helpers that build the desktop file's lines.
 */
#include "platform/StartEntry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/RegistryStore.h"
#include "platform/DesktopEntry.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;

// Reads a Run value back as UTF-8. It returns nullopt when the value is missing or is not REG_SZ.
// Otherwise the stored bytes are decoded with the store's own encoding to UTF-16 and then
// converted, so a wrong encoding shows up as a mismatch rather than passing by accident.
std::optional<std::string> RunValue(const std::string& registry, const std::string& name) {
    RegistryStore store(registry, StoreOpen::ExistingOnly);
    const auto value = store.GetValue(HKCU, RUN_KEY_PATH, name);
    if (!value || value->type != REG_SZ)
        return std::nullopt;
    return Utf16ToUtf8(DecodeSzData(store.Encoding(), value->data));
}

TEST(StartEntry, WritesTheRunValueAndTheAutostartFileAndRemovesBoth) {
    test::IsolatedEnvironment env;
    const std::string program = "/opt/Zorva Player/zorva-player";
    const std::string desktopFile = env.Dir().File("config/autostart/WINAMP.EXE.desktop");
    // The autostart file must sit in the environment's config folder and carry the entry name with
    // a .desktop suffix.
    ASSERT_EQ(StartEntryDesktopFile(PLAYER_RUN_VALUE), desktopFile);

    ASSERT_TRUE(WriteStartEntry(PLAYER_RUN_VALUE, program));
    // The registry is read with the lower-case name while the file carries the upper-case one, and
    // both must come from the same PLAYER_RUN_VALUE.
    EXPECT_EQ(RunValue(env.Registry(), "winamp.exe"), program);
    const std::string entry = test::ReadFile(desktopFile);
    // Passing 0 as the start position to rfind only matches at offset 0, so this checks that the
    // file starts with the group header.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos) << entry;
    // The path holds a space, so Exec must quote it for it to run as one argument.
    EXPECT_NE(entry.find("\nExec=\"/opt/Zorva Player/zorva-player\"\n"), std::string::npos)
        << entry;
    // A successful write leaves no .part file behind next to the entry.
    EXPECT_FALSE(std::filesystem::exists(desktopFile + ".part"));

    EXPECT_TRUE(DeleteStartEntry(PLAYER_RUN_VALUE));
    EXPECT_EQ(RunValue(env.Registry(), PLAYER_RUN_VALUE), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(desktopFile));
    // Nothing left is not a failure.
    EXPECT_TRUE(DeleteStartEntry(PLAYER_RUN_VALUE));
}

TEST(StartEntry, KeepsAPathWithCharactersBeyondAscii) {
    test::IsolatedEnvironment env;
    const std::string program = "/home/j\xC3\xBCrgen/zorva-player";  // "jürgen"
    ASSERT_TRUE(WriteStartEntry(PLAYER_RUN_VALUE, program));
    // The path goes through the UTF-16 registry encoding and must come back byte for byte.
    EXPECT_EQ(RunValue(env.Registry(), PLAYER_RUN_VALUE), program);
}

TEST(StartEntry, FallsBackToHomeConfigWhenXdgConfigHomeIsRelative) {
    test::IsolatedEnvironment env;
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under the
    // environment's home folder.
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(StartEntryDesktopFile(PLAYER_RUN_VALUE),
              env.Dir().Path() + "/.config/autostart/WINAMP.EXE.desktop");
}

TEST(StartEntry, RefusesNamesThatWouldLeaveTheAutostartFolder) {
    test::IsolatedEnvironment env;
    // Each of these names holds a slash, is empty, or is "..": the write fails and the computed
    // path is empty.
    for (const std::string name : {"../evil", "a/b", "", ".."}) {
        EXPECT_FALSE(WriteStartEntry(name, "/bin/true")) << name;
        EXPECT_EQ(StartEntryDesktopFile(name), "") << name;
    }
    // "../evil" would have landed here if it were joined to the autostart folder unchecked.
    EXPECT_FALSE(std::filesystem::exists(env.Dir().File("config/evil.desktop")));
}

TEST(DesktopEntry, ExecValueRunsThePathAloneWhateverItHolds) {
    struct Case {
        std::string path;
        std::string exec;
    };
    const Case cases[] = {
        {"/usr/bin/zorva-player", R"("/usr/bin/zorva-player")"},
        {"/a b/p", R"("/a b/p")"},
        {R"(/a"b/p)", R"("/a\\"b/p")"},
        {"/$HOME/`x`", R"("/\\$HOME/\\`x\\`")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/100%/p %f", R"("/100%%/p %%f")"},
        {"/a\nb", "\"/a\\nb\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecValue(c.path), c.exec) << c.path;
}

// The record logs of the doubles keep one record per line and one field
// between tabs, and read every text back as it was.
TEST(DesktopEntry, StringEscapesKeepTheValueOnOneLineAndComeBack) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Newline, tab and CR become \n, \t and \r, and a backslash becomes \\. That way the text "C:"
    // followed by a backslash and "n" reads back as itself, not as a newline.
    const Case cases[] = {
        {"Zorva", "Zorva"},
        {"a\nb\tc\rd", R"(a\nb\tc\rd)"},
        {R"(C:\n)", R"(C:\\n)"},
        {"end\\", R"(end\\)"},
        {"", ""},
    };
    // Each case is checked both ways: escaping gives the expected form, and unescaping gives the
    // original text back.
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeDesktopString(c.text), c.escaped) << c.text;
        EXPECT_EQ(UnescapeDesktopString(c.escaped), c.text) << c.escaped;
    }
    // A lone trailing backslash, which no escaping writes, stays as it is.
    EXPECT_EQ(UnescapeDesktopString("a\\"), "a\\");
}

}  // namespace
}  // namespace zorva
