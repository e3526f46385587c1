#include "client/ui/PlaylistFilter.h"

#include "platform/Clock.h"

namespace zorva {

PlaylistEntries MakePlaylistEntries(const std::vector<std::u16string>& entries) {
    PlaylistEntries made;
    made.texts.reserve(entries.size());
    made.lowered.reserve(entries.size());
    for (const std::u16string& entry : entries) {
        made.texts.push_back(QString::fromStdU16String(entry));
        made.lowered.push_back(made.texts.back().toLower());
    }
    return made;
}

std::vector<std::uint32_t> FilterPlaylist(const PlaylistEntries& entries,
                                          const QString& searchText) {
    const QString search = searchText.toLower();
    std::vector<std::uint32_t> matches;
    for (std::size_t i = 0; i < entries.lowered.size(); ++i) {
        if (entries.lowered[i].contains(search, Qt::CaseSensitive)) {
            matches.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return matches;
}

bool FilterDelay::Due(std::uint32_t nowTick) {
    if (!filterPending_ || TickDifference(nowTick, lastEditTick_) <= FILTER_QUIET_MS) {
        return false;
    }
    filterPending_ = false;
    return true;
}

}  // namespace zorva
