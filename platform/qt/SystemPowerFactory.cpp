#include "platform/qt/SystemPowerFactory.h"

#include <cstdlib>
#include <string>

#include "common/RegistryStore.h"
#include "platform/RecordingSystemPower.h"
#include "platform/qt/LogindSystemPower.h"
#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

// Read straight from the PC's store: this library is linked into the handheld
// client too, which must not pull in the PC build of CSettingsKey.
bool DoubleChosenInSettings() {
    RegistryStore store(DefaultRegistryPath(false), StoreOpen::ExistingOnly);
    const auto value =
        store.GetValue(RootKey::HKEY_CURRENT_USER, "Software\\Oskavel\\Zorva", "SystemPowerDouble");
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return false;
    return ReadLittleEndian32(value->data.data()) != 0;
}

}  // namespace

std::unique_ptr<SystemPower> MakeSystemPower() {
    const char* mode = std::getenv("ZORVA_SYSTEM_POWER");
    bool useDouble = mode && std::string(mode) == "record";
    if (!useDouble)
        useDouble = DoubleChosenInSettings();
    if (useDouble) {
        const char* log = std::getenv("ZORVA_SYSTEM_POWER_LOG");
        return std::make_unique<RecordingSystemPower>(true, log ? std::string(log) : std::string());
    }
    return std::make_unique<LogindSystemPower>();
}

}  // namespace zorva
