/*
 * Builds fake playlist entries and a wait loop that lets queued Qt events run, for the player
 * tests.
 */
#include "PlayerTestSupport.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace zorva::test {

std::vector<PlaylistEntry> FakeEntries(const std::vector<std::chrono::milliseconds>& lengths) {
    std::vector<PlaylistEntry> entries;
    // Entry i gets a path and title built from i and the i-th length, and is marked known and
    // readable, so nothing reads a file.
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        PlaylistEntry entry;
        entry.path = "/music/" + std::to_string(i) + ".wav";
        entry.title = "Track " + std::to_string(i);
        entry.info.readable = true;
        entry.infoKnown = true;
        entry.info.length = lengths[i];
        entries.push_back(entry);
    }
    return entries;
}

bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before any event runs, so one that already holds returns true at
    // once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zorva::test
