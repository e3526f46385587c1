#include "tests/support/XvfbDisplay.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace zorva::test {
namespace {

constexpr char XVFB[] = "/usr/bin/Xvfb";

}  // namespace

bool XvfbDisplay::Available() {
    return access(XVFB, X_OK) == 0;
}

XvfbDisplay::XvfbDisplay() {
    if (!Available()) {
        return;
    }
    // -displayfd picks a free number and writes it once the server listens.
    // -noreset: by default the server starts over when its last client
    // leaves and drops a client connecting in that moment, as a program
    // starting while a short xdotool call ends.
    server_ = std::make_unique<ChildProcess>(
        XVFB, std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-noreset",
                                       "-screen", "0", "640x480x24"});
    std::string number;
    const bool ready = WaitUntil([&] {
        number = server_->Stdout();
        return number.find('\n') != std::string::npos || !server_->Running();
    });
    if (ready && server_->Running() && !number.empty()) {
        name_ = ":" + number.substr(0, number.find('\n'));
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (server_) {
        server_->Stop(SIGTERM, std::chrono::seconds(5));
    }
}

}  // namespace zorva::test
