// Zorva: the handheld client.

#include <QApplication>

#include "client/ui/CClientApp.h"
#include "platform/qt/QtTranslations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorva"));
    zorva::InstallGermanQtTexts(app);
    return zorva::CClientApp().Run(QApplication::arguments());
}
