#pragma once
// The SystemPower a program uses: the recording double when
// ZORVA_SYSTEM_POWER=record or the PC store's "SystemPowerDouble" (DWORD
// under HKCU\Software\Oskavel\Zorva) is non-zero, logging to
// $ZORVA_SYSTEM_POWER_LOG when that is set; else the logind one. While
// another program holds the store, the choice is made at the first use
// instead of waiting for the store here.
// Callable from any thread.

#include <memory>

#include "platform/SystemPower.h"

namespace zorva {

std::unique_ptr<SystemPower> MakeSystemPower();

}  // namespace zorva
