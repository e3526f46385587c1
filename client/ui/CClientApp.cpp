#include "client/ui/CClientApp.h"

#include <QApplication>

#include "client/core/ConnectionSettings.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DevicePowerPolicy.h"
#include "client/ui/HandheldDevice.h"
#include "client/ui/HandheldPowerManager.h"
#include "client/ui/HardwareKeyRegistration.h"
#include "client/ui/SingleInstance.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/TerminationSignals.h"

namespace zorva {

int CClientApp::Run() {
    // Caught from the start: a signal while the window is still being built
    // waits for it instead of killing the program.
    TerminationSignals termination;

    SingleInstance instance(SingleInstance::DefaultServerPath());
    if (instance.ClaimOrRaise() == SingleInstance::Claim::AlreadyRunning) {
        return 0;
    }

    InitClientResources();
    const std::unique_ptr<Prompter> prompter = MakePrompter(SCREEN_WIDTH);
    HandheldDevice device;
    HandheldPowerManager powerManager(device.events, *device.inhibitor);
    DevicePowerPolicy power(*prompter, device.events);
    HardwareKeyRegistration keys(*device.hotKeys);
    StoreConnectionSettings settings;
    WakeOnLanSender wakeOnLan(*prompter, WAKE_ON_LAN_BROADCAST);

    CMainDialog dialog({*prompter, power, keys, settings, wakeOnLan, *device.display});
    QObject::connect(&instance, &SingleInstance::RaiseRequested, &dialog,
                     &CMainDialog::RaiseWindow);
    termination.SetHandler([&dialog](int) {
        // A box or dialog open over the window runs an event loop of its
        // own: ending them all closes it, and a box that closing the window
        // would show is not shown either.
        QCoreApplication::exit(0);
        dialog.done(QDialog::Accepted);
    });
    dialog.OnInitDialog();
    if (!dialog.IsClosed()) {
        dialog.exec();
    }
    return 0;
}

}  // namespace zorva
