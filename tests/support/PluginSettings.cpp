/*
 * Writes the plug-in's values into a registry store under HKEY_CURRENT_USER at ZORVA_KEY_PATH:
 * three REG_DWORD values and the REG_SZ remote host, encoded in the store's own text encoding.
 */
#include "tests/support/PluginSettings.h"

#include "common/PeerAccess.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"
#include "protocol/ByteOrder.h"

namespace zorva::test {

bool WritePluginSettings(std::uint16_t port, const std::string& remoteHost,
                         const std::string& storeFile) {
    RegistryStore store(storeFile.empty() ? DefaultRegistryPath(false) : storeFile);
    // Each DWORD is stored as its four little-endian bytes.
    const auto dword = [&](const char* name, std::uint32_t value) {
        const auto bytes = LittleEndian32Bytes(value);
        return store.SetValue(RootKey::HKEY_CURRENT_USER, ZORVA_KEY_PATH,
                              {name, REG_DWORD, {bytes.begin(), bytes.end()}});
    };
    // The && chain stops at the first failed write, and values written before it stay in the
    // store.
    return dword("FirstRun", 0) && dword("ActiveSyncModeOff", 1) && dword("ServerPort", port) &&
           store.SetValue(
               RootKey::HKEY_CURRENT_USER, ZORVA_KEY_PATH,
               {"RemoteHost", REG_SZ, EncodeSzData(store.Encoding(), Utf8ToUtf16(remoteHost))});
}

}  // namespace zorva::test
