#include "client/ui/CClientApp.h"

#include <QApplication>

#include <cstdio>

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
namespace {

constexpr char USAGE[] =
    "Aufruf: Zorva [--help] [--version]\n"
    "Fernbedienung für Winamp: zeigt, was der Player spielt, und steuert ihn.\n"
    "Die Einstellungen (RemoteHost, RemotePort, AutoConnect, ...) stehen unter\n"
    "HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva im Speicher des Handhelds\n"
    "($ZORVA_REGISTRY, sonst $XDG_CONFIG_HOME/zorva/handheld.db).\n"
    "SIGTERM und SIGINT schließen Zorva wie die OK-Schaltfläche der Titelleiste.\n";

}  // namespace

int CClientApp::Run(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            std::printf("Zorva %s\n", ZORVA_VERSION);
            return 0;
        }
        std::fprintf(stderr, "Zorva: unbekannte Option %s\n%s", qPrintable(argument), USAGE);
        return 2;
    }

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
    termination.SetHandler([&dialog](int) { dialog.done(QDialog::Accepted); });
    dialog.OnInitDialog();
    if (!dialog.IsClosed()) {
        dialog.exec();
    }
    return 0;
}

}  // namespace zorva
