#pragma once
// The client program: one running copy per user, the main window run
// modally, the end of the program when it closes. User-interface thread.

#include <QStringList>

namespace zorva {

class CClientApp {
public:
    // Needs the QApplication to exist. Returns the exit code.
    int Run(const QStringList& arguments);
};

}  // namespace zorva
