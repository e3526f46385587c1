#include "platform/qt/SystemPowerFactory.h"

#include <cstdlib>
#include <mutex>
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

std::unique_ptr<SystemPower> Make(bool useDouble) {
    if (useDouble) {
        const char* log = std::getenv("ZORVA_SYSTEM_POWER_LOG");
        return std::make_unique<RecordingSystemPower>(true, log ? std::string(log) : std::string());
    }
    return std::make_unique<LogindSystemPower>();
}

// For a store that another program holds at the start: the choice waits
// for the first use, on the thread that makes it, so the start does not
// wait for the store and the setting still counts.
class ChosenAtFirstUse final : public SystemPower {
public:
    bool IsAllowed(bool restart) override { return Chosen().IsAllowed(restart); }
    bool Schedule(bool restart, std::chrono::seconds delay, const std::string& notice) override {
        return Chosen().Schedule(restart, delay, notice);
    }

private:
    SystemPower& Chosen() {
        std::call_once(chosen_, [this] { power_ = Make(DoubleChosenInSettings()); });
        return *power_;
    }

    std::once_flag chosen_;
    std::unique_ptr<SystemPower> power_;  // set once, under chosen_
};

}  // namespace

std::unique_ptr<SystemPower> MakeSystemPower() {
    const char* mode = std::getenv("ZORVA_SYSTEM_POWER");
    if (mode && std::string(mode) == "record")
        return Make(true);
    if (ProbeStore(DefaultRegistryPath(false)) == StoreState::Busy)
        return std::make_unique<ChosenAtFirstUse>();
    return Make(DoubleChosenInSettings());
}

}  // namespace zorva
