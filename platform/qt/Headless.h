#pragma once

namespace zorva {

// True when no one can see or answer a window: no QApplication, or Qt runs
// on the "offscreen" or "minimal" platform. Any thread.
bool IsHeadless();

// True when DISPLAY or WAYLAND_DISPLAY names a display to open windows on.
// Any thread.
bool HasDisplayServer();

}  // namespace zorva
