#pragma once
// What a running process holds, read from /proc: open descriptors,
// threads and resident memory.

#include <sys/types.h>

#include <optional>
#include <string>

namespace zorva::soak {

struct ProcessUsage {
    int descriptors = 0;
    int threads = 0;
    long residentKb = 0;
};

// nullopt once the process is gone.
std::optional<ProcessUsage> ReadProcessUsage(pid_t pid);

std::string Describe(const ProcessUsage& usage);

}  // namespace zorva::soak
