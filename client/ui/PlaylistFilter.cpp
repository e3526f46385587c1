#include "client/ui/PlaylistFilter.h"

#include "platform/Clock.h"

#include <numeric>

namespace zorva {

PlaylistEntries MakePlaylistEntries(std::vector<std::u16string> entries) {
    return PlaylistEntries{std::move(entries)};
}

PlaylistSearch::PlaylistSearch(std::shared_ptr<const PlaylistEntries> entries)
    : entries_(std::move(entries)) {
    lowering_ = std::async(std::launch::async, [entries = entries_] {
        std::vector<QString> lowered;
        lowered.reserve(entries->texts.size());
        for (const std::u16string& text : entries->texts) {
            lowered.push_back(QStringView(text).toString().toLower());
        }
        return lowered;
    });
}

std::vector<std::uint32_t> PlaylistSearch::Filter(const QString& searchText) {
    const std::vector<std::u16string>& texts = entries_->texts;
    std::vector<std::uint32_t> matches;
    if (searchText.isEmpty()) {
        matches.resize(texts.size());
        std::iota(matches.begin(), matches.end(), 0u);
        return matches;
    }
    if (lowering_.valid()) {
        lowered_ = lowering_.get();
    }
    const QString search = searchText.toLower();
    for (std::size_t i = 0; i < lowered_.size(); ++i) {
        if (lowered_[i].contains(search, Qt::CaseSensitive)) {
            matches.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return matches;
}

bool FilterDelay::Due(std::uint32_t nowTick) {
    if (!filterPending_ || TickDifference(nowTick, lastEditTick_) <= FILTER_QUIET.count()) {
        return false;
    }
    filterPending_ = false;
    return true;
}

}  // namespace zorva
