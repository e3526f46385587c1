#pragma once
// Turning command-line sources (audio files, folders, .m3u/.m3u8 lists)
// into playlist entries. Free functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/MediaInfo.h"

namespace zorva {

struct PlaylistEntry {
    std::string path;   // the file system's bytes, absolute
    std::string title;  // the title the playlist shows
    MediaInfo info;
    bool infoKnown = false;  // info has been read (or came from the cache)
};

// "Artist - Title" when both tags exist, else the file name without its
// extension, shown as DisplayText shows it.
std::string EntryTitle(const MediaInfo& info, const std::string& path);

// A path or file name as the player shows it everywhere (window, status
// record, playlist stream, MPRIS): its bytes as UTF-8 when they are valid
// UTF-8, else as windows-1252, the rule of 8-bit tags. Paths themselves stay
// the file system's bytes.
std::string DisplayText(std::string_view pathBytes);

// By extension, without regard to case.
bool IsAudioFile(const std::string& path);
bool IsPlaylistFile(const std::string& path);

// The paths an M3U list names, in order: comments and blank lines skipped,
// relative paths taken from `baseFolder`, file:// URLs decoded, other URLs
// dropped. `content` is UTF-8.
std::vector<std::string> ParseM3u(std::string_view content, const std::string& baseFolder);

// An .m3u8 is UTF-8; an .m3u is UTF-8 when it decodes as such, else
// windows-1252. A UTF-8 byte-order mark is dropped. Returns UTF-8.
std::string DecodePlaylistText(std::string_view bytes, bool declaredUtf8);

struct ExpandedSources {
    std::vector<std::string> files;     // absolute, in playlist order
    std::vector<std::string> problems;  // one line each, for standard error
};

// Files as given, folders recursively with their audio files sorted by path,
// lists with what they name (lists inside lists too, up to a small depth).
// Relative sources are taken from the working folder. Missing files are
// left out and reported.
ExpandedSources ExpandSources(const std::vector<std::string>& sources);

// Reads each file's tags and properties now.
std::vector<PlaylistEntry> MakeEntries(const std::vector<std::string>& files);
// Entries named after their files, their tags still to be read.
std::vector<PlaylistEntry> MakePendingEntries(const std::vector<std::string>& files);

}  // namespace zorva
