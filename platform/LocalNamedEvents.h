#pragma once
// NamedEvent within this process: the owner creates an event with the work
// that setting it triggers, which runs inside SetEvent. Names match exactly,
// as the device's do. User-interface thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/NamedEvent.h"

namespace zorva {

class LocalNamedEvents : public NamedEvent {
public:
    // The event exists while the returned handle lives; a later owner of the
    // same name replaces the earlier one.
    class Owner {
    public:
        ~Owner();
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;

    private:
        friend class LocalNamedEvents;
        Owner(LocalNamedEvents& events, std::string name, int serial)
            : events_(events), name_(std::move(name)), serial_(serial) {}
        LocalNamedEvents& events_;
        const std::string name_;
        const int serial_;
    };

    [[nodiscard]] std::unique_ptr<Owner> CreateEvent(const std::string& name,
                                                     std::function<void()> onSet);
    bool SetEvent(const std::string& name) override;

private:
    struct Entry {
        int serial = 0;
        std::function<void()> onSet;
    };
    std::map<std::string, Entry> events_;
    int nextSerial_ = 1;
};

}  // namespace zorva
