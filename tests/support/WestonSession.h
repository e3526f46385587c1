#pragma once
// A Wayland compositor of the test's own: weston on a socket in a private
// runtime folder, its debug extension on so tests can read its scene graph.
// Headless, it has no screen and no seat, as in a CI machine; nested in an
// X display (the test's Xvfb) that display's keyboard and pointer become
// its seat, so xdotool types into its windows. Stopped by its process id.

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace zorva::test {

class WestonSession {
public:
    // `xDisplay` empty: the headless backend; else ":N" for the X11 one.
    explicit WestonSession(std::string xDisplay = {});
    ~WestonSession();

    static bool Available();
    // Waits until clients can connect; false when weston did not come up.
    bool Started() const { return started_; }

    // For a Qt program that is to run as a client of this compositor.
    std::map<std::string, std::string> ClientEnvironment() const;

    struct Window {
        pid_t pid = 0;
        std::string title;
        int width = 0;
        int height = 0;
    };
    // The top-level windows weston shows now.
    std::vector<Window> Windows() const;
    // Whether a window of `pid` titled `title` is shown.
    bool Shows(pid_t pid, const std::string& title) const;

    std::string Log() const;

private:
    // weston's scene graph as weston-debug prints it; nullopt when it does
    // not answer.
    std::optional<std::string> SceneGraph() const;

    TempDir runtime_;
    std::string socket_ = "zorva-test";
    std::unique_ptr<ChildProcess> weston_;
    bool started_ = false;
};

}  // namespace zorva::test
