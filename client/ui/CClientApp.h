#pragma once
// The client program: one running copy per user, the main window run
// modally, the end of the program when it closes. User-interface thread.

namespace zorva {

class CClientApp {
public:
    // Needs the QApplication to exist; the command line has been read
    // (main.cpp). Returns the exit code.
    int Run();
};

}  // namespace zorva
