// Zorva: the handheld client.

#include <QApplication>

#include <cstring>

#include "client/ui/CClientApp.h"
#include "platform/qt/Headless.h"
#include "platform/qt/QtTranslations.h"

int main(int argc, char** argv) {
    // --help and --version only print, so they must work without a display.
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) &&
            !zorva::HasDisplayServer())
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorva"));
    zorva::InstallGermanQtTexts(app);
    return zorva::CClientApp().Run(QApplication::arguments());
}
