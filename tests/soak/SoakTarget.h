#pragma once
// One program under soak: started in its own temporary world (settings
// store, XDG folders) with its own port, and watched through /proc.

#include <memory>
#include <string>
#include <vector>

#include "ProcessUsage.h"
#include "tests/support/TestWorld.h"

namespace zorva::soak {

class SoakTarget {
public:
    // The plug-in's settings, admitting `remoteHost`, are written first.
    SoakTarget(std::string name, const std::string& remoteHost);
    SoakTarget(const SoakTarget&) = delete;
    SoakTarget& operator=(const SoakTarget&) = delete;

    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    const std::string& Name() const { return name_; }
    std::uint16_t Port() const { return port_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::optional<ProcessUsage> Usage() const;
    std::string Stderr() const;
    // SIGTERM and the exit status, -1 when it did not end in time.
    int Stop();

private:
    std::string name_;
    test::TempDir dir_;
    std::uint16_t port_;
    std::unique_ptr<test::ChildProcess> process_;
};

}  // namespace zorva::soak
