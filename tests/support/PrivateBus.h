#pragma once
// A D-Bus session bus of the test's own: dbus-daemon on a socket in a
// temporary folder, stopped by its process id. Fake desktop services
// register on it, so no test talks to the machine's own desktop.

#include <memory>
#include <string>

#include "tests/support/TestWorld.h"

namespace zorva::test {

class PrivateBus {
public:
    // Waits until the daemon tells its address; Started() says whether it did.
    PrivateBus();
    ~PrivateBus();

    bool Started() const { return !address_.empty(); }
    // "unix:path=...", for DBUS_SESSION_BUS_ADDRESS or connectToBus.
    const std::string& Address() const { return address_; }
    static bool Available();

private:
    TempDir folder_;
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

}  // namespace zorva::test
