/*
 * Packs playlist texts into one buffer and searches them regardless of case. PlaylistSearch starts
 * a lower-cased copy of every entry on its own thread when constructed. Filter takes that copy the
 * first time a non-empty search needs it and then scans it for the lowered search text.
 * FilterDelay decides from tick counts when a change in the search box is due.
 */
#include "client/ui/PlaylistFilter.h"

#include "platform/Clock.h"

#include <algorithm>
#include <numeric>

namespace zorva {

void PackedTexts::Reserve(std::size_t count, std::size_t characters) {
    // starts_ holds a leading 0 plus one end offset per text, hence count + 1.
    starts_.reserve(count + 1);
    chars_.reserve(characters);
}

void PackedTexts::Append(std::u16string_view text) {
    // Appending "ab" then "cde" gives chars "abcde" and starts {0, 2, 5}, so text 1 is [2, 5).
    chars_.append(text);
    starts_.push_back(chars_.size());
}

PlaylistEntries MakePlaylistEntries(const std::vector<std::u16string>& entries) {
    PlaylistEntries packed;
    std::size_t characters = 0;
    // A first pass sums the lengths so the buffer is reserved once, not grown during the second
    // pass.
    for (const std::u16string& text : entries) {
        characters += text.size();
    }
    packed.texts.Reserve(entries.size(), characters);
    for (const std::u16string& text : entries) {
        packed.texts.Append(text);
    }
    return packed;
}

PlaylistSearch::PlaylistSearch(std::shared_ptr<const PlaylistEntries> entries)
    : entries_(std::move(entries)) {
    // std::launch::async forces a separate thread. The lambda holds its own shared_ptr copy, so
    // the entries outlive the thread's work.
    lowering_ = std::async(std::launch::async, [entries = entries_] {
        const PackedTexts& texts = entries->texts;
        PackedTexts lowered;
        // Lower case may change a text's length (U+0130), so each entry is
        // lowered by itself and keeps its own bounds.
        lowered.Reserve(texts.Size(), texts.Characters());
        std::u16string ascii;
        for (std::size_t i = 0; i < texts.Size(); ++i) {
            const std::u16string_view text = texts[i];
            // Most titles are ASCII: lowered here without a QString each.
            if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
                ascii.assign(text);
                for (char16_t& c : ascii) {
                    // Only A to Z change in the ASCII path, matching what QString::toLower does
                    // for ASCII.
                    if (c >= u'A' && c <= u'Z') {
                        c = static_cast<char16_t>(c - u'A' + u'a');
                    }
                }
                lowered.Append(ascii);
                continue;
            }
            const QString low = QStringView(text).toString().toLower();
            lowered.Append(std::u16string_view(reinterpret_cast<const char16_t*>(low.utf16()),
                                               static_cast<std::size_t>(low.size())));
        }
        return lowered;
    });
}

std::vector<std::uint32_t> PlaylistSearch::Filter(const QString& searchText) {
    const PackedTexts& texts = entries_->texts;
    std::vector<std::uint32_t> matches;
    // An empty search returns 0 to n-1 at once, without waiting for the lowering thread.
    if (searchText.isEmpty()) {
        matches.resize(texts.Size());
        std::iota(matches.begin(), matches.end(), 0u);
        return matches;
    }
    if (lowering_.valid()) {
        // The first non-empty search blocks until the copy is ready. get() leaves the future
        // invalid, so later searches reuse lowered_.
        lowered_ = lowering_.get();
    }
    // The search text is lowered the same way as the entries, so "Beat" finds "the beatles".
    const QString low = searchText.toLower();
    const std::u16string_view search(reinterpret_cast<const char16_t*>(low.utf16()),
                                     static_cast<std::size_t>(low.size()));
    for (std::size_t i = 0; i < lowered_.Size(); ++i) {
        if (lowered_[i].find(search) != std::u16string_view::npos) {
            matches.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return matches;
}

bool FilterDelay::Due(std::uint32_t nowTick) {
    // With the edit at tick 5000, tick 6200 is a difference of exactly 1200 and is not yet due;
    // tick 6201 is due. Clearing the flag makes Due true only once per edit.
    if (!filterPending_ || TickDifference(nowTick, lastEditTick_) <= FILTER_QUIET.count()) {
        return false;
    }
    filterPending_ = false;
    return true;
}

}  // namespace zorva
