// Zorva: the handheld client.

#include <QApplication>

#include "client/ui/CClientApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorva"));
    return zorva::CClientApp().Run(QApplication::arguments());
}
