/*
 * Loads libmpv at run time with dlopen and fills an MpvLibrary with its entry points, looked up by
 * name, so the program starts without it. OpenMpvLibrary does the load once through a
 * function-local static, whose initialisation C++ makes thread-safe, and gives every caller the
 * same table or nullptr.
 */
#include "player/MpvLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace zorva {
namespace {

// The soname of the API version the headers describe.
constexpr const char* MPV_SONAME = "libmpv.so.2";

// Casts the looked-up address to the member's own pointer type and reports whether the name was
// found.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<MpvLibrary> Open() {
    // Never closed: libmpv's threads may outlive any one owner.
    void* library = ::dlopen(MPV_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    MpvLibrary mpv{};
    // The && chain stops at the first missing name, so one absent function fails the whole table
    // instead of leaving a null member in it.
    const bool bound = Bind(library, "mpv_create", mpv.create) &&
                       Bind(library, "mpv_initialize", mpv.initialize) &&
                       Bind(library, "mpv_terminate_destroy", mpv.terminateDestroy) &&
                       Bind(library, "mpv_set_option_string", mpv.setOptionString) &&
                       Bind(library, "mpv_observe_property", mpv.observeProperty) &&
                       Bind(library, "mpv_unobserve_property", mpv.unobserveProperty) &&
                       Bind(library, "mpv_set_property_async", mpv.setPropertyAsync) &&
                       Bind(library, "mpv_get_property_async", mpv.getPropertyAsync) &&
                       Bind(library, "mpv_command_async", mpv.commandAsync) &&
                       Bind(library, "mpv_command_node_async", mpv.commandNodeAsync) &&
                       Bind(library, "mpv_wait_event", mpv.waitEvent) &&
                       Bind(library, "mpv_set_wakeup_callback", mpv.setWakeupCallback) &&
                       Bind(library, "mpv_error_string", mpv.errorString);
    if (!bound)
        return std::nullopt;
    return mpv;
}

}  // namespace

const MpvLibrary* OpenMpvLibrary() {
    // A failure is kept as well: later calls return nullptr without trying dlopen again.
    static const std::optional<MpvLibrary> library = Open();
    return library ? &*library : nullptr;
}

}  // namespace zorva
