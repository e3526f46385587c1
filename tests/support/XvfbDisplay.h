#pragma once
// An X server of the test's own: Xvfb on the first free display number,
// without TCP, stopped by its process id. Tests that need a real window
// system use it instead of whatever display the machine has.

#include <memory>
#include <string>

#include "tests/support/TestWorld.h"

namespace zorva::test {

class XvfbDisplay {
public:
    // Waits until the server is ready; Started() tells whether it is.
    XvfbDisplay();
    ~XvfbDisplay();

    bool Started() const { return !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // Whether Xvfb is installed at all.
    static bool Available();

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

}  // namespace zorva::test
