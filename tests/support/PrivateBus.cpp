/*
 * Runs a private dbus-daemon with a generated configuration in its own temporary folder and takes
 * the bus address from the first line the daemon prints. When the daemon binary is absent, or no
 * address line appears in time, `address_` stays empty and Started() is false. The destructor asks
 * the daemon to stop with SIGTERM.
 */
#include "tests/support/PrivateBus.h"

#include <signal.h>

#include <filesystem>

#include "tests/support/WaitUntil.h"

namespace zorva::test {
namespace {

const char DBUS_DAEMON[] = "/usr/bin/dbus-daemon";

// A session bus that starts no services: the session's own configuration
// would activate whatever desktop service is installed on the machine.
std::string Config(const std::string& folder) {
    // The bus listens on a socket in `folder`, authenticates clients by their process credentials
    // (EXTERNAL), and lets any connection own any name and send to any destination.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           folder +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

bool PrivateBus::Available() {
    return std::filesystem::exists(DBUS_DAEMON);
}

PrivateBus::PrivateBus() {
    if (!Available())
        return;
    const std::string config = folder_.File("bus.conf");
    WriteFile(config, Config(folder_.Path()));
    daemon_ = std::make_unique<ChildProcess>(
        DBUS_DAEMON,
        std::vector<std::string>{"--config-file=" + config, "--nofork", "--print-address=1"});
    // `--print-address=1` writes the address to stdout, which ChildProcess sends to a file.
    // Waiting for the newline makes sure the line is complete before it is read.
    if (!WaitUntil([&] { return daemon_->Stdout().find('\n') != std::string::npos; }))
        return;
    const std::string out = daemon_->Stdout();
    address_ = out.substr(0, out.find('\n'));
}

// If the daemon outlives these 5 s, ChildProcess's own destructor sends SIGTERM again and then
// SIGKILL.
PrivateBus::~PrivateBus() {
    if (daemon_)
        daemon_->Stop(SIGTERM, std::chrono::seconds(5));
}

}  // namespace zorva::test
