/*
 * Runs a weston compositor as a child process on a named socket inside a private runtime folder,
 * and reads what it shows by running weston-debug's scene-graph dump on each query. The
 * constructor does nothing unless both programs are executable. It then picks the headless or the
 * X11 backend, launches weston and polls until weston exits, or until the socket exists and a dump
 * succeeds. Window queries parse a fresh dump each time, and the destructor stops weston with
 * SIGTERM.
 */
#include "tests/support/WestonSession.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/WaitUntil.h"

namespace zorva::test {
namespace {

using namespace std::chrono_literals;

const char WESTON[] = "/usr/bin/weston";
const char WESTON_DEBUG[] = "/usr/bin/weston-debug";

}  // namespace

bool WestonSession::Available() {
    return access(WESTON, X_OK) == 0 && access(WESTON_DEBUG, X_OK) == 0;
}

WestonSession::WestonSession(std::string xDisplay) {
    if (!Available())
        return;
    // Leaves the runtime folder readable and writable by its owner only (mode 0700), as an
    // XDG_RUNTIME_DIR is expected to be.
    std::filesystem::permissions(runtime_.Path(), std::filesystem::perms::owner_all);
    // --debug turns on the debug protocol that weston-debug needs, --no-config ignores any
    // weston.ini on the machine, --idle-time=0 keeps the output from blanking, and the log goes
    // into the runtime folder where Log() reads it.
    std::vector<std::string> arguments{"--socket=" + socket_, "--idle-time=0", "--no-config",
                                       "--debug", "--log=" + runtime_.File("weston.log")};
    std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime_.Path()},
                                                   {"WAYLAND_DISPLAY", ""}};
    if (xDisplay.empty()) {
        arguments.push_back("--backend=headless-backend.so");
    } else {
        // The output fills the test's Xvfb screen; pixman, since it has no GL.
        arguments.insert(arguments.end(), {"--backend=x11-backend.so", "--use-pixman",
                                           "--width=640", "--height=480"});
        environment["DISPLAY"] = xDisplay;
    }
    weston_ = std::make_unique<ChildProcess>(WESTON, arguments, environment);
    // Ready once it answers on its socket.
    started_ = WaitUntil(
        [&] {
            // A weston that has exited also ends the wait, so a crash is noticed at once rather
            // than after 20 s. The cheap socket-file check comes first, so weston-debug is only
            // spawned once weston has made its socket.
            return !weston_->Running() ||
                   (std::filesystem::exists(runtime_.File(socket_)) && SceneGraph());
        },
        20s);
    // Turns an early exit, which also satisfied the condition above, into a failed start.
    started_ = started_ && weston_->Running();
}

WestonSession::~WestonSession() {
    // weston_ stays null when Available() failed, so an object that never started has nothing to
    // stop.
    if (weston_)
        weston_->Stop(SIGTERM, 10s);
}

std::map<std::string, std::string> WestonSession::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_.Path()},
            {"WAYLAND_DISPLAY", socket_},
            {"QT_QPA_PLATFORM", "wayland"},
            {"DISPLAY", ""}};
}

std::optional<std::string> WestonSession::SceneGraph() const {
    // A new weston-debug process per call, pointed at this session's socket, so every answer
    // reflects the compositor's current state.
    ChildProcess dump(WESTON_DEBUG, {"scene-graph"},
                      {{"XDG_RUNTIME_DIR", runtime_.Path()}, {"WAYLAND_DISPLAY", socket_}});
    // Wait yields no value on timeout, and that also differs from 0. A dump without "Output 0"
    // counts as no answer, so readiness also requires that weston has an output.
    if (dump.Wait(10s) != 0 || dump.Stdout().find("Output 0") == std::string::npos)
        return std::nullopt;
    return dump.Stdout();
}

std::vector<WestonSession::Window> WestonSession::Windows() const {
    const auto graph = SceneGraph();
    if (!graph)
        return {};
    // "View 0 (role xdg_toplevel, PID 28010, surface ID 16, top-level window
    // 'Zorva' of zorva-player, 0x...):" and then "position: (71, 33) -> (577, 152)".
    static const std::regex view(R"(role xdg_toplevel, PID (\d+), .*top-level window '([^']*)')");
    // Both expressions are static, so they are compiled only once per process.
    static const std::regex position(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))");
    std::vector<Window> windows;
    std::istringstream lines(*graph);
    // Pairs a view line with the first position line after it; position lines of views that are
    // not xdg_toplevel are skipped.
    bool inView = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, view)) {
            // Width and height start at 0 and stay there if no position line follows.
            windows.push_back({static_cast<pid_t>(std::stoi(match[1])), match[2], 0, 0});
            inView = true;
        } else if (inView && std::regex_search(line, match, position)) {
            // The size is the corner difference: (71, 33) -> (577, 152) gives 577 - 71 = 506 by
            // 152 - 33 = 119.
            windows.back().width = std::stoi(match[3]) - std::stoi(match[1]);
            windows.back().height = std::stoi(match[4]) - std::stoi(match[2]);
            inView = false;
        }
    }
    return windows;
}

bool WestonSession::Shows(pid_t pid, const std::string& title) const {
    // A zero-sized window is not counted, so a window that exists but has no area yet does not
    // pass.
    for (const Window& window : Windows())
        if (window.pid == pid && window.title == title && window.width > 0 && window.height > 0)
            return true;
    return false;
}

std::string WestonSession::Log() const {
    // An empty string when weston never wrote its log, for example when it did not start.
    return std::filesystem::exists(runtime_.File("weston.log"))
               ? ReadFile(runtime_.File("weston.log"))
               : std::string();
}

}  // namespace zorva::test
