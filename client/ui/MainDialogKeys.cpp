// The main window's hardware keys and display power.

#include <QSlider>

#include "client/ui/CMainDialog.h"
#include "client/ui/DevicePowerPolicy.h"
#include "client/ui/HardwareKeyMap.h"
#include "protocol/MessageCodes.h"

namespace zorva {

void CMainDialog::DispatchHardwareKey(std::uint32_t code) {
    // Keys without a bound action are ignored.
    const std::optional<KeyEffect> effect = FindBoundAction(code);
    if (!effect) {
        return;
    }
    switch (*effect) {
        case KeyEffect::Play:
            SendAndForget(CMD_PLAY);
            break;
        case KeyEffect::Pause:
            SendAndForget(CMD_PAUSE);
            break;
        case KeyEffect::Stop:
            SendAndForget(CMD_STOP);
            break;
        case KeyEffect::Previous:
            SendAndForget(CMD_PREVIOUS);
            break;
        case KeyEffect::Next:
            SendAndForget(CMD_NEXT);
            break;
        case KeyEffect::VolumeUp:
        case KeyEffect::VolumeDown:
            // Sent even when the limit left it unchanged.
            volumeSlider_->setValue(StepVolume(ReadControls(), *effect));
            SendVolume();
            break;
    }
}

void CMainDialog::TurnDisplayOff() {
    // The namespace qualification selects the free function; an unqualified name here would call
    // this member again.
    zorva::TurnDisplayOff(services_.display, services_.prompter);
}

}  // namespace zorva
