#pragma once
// The jump dialog's playlist and its search, free of widgets so that they
// can be tested and measured alone. Pure; any thread.

#include <QString>

#include <string_view>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace zorva {

// A quiet of more than this after the last change of the search box
// applies it.
inline constexpr std::chrono::milliseconds FILTER_QUIET{1200};

// Texts packed end to end in one buffer: a million entries cost their
// characters and four bytes each, not a string object and a heap block each.
class PackedTexts {
public:
    void Reserve(std::size_t count, std::size_t characters);
    void Append(std::u16string_view text);
    std::size_t Size() const { return starts_.size() - 1; }
    std::size_t Characters() const { return chars_.size(); }
    std::u16string_view operator[](std::size_t i) const {
        return std::u16string_view(chars_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }

private:
    std::u16string chars_;
    std::vector<std::size_t> starts_{0};  // of each text, and the end
};

// The received entries as they are: they become QStrings only where a row
// is drawn.
struct PlaylistEntries {
    PackedTexts texts;  // as received, in playlist order
};

PlaylistEntries MakePlaylistEntries(const std::vector<std::u16string>& entries);

// The search over a playlist regardless of case. The lower-case copies it
// runs on are made on a thread of their own from the start, so that
// neither the dialog's opening nor its first search waits for them. One
// thread at a time calls Filter.
class PlaylistSearch {
public:
    explicit PlaylistSearch(std::shared_ptr<const PlaylistEntries> entries);

    // Indices of the entries that contain `searchText` regardless of case,
    // in playlist order; every index for an empty search text.
    std::vector<std::uint32_t> Filter(const QString& searchText);

private:
    std::shared_ptr<const PlaylistEntries> entries_;
    std::future<PackedTexts> lowering_;  // valid until taken
    PackedTexts lowered_;
};

// When a change of the search box is due to be applied.
class FilterDelay {
public:
    void Edited(std::uint32_t nowTick) {
        lastEditTick_ = nowTick;
        filterPending_ = true;
    }
    // True once, at the first tick more than FILTER_QUIET after the last
    // change; the tick may have wrapped meanwhile.
    bool Due(std::uint32_t nowTick);
    bool Pending() const { return filterPending_; }

private:
    std::uint32_t lastEditTick_ = 0;
    bool filterPending_ = false;
};

}  // namespace zorva
