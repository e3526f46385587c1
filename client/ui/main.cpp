// Zorva: the handheld client.

#include <QApplication>

#include "client/ui/CClientApp.h"
#include "platform/qt/Logging.h"
#include "platform/qt/ProgramCommandLine.h"
#include "platform/qt/QtTranslations.h"

int main(int argc, char** argv) {
    // Set up before anything else runs, so output from the command-line step already goes through
    // it.
    zorva::RouteLogToQt();
    // Read before the application object, so --help needs no display.
    const zorva::ProgramCommandLine line{
        QStringLiteral("Zorva"),
        QStringLiteral("Fernbedienung für Winamp: zeigt, was der Player spielt, und steuert ihn.\n"
                       "Die Einstellungen (RemoteHost, RemotePort, AutoConnect, ...) stehen unter\n"
                       "HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva im Speicher des Handhelds\n"
                       "($ZORVA_REGISTRY, sonst $XDG_CONFIG_HOME/zorva/handheld.db)."),
        {},
        {},
        QStringLiteral(
            "SIGTERM und SIGINT schließen Zorva wie die OK-Schaltfläche der Titelleiste.\n"),
    };
    // A returned code ends the program before any window exists. No value means the client runs
    // normally.
    if (const auto exitCode = zorva::ReadProgramCommandLine(argc, argv, line))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorva"));
    // Installed on the application object before the client builds any window.
    zorva::InstallGermanQtTexts(app);
    // The client's Run result becomes the process exit code.
    return zorva::CClientApp().Run();
}
