#pragma once
// The picture of a playlist entry for the web remote: the one in the
// file's tags, else cover.jpg or folder.jpg beside it, else a neutral one;
// at most 600 pixels a side. Kept by path and modification time.
//
// Thread rules: one thread per object (the web remote's feed thread).

#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "web/WebBackend.h"

namespace zorva {

inline constexpr int COVER_SIZE = 600;
inline constexpr std::size_t COVER_CACHE_ENTRIES = 8;

// The file the player's 8-bit (windows-1252) name of an entry stands for.
// A character windows-1252 cannot hold reaches the plug-in as '?'; the file
// is then found by the player's own rule for its file information, the
// path whose windows-1252 form is the name. A folder is read only for a
// part of the path that is not there as it stands; a part that two names
// in one folder come to is not told apart, and nothing is found.
std::optional<std::filesystem::path> FindFileByAnsiName(std::string_view ansiName);

// The picture embedded in the tags of `file` (front cover first), as its
// encoded bytes; empty when there is none.
std::string EmbeddedPicture(const std::filesystem::path& file);

// The encoded picture scaled down to fit COVER_SIZE, as JPEG; a picture
// that already fits keeps its bytes. nullopt for bytes that are no picture.
std::optional<WebReply> FittedPicture(const std::string& bytes);

class CoverCache {
public:
    // `file` as UTF-8; a file that is not there gets the neutral picture.
    WebReply For(const std::string& file);

private:
    struct Entry {
        std::string file;
        std::filesystem::file_time_type modified;
        WebReply reply;
    };
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace zorva
