#pragma once

namespace zorva {

// True when no one can see or answer a window: no QApplication, or Qt runs
// on the "offscreen" or "minimal" platform. Any thread.
bool IsHeadless();

}  // namespace zorva
