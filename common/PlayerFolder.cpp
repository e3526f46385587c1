#include "common/PlayerFolder.h"

#include "common/CSettingsKey.h"
#include "protocol/AnsiText.h"

namespace zorva {

bool WritePlayerFolder(const std::string& folder) {
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    return key.WriteString("", Utf8ToAnsi(folder));
}

std::string ReadPlayerFolder() {
    CSettingsKey key;
    key.SetKeyPath(PLAYER_KEY_PATH);
    return AnsiToUtf8(key.ReadString("", ""));
}

}  // namespace zorva
