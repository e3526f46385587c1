// The player's folder in the PC's store: what the player writes, what the
// launcher reads back, and what older programs find there.

#include "common/PlayerFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/CSettingsKey.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

class PlayerFolderTest : public ::testing::Test {
protected:
    std::optional<RegistryValue> Stored(const std::string& name) {
        RegistryStore store(env_.Registry(), StoreOpen::ExistingOnly);
        return store.GetValue(RootKey::HKEY_CURRENT_USER, PLAYER_KEY_PATH, name);
    }

    // The default value as text, as the launcher and zorva-reg read it.
    std::string Text() {
        CSettingsKey key;
        key.SetKeyPath(PLAYER_KEY_PATH);
        return key.ReadString("", "<none>");
    }

    test::IsolatedEnvironment env_;
};

TEST_F(PlayerFolderTest, EveryFolderComesBackExactlyAndStaysTextForOlderReaders) {
    const std::string folders[] = {
        "/opt/player",
        "/home/j\xC3\xBCrgen/Musik Player",              // windows-1252 holds it
        "/tmp/Zorva-\xCE\xA9-\xE6\xB5\x8B\xE8\xAF\x95",  // Greek and Chinese
        "/srv/\xF0\x9F\x8E\xB5",                         // beyond 16 bits
        std::string("/mnt/latin1-\xE9", 13),             // not UTF-8 at all
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(WritePlayerFolder(folder));
        EXPECT_EQ(ReadPlayerFolder(), folder);
        EXPECT_EQ(Text(), Utf8ToAnsi(folder));
        const bool holdable = AnsiToUtf8(Utf8ToAnsi(folder)) == folder;
        EXPECT_EQ(Stored(PLAYER_FOLDER_BYTES_VALUE).has_value(), !holdable)
            << "the exact bytes only where the text cannot hold them";
    }
}

TEST_F(PlayerFolderTest, TextWrittenTheOldWayOrByHandIsReadAsItStands) {
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    // An older player's record: windows-1252 text alone.
    ASSERT_TRUE(key.WriteString("", Utf8ToAnsi("/opt/M\xC3\xBCsik")));
    EXPECT_EQ(ReadPlayerFolder(), "/opt/M\xC3\xBCsik");

    // Changed by hand after a player left its exact bytes: the text counts.
    ASSERT_TRUE(WritePlayerFolder("/tmp/\xCE\xA9"));
    ASSERT_TRUE(key.WriteString("", "/usr/local/player"));
    EXPECT_EQ(ReadPlayerFolder(), "/usr/local/player");

    // Without text there is no folder, whatever bytes lie beside it.
    ASSERT_TRUE(WritePlayerFolder("/tmp/\xCE\xA9"));
    ASSERT_TRUE(key.WriteString("", ""));
    EXPECT_EQ(ReadPlayerFolder(), "");
    ASSERT_TRUE(key.DeleteValue(""));
    ASSERT_TRUE(key.WriteDword("", 7));
    EXPECT_EQ(ReadPlayerFolder(), "");
}

}  // namespace
}  // namespace zorva
