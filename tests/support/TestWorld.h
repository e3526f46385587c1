#pragma once
// Test fixtures' building blocks. Used from the test's main thread only.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/WaitUntil.h"

namespace zorva::test {

// A fresh folder under $TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or with nullopt unsets) an environment variable; restores it after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A temporary folder that is the settings store, XDG config, state and
// runtime folder of this process and of every child it starts.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    const TempDir& Dir() const { return dir_; }
    std::string Registry() const { return dir_.File("registry.db"); }
    std::string HandheldRegistry() const { return dir_.File("handheld.db"); }

private:
    TempDir dir_;
    ScopedEnv registry_, config_, state_, runtime_, home_;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
std::uint16_t FreeTcpPort();

// Directory of the built programs (build/bin).
std::string BinDir();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// One of our programs started as a child: its output goes to files, it is
// stopped by its process id (SIGTERM, then SIGKILL after a grace period).
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    // Sends `signal`; then waits up to `timeout` for the exit.
    std::optional<int> Stop(int signal, std::chrono::milliseconds timeout);
    // Waits for the exit status (nullopt on time-out).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    TempDir outputDir_;
};

}  // namespace zorva::test
