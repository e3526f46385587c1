#include "launcher/CLauncherApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "launcher/CLauncherDialog.h"
#include "launcher/LauncherAutostart.h"
#include "launcher/LauncherControl.h"
#include "launcher/LauncherWebDoor.h"
#include "launcher/PlayerStart.h"
#include "launcher/QtNotifyArea.h"
#include "platform/qt/Headless.h"
#include "platform/qt/Logging.h"
#include "platform/qt/ProgramCommandLine.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/TerminationSignals.h"

namespace zorva {

namespace {

const QString AUTOSTART = QStringLiteral("autostart");
const QString QUIT = QStringLiteral("quit");

struct LauncherOptions {
    QString autostart;  // "on", "off", or empty: not asked for
    bool quit = false;
};

ProgramCommandLine LauncherCommandLine(LauncherOptions& options) {
    return {
        QStringLiteral("ZorvaLauncher"),
        QStringLiteral(
            "Sitzt im Infobereich (ohne einen als Fenster). Solange der Player nicht läuft,\n"
            "wartet er am Zorva-Port (\"ServerPort\" unter HKCU\\Software\\Oskavel\\Zorva,\n"
            "sonst 4052), damit der Handheld den Player starten lassen kann; der Ordner des\n"
            "Players ist der Standardwert von HKCU\\Software\\Winamp."),
        [](QCommandLineParser& parser) {
            parser.addOptions({
                {AUTOSTART,
                 QStringLiteral("on: mit jeder Desktop-Sitzung starten (schreibt "
                                "~/.config/autostart/zorva-launcher.desktop); off: nicht mehr."),
                 QStringLiteral("on|off")},
                {QUIT, QStringLiteral("Den laufenden ZorvaLauncher beenden; er fragt wie sein "
                                      "\"Beenden\" nach.")},
            });
        },
        [&options](const QCommandLineParser& parser) {
            options.quit = parser.isSet(QUIT);
            if (!parser.isSet(AUTOSTART))
                return QString();
            options.autostart = parser.value(AUTOSTART);
            if (options.autostart != QLatin1String("on") &&
                options.autostart != QLatin1String("off"))
                return QStringLiteral("--autostart kennt nur on und off, nicht \u201E%1\u201C")
                    .arg(options.autostart);
            return QString();
        },
        QStringLiteral("SIGTERM und SIGINT beenden ihn ohne Rückfrage.\n"),
    };
}

int SetAutostart(bool on) {
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const bool done = on ? EnableLauncherAutostart(program) : DisableLauncherAutostart();
    if (!done) {
        std::fprintf(stderr, "ZorvaLauncher: %s konnte nicht %s werden\n",
                     LauncherAutostartFile().c_str(), on ? "geschrieben" : "entfernt");
        return 1;
    }
    std::printf(on ? "ZorvaLauncher startet mit jeder Sitzung: %s\n"
                   : "ZorvaLauncher startet nicht mehr mit der Sitzung: %s\n",
                LauncherAutostartFile().c_str());
    return 0;
}

int Quit() {
    if (RequestLauncherQuit(LauncherControl::DefaultServerPath()))
        return 0;
    std::fputs("ZorvaLauncher: es läuft kein ZorvaLauncher\n", stderr);
    return 1;
}

}  // namespace

int CLauncherApp::Run(int argc, char** argv) {
    RouteLogToQt();
    LauncherOptions options;
    if (const auto exitCode = ReadProgramCommandLine(argc, argv, LauncherCommandLine(options)))
        return *exitCode;
    if (!options.autostart.isEmpty())
        return SetAutostart(options.autostart == QLatin1String("on"));
    if (options.quit) {
        // The request needs an event dispatcher of Qt's, nothing more.
        QCoreApplication application(argc, argv);
        return Quit();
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
        // The web remote's port, held like the native one while the player is down.
        LauncherWebDoor webDoor;
        webDoor.Start();
        // Other programs end the launcher quietly.
        terminationSignals.SetHandler([&dialog](int) { dialog.OnLauncherExit(1); });
        // The desktop entry's "Beenden" asks like the menu's.
        LauncherControl control(LauncherControl::DefaultServerPath());
        QObject::connect(&control, &LauncherControl::QuitRequested, &dialog,
                         &CLauncherDialog::OnCancel, Qt::QueuedConnection);
        control.Listen();
        QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
        dialog.show();
        application.exec();
        // A service left running is ended with the process; the exit code
        // tells that it had to be.
        return dialog.ServiceEndedInTime() ? 0 : 1;
    }
}

}  // namespace zorva
