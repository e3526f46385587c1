#pragma once
// The jump dialog's playlist and its search, free of widgets so that they
// can be tested and measured alone. Pure; any thread.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zorva {

// A quiet of more than this after the last change of the search box
// applies it.
inline constexpr std::uint32_t FILTER_QUIET_MS = 1200;

struct PlaylistEntries {
    std::vector<QString> texts;    // as received, in playlist order
    std::vector<QString> lowered;  // lower-case copies the search runs on
};

PlaylistEntries MakePlaylistEntries(const std::vector<std::u16string>& entries);

// Indices of the entries that contain `searchText` regardless of case, in
// playlist order; every index for an empty search text.
std::vector<std::uint32_t> FilterPlaylist(const PlaylistEntries& entries,
                                          const QString& searchText);

// When a change of the search box is due to be applied.
class FilterDelay {
public:
    void Edited(std::uint32_t nowTick) {
        lastEditTick_ = nowTick;
        filterPending_ = true;
    }
    // True once, at the first tick more than FILTER_QUIET_MS after the last
    // change; the tick may have wrapped meanwhile.
    bool Due(std::uint32_t nowTick);
    bool pending() const { return filterPending_; }

private:
    std::uint32_t lastEditTick_ = 0;
    bool filterPending_ = false;
};

}  // namespace zorva
