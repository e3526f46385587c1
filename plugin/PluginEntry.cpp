// gen_Zorva's only export. Plain C across the boundary; the work is in
// zorva_plugin_core.

#include "platform/PlayerWindowApi.h"
#include "plugin/CServerApp.h"
#include "plugin/PluginShell.h"

namespace {

int PluginInit();
void PluginConfig();
void PluginQuit();

PluginRecord pluginRecord = {
    PLUGIN_RECORD_VERSION,
    zorva::PLUGIN_DESCRIPTION,
    PluginInit,
    PluginConfig,
    PluginQuit,
    nullptr,
    nullptr,
};

int PluginInit() {
    return zorva::PluginShellInit(pluginRecord);
}

void PluginConfig() {
    zorva::PluginShellConfig(pluginRecord);
}

void PluginQuit() {
    zorva::PluginShellQuit();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PluginRecord* winampGetGeneralPurposePlugin(
    void) {
    return &pluginRecord;
}
