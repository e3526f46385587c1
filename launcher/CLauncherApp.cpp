#include "launcher/CLauncherApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <QApplication>

#include "launcher/CLauncherDialog.h"
#include "launcher/LauncherAutostart.h"
#include "launcher/PlayerStart.h"
#include "launcher/QtNotifyArea.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/TerminationSignals.h"

namespace zorva {

const char* LauncherUsage() {
    return "Aufruf: ZorvaLauncher [--help] [--version] [--autostart on|off]\n"
           "\n"
           "Sitzt im Infobereich. Solange der Player nicht läuft, wartet er am\n"
           "Zorva-Port (\"ServerPort\" unter HKCU\\Software\\Oskavel\\Zorva, sonst\n"
           "4052), damit der Handheld den Player starten lassen kann; der Ordner des\n"
           "Players ist der Standardwert von HKCU\\Software\\Winamp.\n"
           "SIGTERM und SIGINT beenden ihn ohne Rückfrage.\n"
           "\n"
           "  --autostart on    mit jeder Desktop-Sitzung starten\n"
           "                    (schreibt ~/.config/autostart/zorva-launcher.desktop)\n"
           "  --autostart off   nicht mehr mit der Sitzung starten\n";
}

const char* LauncherVersionText() {
    return "ZorvaLauncher " ZORVA_VERSION "\n";
}

namespace {

int SetAutostart(const std::string& choice) {
    if (choice != "on" && choice != "off") {
        std::fprintf(stderr, "ZorvaLauncher: --autostart takes on or off\n");
        return 2;
    }
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const bool done =
        choice == "on" ? EnableLauncherAutostart(program) : DisableLauncherAutostart();
    if (!done) {
        std::fprintf(stderr, "ZorvaLauncher: %s could not be %s\n", LauncherAutostartFile().c_str(),
                     choice == "on" ? "written" : "removed");
        return 1;
    }
    std::printf(choice == "on" ? "ZorvaLauncher starts with the session: %s\n"
                               : "ZorvaLauncher no longer starts with the session: %s\n",
                LauncherAutostartFile().c_str());
    return 0;
}

}  // namespace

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
        if (std::strcmp(argv[i], "--autostart") == 0)
            return SetAutostart(i + 1 < argc ? argv[i + 1] : "");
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
    InstallGermanQtTexts(application);
    // The window hides itself and message boxes come and go; only the end
    // of the dialog ends the program.
    application.setQuitOnLastWindowClosed(false);

    QtNotifyArea notifyArea;
    const std::unique_ptr<Prompter> prompter = MakePrompter();
    {
        // Signals are caught from before the service starts; they wait in
        // the pipe until the window can take them.
        TerminationSignals terminationSignals;
        CLauncherDialog dialog(notifyArea, *prompter, std::make_unique<LauncherService>());
        // Other programs end the launcher quietly.
        terminationSignals.SetHandler([&dialog](int) { dialog.OnLauncherExit(1); });
        QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
        dialog.show();
        application.exec();
        // A service left running is ended with the process; the exit code
        // tells that it had to be.
        return dialog.ServiceEndedInTime() ? 0 : 1;
    }
}

}  // namespace zorva
