#pragma once
// Power management and the hardware-key mapping are not built yet: until
// they are, these leave the device's time-outs and keys as they are.

#include "client/ui/HardwareKeys.h"
#include "client/ui/PowerPolicy.h"

namespace zorva {

class PendingPowerPolicy : public PowerPolicy {
public:
    bool ApplyPowerPolicy(bool) override { return false; }
};

class PendingHardwareKeys : public HardwareKeys {
public:
    void RegisterHardwareKeys(QWidget*, bool) override {}
};

}  // namespace zorva
