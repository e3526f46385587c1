#include "client/ui/ClientSettingsStore.h"

#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"

namespace zorva {
namespace {

CSettingsKey ClientKey() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(CLIENT_KEY_PATH);
    return key;
}

}  // namespace

std::uint32_t SettingsKeyStore::ReadDword(const std::u16string& name,
                                          std::uint32_t defaultValue) const {
    return ClientKey().ReadDword(name, defaultValue);
}

std::u16string SettingsKeyStore::ReadString(const std::u16string& name,
                                            const std::u16string& defaultValue) const {
    return ClientKey().ReadString(name, defaultValue);
}

bool SettingsKeyStore::WriteDword(const std::u16string& name, std::uint32_t value) {
    return ClientKey().WriteDword(name, value);
}

bool SettingsKeyStore::WriteString(const std::u16string& name, const std::u16string& text) {
    return ClientKey().WriteString(name, text);
}

}  // namespace zorva
