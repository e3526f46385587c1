// Plug-ins that a host must skip, one per BROKEN_KIND:
//   1 no entry point, 2 an entry point that gives no record,
//   3 a record of the wrong version.

#include "platform/PlayerWindowApi.h"

#if BROKEN_KIND == 1
extern "C" __attribute__((visibility("default"))) int somethingElse() {
    return 1;
}
#elif BROKEN_KIND == 2
extern "C" __attribute__((visibility("default"))) PluginRecord* winampGetGeneralPurposePlugin() {
    return nullptr;
}
#else
namespace {
int Init() {
    return 0;
}
void Nothing() {}
PluginRecord g_record = {
    PLUGIN_RECORD_VERSION + 1, "Broken", Init, Nothing, Nothing, nullptr, nullptr};
}  // namespace

extern "C" __attribute__((visibility("default"))) PluginRecord* winampGetGeneralPurposePlugin() {
    return &g_record;
}
#endif
