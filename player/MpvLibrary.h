#pragma once
// libmpv, opened when the player first plays rather than at its start: the
// library and its dependencies cost some 0.2 s of CPU to link, which a
// player that only serves its list never needs. Any thread.

#include <mpv/client.h>

namespace zorva {

struct MpvLibrary {
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminateDestroy;
    decltype(&mpv_set_option_string) setOptionString;
    decltype(&mpv_observe_property) observeProperty;
    decltype(&mpv_unobserve_property) unobserveProperty;
    decltype(&mpv_set_property_async) setPropertyAsync;
    decltype(&mpv_get_property_async) getPropertyAsync;
    decltype(&mpv_command_async) commandAsync;
    decltype(&mpv_command_node_async) commandNodeAsync;
    decltype(&mpv_wait_event) waitEvent;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&mpv_error_string) errorString;
};

// Opens libmpv once per process; nullptr when it cannot be opened or lacks
// a function.
const MpvLibrary* OpenMpvLibrary();

}  // namespace zorva
