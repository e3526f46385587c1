#pragma once
// NamedEvent double: events exist by name as the test says, and every
// attempt to set one is recorded. User-interface thread only.

#include <set>
#include <string>
#include <vector>

#include "platform/NamedEvent.h"

namespace zorva {

class RecordingNamedEvent : public NamedEvent {
public:
    explicit RecordingNamedEvent(std::set<std::string> existing = {})
        : existing_(std::move(existing)) {}

    bool SetEvent(const std::string& name) override {
        attempts_.push_back(name);
        return existing_.count(name) != 0;
    }

    // Every name SetEvent was called with, whether it existed or not.
    const std::vector<std::string>& Attempts() const { return attempts_; }

private:
    const std::set<std::string> existing_;
    std::vector<std::string> attempts_;
};

}  // namespace zorva
