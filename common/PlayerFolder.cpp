/*
 * Writes the folder as code-page text in the player key's default value and, only when that text
 * cannot give the folder back, its UTF-8 bytes beside it. Reading prefers those bytes while they
 * still convert to the recorded text.
 */
#include "common/PlayerFolder.h"

#include "common/CSettingsKey.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"

namespace zorva {

bool WritePlayerFolder(const std::string& folder) {
    const std::string text = Utf8ToAnsi(folder);
    // For a folder such as /music/日本, the text holds '?' where the code page has no character, so
    // converting back differs and the bytes must be kept as well.
    const bool exact = AnsiToUtf8(text) == folder;
    {
        RegistryStore store(DefaultRegistryPath(false));
        if (!store.IsOpen())
            return false;
        if (exact) {
            // One from an earlier folder would no longer match; it goes all the same.
            store.DeleteValue(RootKey::HKEY_CURRENT_USER, PLAYER_KEY_PATH,
                              PLAYER_FOLDER_BYTES_VALUE);
        } else if (!store.SetValue(RootKey::HKEY_CURRENT_USER, PLAYER_KEY_PATH,
                                   {PLAYER_FOLDER_BYTES_VALUE, REG_BINARY,
                                    std::vector<std::uint8_t>(folder.begin(), folder.end())})) {
            return false;
        }
    }
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    return key.WriteString("", text);
}

std::string ReadPlayerFolder() {
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    const std::string text = key.ReadString("", "");
    if (text.empty())
        return {};
    const RegistryStore store(DefaultRegistryPath(false), StoreOpen::ExistingOnly);
    const auto bytes =
        store.GetValue(RootKey::HKEY_CURRENT_USER, PLAYER_KEY_PATH, PLAYER_FOLDER_BYTES_VALUE);
    if (bytes && bytes->type == REG_BINARY) {
        std::string folder(bytes->data.begin(), bytes->data.end());
        // Bytes whose code-page form no longer equals the text describe some earlier folder, so
        // the text is used instead.
        if (Utf8ToAnsi(folder) == text)
            return folder;
    }
    return AnsiToUtf8(text);
}

}  // namespace zorva
