/*
 * Keeps a map from names to callbacks. Each CreateEvent stamps a fresh serial, so an older Owner's
 * destructor cannot erase a newer owner's entry.
 */
#include "platform/LocalNamedEvents.h"

namespace zorva {

LocalNamedEvents::Owner::~Owner() {
    const auto found = events_.events_.find(name_);
    if (found != events_.events_.end() && found->second.serial == serial_) {
        events_.events_.erase(found);
    }
}

std::unique_ptr<LocalNamedEvents::Owner> LocalNamedEvents::CreateEvent(
    const std::string& name, std::function<void()> onSet) {
    const int serial = nextSerial_++;
    // Assignment replaces an entry of the same name: with serials 1 then 2 under one name,
    // destroying Owner 1 leaves entry 2 in place.
    events_[name] = Entry{serial, std::move(onSet)};
    return std::unique_ptr<Owner>(new Owner(*this, name, serial));
}

bool LocalNamedEvents::SetEvent(const std::string& name) {
    const auto found = events_.find(name);
    if (found == events_.end()) {
        return false;
    }
    // A copy: the work may create or drop events.
    const std::function<void()> onSet = found->second.onSet;
    if (onSet) {
        onSet();
    }
    return true;
}

}  // namespace zorva
