#include "launcher/CLauncherApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>

#include "launcher/CLauncherDialog.h"
#include "launcher/PlayerStart.h"
#include "launcher/QtNotifyArea.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/TerminationSignals.h"

namespace zorva {

const char* LauncherUsage() {
    return "Usage: ZorvaLauncher [--help] [--version]\n"
           "\n"
           "Sits in the notification area. While the player is not running it listens\n"
           "on the Zorva server port (\"ServerPort\" under HKCU\\Software\\Oskavel\\Zorva,\n"
           "default 4052) so that the handheld client can have the player started;\n"
           "the player's folder is the default value of HKCU\\Software\\Winamp.\n"
           "SIGTERM or SIGINT end it without its question.\n";
}

const char* LauncherVersionText() {
    return "ZorvaLauncher " ZORVA_VERSION "\n";
}

int CLauncherApp::Run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(LauncherUsage(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(LauncherVersionText(), stdout);
            return 0;
        }
    }
    // Without a display the window and the icon live offscreen, unless a
    // platform was chosen.
    if (!HasDisplayServer())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // The player is started and never waited for.
    ReapChildrenAutomatically();

    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("ZorvaLauncher"));
    application.setApplicationVersion(QStringLiteral(ZORVA_VERSION));
    // The window hides itself and message boxes come and go; only the end
    // of the dialog ends the program.
    application.setQuitOnLastWindowClosed(false);

    QtNotifyArea notifyArea;
    const std::unique_ptr<Prompter> prompter = MakePrompter();
    {
        // Signals are caught from before the service starts; they wait in
        // the pipe until the event loop runs, and the window exists by then.
        CLauncherDialog* window = nullptr;
        TerminationSignals terminationSignals([&window](int) {
            // Other programs end the launcher quietly.
            if (window)
                window->WindowProc(WM_LAUNCHER_EXIT, 1, 0);
        });
        CLauncherDialog dialog(notifyArea, *prompter, std::make_unique<LauncherService>());
        window = &dialog;
        QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
        dialog.show();
        application.exec();
        // A service left running is ended with the process; the exit code
        // tells that it had to be.
        return dialog.ServiceEndedInTime() ? 0 : 1;
    }
}

}  // namespace zorva
