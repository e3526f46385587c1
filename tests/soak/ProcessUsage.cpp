/*
 * Reads a live process's descriptor count, thread count and resident memory from its /proc entry,
 * and turns them into a one-line summary for the soak report. A failed listing of the fd folder
 * and a status file without a non-zombie State line both give nullopt, so callers treat a vanished
 * or dead process the same way.
 */
#include "ProcessUsage.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva::soak {

std::optional<ProcessUsage> ReadProcessUsage(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    ProcessUsage usage;
    for (auto it = std::filesystem::directory_iterator(proc + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++usage.descriptors;
    if (error)
        return std::nullopt;
    std::ifstream status(proc + "/status");
    std::string line;
    bool seen = false;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "Threads:")
            fields >> usage.threads;
        else if (key == "VmRSS:")
            fields >> usage.residentKb;
        else if (key == "State:") {
            std::string state;
            fields >> state;
            // "Z" marks a zombie, whose numbers no longer mean anything. Only a State line with
            // another value lets the result through.
            seen = state != "Z";
        }
    }
    if (!seen)
        return std::nullopt;
    return usage;
}

// The division truncates, so 24575 kB prints as "23 MB".
std::string Describe(const ProcessUsage& usage) {
    return std::to_string(usage.descriptors) + " fds, " + std::to_string(usage.threads) +
           " threads, " + std::to_string(usage.residentKb / 1024) + " MB";
}

}  // namespace zorva::soak
