#pragma once

class QApplication;

namespace zorva {

// The player's look: Fusion, a dark palette and Zorva's amber accent.
// User-interface thread, once, before the first window is shown.
void ApplyTheme(QApplication& app);

}  // namespace zorva
