/*
 * Turns command-line sources into a flat list of absolute paths, then into playlist entries.
 * ExpandSources sends each source through Expand: folders yield their audio files in component
 * order, other files are taken as they are, and .m3u/.m3u8 lists are decoded to UTF-8 by
 * DecodePlaylistText, split by ParseM3u and expanded again one level deeper. Problems are
 * collected as text beside the files and do not stop the walk. MakeEntries reads tags at once;
 * MakePendingEntries only names entries after their files.
 */
#include "player/Playlist.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/HexDigit.h"
#include "player/TagText.h"
#include "protocol/AnsiText.h"

namespace fs = std::filesystem;

namespace zorva {
namespace {

// A list reached at this depth is reported, not read; this also ends a list that names itself.
constexpr int MAX_LIST_DEPTH = 8;

constexpr std::array<std::string_view, 18> AUDIO_EXTENSIONS = {
    ".mp3", ".mp2", ".ogg", ".oga", ".opus", ".flac", ".wav", ".wv",   ".ape",
    ".mpc", ".m4a", ".m4b", ".mp4", ".aac",  ".wma",  ".aif", ".aiff", ".spx"};

// As fs::path's extension, without building a path.
std::string LowerExtension(const std::string& path) {
    const std::size_t nameStart = path.rfind('/') + 1;  // npos + 1 == 0
    const std::size_t dot = path.rfind('.');
    // A dot at the start of the name or at its end yields no extension: "/m/.hidden" and "/m/a."
    // give "", and "/m/a.MP3" gives ".mp3".
    if (dot == std::string::npos || dot <= nameStart || dot + 1 == path.size())
        return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is kept as it is: "a%2Fb" becomes "a/b", while
        // "50%" stays.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Where the path cannot be made absolute, it is only normalized.
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

// Component by component, as fs::path compares, but on the text: the
// separator sorts before every other character.
bool ComesBefore(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        // The separator wins: "a/b" sorts before "a-b" though '-' has the lower byte, so a
        // folder's files stay ahead of siblings that share its name as a prefix.
        if (a[i] == '/' || b[i] == '/')
            return a[i] == '/';
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// Every audio file below `folder`, sorted by path component by component.
std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    // An error while walking ends the walk; the files found so far are kept, and no problem is
    // reported.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        const std::string& path = it->path().native();
        // The extension is tested before the file type, which needs a stat; a failed stat counts
        // as not a regular file.
        if (IsAudioFile(path) && it->is_regular_file(typeError))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end(), ComesBefore);
    return files;
}

void Expand(const std::string& source, int depth, ExpandedSources& out) {
    const std::string path = Absolute(source);
    std::error_code error;
    // A failed type check counts as not a folder, and a failed exists as not found. Lists inside a
    // folder are not opened, since FolderFiles keeps only audio extensions.
    if (fs::is_directory(path, error)) {
        for (auto& file : FolderFiles(path))
            out.files.push_back(std::move(file));
        return;
    }
    if (!fs::exists(path, error)) {
        out.problems.push_back("Datei nicht gefunden: " + path);
        return;
    }
    // Any existing file that is not a list is taken, whatever its extension.
    if (!IsPlaylistFile(path)) {
        out.files.push_back(path);
        return;
    }
    if (depth >= MAX_LIST_DEPTH) {
        out.problems.push_back("Wiedergabelisten zu tief verschachtelt: " + path);
        return;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        out.problems.push_back("Wiedergabeliste nicht lesbar: " + path);
        return;
    }
    // Items are taken from the list's own folder, not the working folder, and each goes through
    // the same checks one level deeper.
    const std::string text = DecodePlaylistText(bytes, LowerExtension(path) == ".m3u8");
    for (const auto& item : ParseM3u(text, fs::path(path).parent_path().string()))
        Expand(item, depth + 1, out);
}

}  // namespace

std::string EntryTitle(const MediaInfo& info, const std::string& path) {
    if (!info.artist.empty() && !info.title.empty())
        return info.artist + " - " + info.title;
    // fs::path's stem, without building a path: a list of a million names
    // passes here at its start.
    std::string_view name(path);
    // Example: "/m/Song.v2.mp3" gives "Song.v2"; ".hidden" keeps its leading dot, and ".." stays
    // whole.
    name.remove_prefix(name.rfind('/') + 1);  // npos + 1 == 0
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && name != "..")
        name = name.substr(0, dot);
    return DisplayText(name);
}

std::string DisplayText(std::string_view pathBytes) {
    return DecodeEightBitText(pathBytes);
}

bool IsAudioFile(const std::string& path) {
    const std::string extension = LowerExtension(path);
    return std::find(AUDIO_EXTENSIONS.begin(), AUDIO_EXTENSIONS.end(), extension) !=
           AUDIO_EXTENSIONS.end();
}

bool IsPlaylistFile(const std::string& path) {
    const std::string extension = LowerExtension(path);
    return extension == ".m3u" || extension == ".m3u8";
}

std::string DecodePlaylistText(std::string_view bytes, bool declaredUtf8) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (declaredUtf8 || IsValidUtf8(bytes))
        return std::string(bytes);
    return AnsiToUtf8(bytes);
}

std::vector<std::string> ParseM3u(std::string_view content, const std::string& baseFolder) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    // The <= also reads a last line without '\n'; a trailing '\n' leaves an empty last line, which
    // is skipped. Trim removes the '\r' of CRLF lists.
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        const std::string_view line = Trim(content.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        std::string item;
        if (line.substr(0, 7) == "file://") {
            // file:///music/a.mp3 or file://localhost/music/a.mp3
            std::string_view rest = line.substr(7);
            const std::size_t slash = rest.find('/');
            if (slash == std::string_view::npos)
                continue;
            item = PercentDecode(rest.substr(slash));
        } else if (line.find("://") != std::string_view::npos) {
            continue;  // streams are not for this player
        } else {
            item = std::string(line);
            // Lists written on Windows separate folders with '\'.
            if (item.find('/') == std::string::npos && item.find('\\') != std::string::npos)
                std::replace(item.begin(), item.end(), '\\', '/');
        }
        // Absolute paths are kept and others joined to baseFolder; lexically_normal folds "a/../b"
        // to "b" without touching the disk.
        const fs::path path(item);
        paths.push_back(
            (path.is_absolute() ? path : fs::path(baseFolder) / path).lexically_normal().string());
    }
    return paths;
}

ExpandedSources ExpandSources(const std::vector<std::string>& sources) {
    ExpandedSources out;
    // All sources share one result, so files keep the order of the sources and of what each
    // expands to.
    for (const auto& source : sources)
        Expand(source, 0, out);
    return out;
}

std::vector<PlaylistEntry> MakeEntries(const std::vector<std::string>& files) {
    std::vector<PlaylistEntry> entries;
    entries.reserve(files.size());
    for (const auto& file : files) {
        PlaylistEntry entry;
        entry.path = file;
        entry.info = ReadMediaInfo(file);
        entry.title = EntryTitle(entry.info, file);
        entry.infoKnown = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<PlaylistEntry> MakePendingEntries(const std::vector<std::string>& files) {
    std::vector<PlaylistEntry> entries(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        entries[i].path = files[i];
        // Empty info makes EntryTitle fall back to the file name; infoKnown stays false.
        entries[i].title = EntryTitle({}, files[i]);
    }
    return entries;
}

}  // namespace zorva
