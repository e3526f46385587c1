/*
 * Prepares and runs one soak target inside its own temporary directory. The constructor picks a
 * free port, creates the config, state and runtime folders, and writes the plug-in settings before
 * any program starts. Start then launches the program with an environment that points the
 * registry, XDG folders, HOME and the prompt and power logs into that directory. Usage, Stderr and
 * Stop also work on a target that was never started, returning nullopt, an empty string or -1.
 */
#include "SoakTarget.h"

#include <signal.h>

#include <filesystem>
#include <map>

#include "tests/support/PluginSettings.h"

namespace zorva::soak {

SoakTarget::SoakTarget(std::string name, const std::string& remoteHost)
    : name_(std::move(name)), port_(test::FreeTcpPort()) {
    for (const char* sub : {"config", "state", "runtime"})
        std::filesystem::create_directories(dir_.File(sub));
    // The XDG base directory rules require the runtime directory to be accessible by its owner
    // only (mode 0700).
    std::filesystem::permissions(dir_.File("runtime"), std::filesystem::perms::owner_all);
    test::WritePluginSettings(port_, remoteHost, dir_.File("registry.db"));
}

bool SoakTarget::Start(const std::string& program, const std::vector<std::string>& arguments) {
    process_ = std::make_unique<test::ChildProcess>(
        program, arguments,
        std::map<std::string, std::string>{{"ZORVA_REGISTRY", dir_.File("registry.db")},
                                           {"XDG_CONFIG_HOME", dir_.File("config")},
                                           {"XDG_STATE_HOME", dir_.File("state")},
                                           {"XDG_RUNTIME_DIR", dir_.File("runtime")},
                                           {"HOME", dir_.Path()},
                                           {"QT_QPA_PLATFORM", "offscreen"},
                                           {"ZORVA_PROMPT_LOG", dir_.File("prompts.log")},
                                           {"ZORVA_SYSTEM_POWER", "record"},
                                           {"ZORVA_SYSTEM_POWER_LOG", dir_.File("power.log")}});
    return process_->Started();
}

std::optional<ProcessUsage> SoakTarget::Usage() const {
    return process_ ? ReadProcessUsage(process_->Pid()) : std::nullopt;
}

std::string SoakTarget::Stderr() const {
    return process_ ? process_->Stderr() : std::string();
}

int SoakTarget::Stop() {
    if (!process_)
        return -1;
    // Sends SIGTERM and waits up to 20 s. An empty status becomes -1, the same value used for a
    // target never started.
    const auto status = process_->Stop(SIGTERM, std::chrono::seconds(20));
    return status ? *status : -1;
}

}  // namespace zorva::soak
