#pragma once
// Qt's own texts (standard buttons, the line edit's context menu, the
// data-exchange messages) in German, whatever the machine's locale: the
// programs' own texts are German and the two must not be mixed.

class QCoreApplication;

namespace zorva {

// Installs Qt's German catalogue into the application; every program calls
// it right after creating its application object. False when the catalogue
// (Debian's qt6-translations-l10n) is not installed: Qt's texts then stay
// English. User-interface thread only.
bool InstallGermanQtTexts(QCoreApplication& application);

}  // namespace zorva
