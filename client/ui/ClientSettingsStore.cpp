/*
 * Each read and write of SettingsKeyStore calls OpenClientKey anew and passes the call on
 * unchanged. Nothing is cached between calls, and the defaults and success flags are exactly those
 * of CSettingsKey.
 */
#include "client/ui/ClientSettingsStore.h"

#include "client/core/ConnectionSettings.h"
#include "common/CSettingsKey.h"

namespace zorva {

std::uint32_t SettingsKeyStore::ReadDword(const std::u16string& name,
                                          std::uint32_t defaultValue) const {
    return OpenClientKey().ReadDword(name, defaultValue);
}

std::u16string SettingsKeyStore::ReadString(const std::u16string& name,
                                            const std::u16string& defaultValue) const {
    return OpenClientKey().ReadString(name, defaultValue);
}

bool SettingsKeyStore::WriteDword(const std::u16string& name, std::uint32_t value) {
    return OpenClientKey().WriteDword(name, value);
}

bool SettingsKeyStore::WriteString(const std::u16string& name, const std::u16string& text) {
    return OpenClientKey().WriteString(name, text);
}

}  // namespace zorva
