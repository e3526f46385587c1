/*
 * Test fixtures built from temporary folders, environment overrides and child processes. TempDir
 * makes a unique folder with mkdtemp and removes it recursively. ScopedEnv saves a variable and
 * restores it on destruction, and IsolatedEnvironment combines the two to point the store path,
 * the XDG folders and HOME into one folder. ChildProcess starts a program with posix_spawn, an
 * inherited environment plus overrides, and stdout and stderr redirected to files in its own
 * TempDir. Wait polls waitpid and caches the exit status.
 */
#include "tests/support/TestWorld.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zorva::test {

// An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the XXXXXX in place, and if it
// fails `path_` stays empty.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorva-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        path_ = buffer.data();
}

// The error_code overload keeps the destructor from throwing; nothing is removed when creation
// failed.
TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

// The old value is copied before the change, so the destructor can restore it, or unset the
// variable again if it was unset.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        old_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// Members are built in declaration order, so `dir_` exists before the ScopedEnvs use it and is
// removed only after they restore the variables. `registry_` first unsets ZORVA_REGISTRY, which
// records its old value, then the body sets it to Registry(), so the original is still restored at
// the end.
IsolatedEnvironment::IsolatedEnvironment()
    : registry_("ZORVA_REGISTRY", std::nullopt),
      config_("XDG_CONFIG_HOME", dir_.File("config")),
      state_("XDG_STATE_HOME", dir_.File("state")),
      runtime_("XDG_RUNTIME_DIR", dir_.File("runtime")),
      home_("HOME", dir_.Path()) {
    for (const char* sub : {"config", "state", "runtime"})
        std::filesystem::create_directories(dir_.File(sub));
    // The runtime folder gets mode 0700, as the XDG base directory rules ask of a runtime folder.
    std::filesystem::permissions(dir_.File("runtime"), std::filesystem::perms::owner_all);
    setenv("ZORVA_REGISTRY", Registry().c_str(), 1);
}

// Binding to port 0 lets the kernel pick a port, which getsockname reads back. The socket is
// closed again, so the port is free only as of this call. Any failure returns 0.
std::uint16_t FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// ZORVA_BIN_DIR overrides the default; otherwise the folder of the running executable is used, and
// an unreadable /proc/self/exe gives an empty string.
std::string BinDir() {
    if (const char* dir = std::getenv("ZORVA_BIN_DIR"))
        return dir;
    // Tests and the soak program are built into the programs' own folder;
    // no path is compiled in, so every checkout shares one compiler cache.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

// A file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Truncates an existing file; failures are not reported.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Inherited variables that `extraEnvironment` names are dropped and the overrides appended, so
// HOME=/a inherited with {HOME: /b} passed leaves only HOME=/b. stdin reads /dev/null, and stdout
// and stderr go to fresh 0600 files. A failed spawn leaves `pid_` at -1, so Started() is false.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& extraEnvironment) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string item(*entry);
        const auto name = item.substr(0, item.find('='));
        if (!extraEnvironment.count(name))
            environment.push_back(item);
    }
    for (const auto& [name, value] : extraEnvironment)
        environment.push_back(name + "=" + value);

    // argv[0] is the program path as given.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto out = outputDir_.File("stdout");
    const auto err = outputDir_.File("stderr");
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so `program` must be a path.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

// Only a child that was started and not yet reaped is stopped: first SIGTERM with 5 s to exit,
// then SIGKILL with another 5 s.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_) {
        if (!Stop(SIGTERM, std::chrono::seconds(5)))
            Stop(SIGKILL, std::chrono::seconds(5));
    }
}

bool ChildProcess::Running() {
    return pid_ > 0 && !Wait(std::chrono::milliseconds(0));
}

// Returns the cached status once reaped; otherwise checks waitpid every 10 ms. A zero timeout
// checks once. A normal exit gives its code, and a death by signal gives 128 plus the signal, so
// SIGTERM (15) gives 143. A waitpid error gives nullopt.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// No signal is sent to a child that was never started or is already reaped; the wait still runs.
std::optional<int> ChildProcess::Stop(int signal, std::chrono::milliseconds timeout) {
    if (pid_ > 0 && !status_)
        kill(pid_, signal);
    return Wait(timeout);
}

// Reads the file on each call, so it shows the output written so far.
std::string ChildProcess::Stdout() const {
    return ReadFile(outputDir_.File("stdout"));
}
std::string ChildProcess::Stderr() const {
    return ReadFile(outputDir_.File("stderr"));
}

}  // namespace zorva::test
